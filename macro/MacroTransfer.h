#pragma once

#include "macro/MacroLibrary.h"

#include <filesystem>

namespace zelkor9 {

// Export and import of macros through files of the library format. An export writes the
// whole library and records the selected item; an import reads a file into a second
// library (`importLibrary`, empty again when the import returns), takes the items the
// recorded location designates and recreates them beside the selection of `main`.

enum class ImportResult {
    Imported,     // at least one item was created
    NameTaken,    // a name exists at the destination: nothing was created
    NothingFound, // unreadable file, not a library, or nothing at the recorded location
    NoRoom,       // the destination lists were full, or only folders aimed at level 2
};

// A macro (".mkf") or a folder, run of items or the whole library (".mbf").
bool ExportMacros(const std::filesystem::path& path, const MacroLibrary& main,
                  const SelectedMacroLocation& selected);

// ".mkf": the one item at the recorded location becomes a new macro beside the selection,
// with the source's loop settings and actions but a MacroKeyIndex of `main`. A folder at the
// recorded location gives an empty macro of the folder's name. A selected folder is opened.
// On success the selection is the new macro.
ImportResult ImportMacro(const std::filesystem::path& path, MacroLibrary& main,
                         MacroLibrary& importLibrary, SelectedMacroLocation& selected);

// ".mbf": the recorded folder with its contents, or the recorded item and its later
// siblings, or (nothing recorded) everything, recreated beside the selection. Refused as a
// whole when any top-level name is taken there. On return the selection is the last
// top-level item created, or unchanged when none was.
ImportResult ImportMacros(const std::filesystem::path& path, MacroLibrary& main,
                          MacroLibrary& importLibrary, SelectedMacroLocation& selected);

// The content of a macro without its number: loop settings, command count, name, action
// count and all 250 slots.
void CopyMacroContent(const MacroKey& from, MacroKey& to);

} // namespace zelkor9
