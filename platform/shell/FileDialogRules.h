#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The rules both Shell backends share for file dialogs, kept apart from any toolkit.
namespace zelkor9 {

// One entry of a dialog's file-type list.
struct FileFilter {
    std::string name;                  // "psf file(*.psf)"
    std::vector<std::string> patterns; // "*.psf"

    bool operator==(const FileFilter&) const = default;
};

// Parses "name|patterns|name|patterns||" into its entries, in order. The list ends at the
// first empty name (the "||") or at the end of the text. An entry whose pattern part is
// missing or holds no pattern ends the list too. Patterns are split at ';' and trimmed of
// spaces; empty ones are dropped. Malformed text gives fewer entries, never an error.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// `pattern` with every ASCII letter outside a bracket expression turned into a class of
// both cases ("*.psf" -> "*.[pP][sS][fF]"), so that "A.PSF" matches as it would on the
// desktop the files came from.
std::string CaseInsensitiveGlob(std::string_view pattern);

// `extension` without a leading dot.
std::string_view BareExtension(std::string_view extension);

// A save dialog's answer with the default extension: `chosen` unchanged when its file name
// already holds a '.' anywhere (".psf", "a.b", "name." stay as they are) or when the
// extension is empty; else `chosen` + "." + extension.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& chosen,
                                           std::string_view extension);

// An open dialog's answer: `chosen` when it exists, else `chosen` + "." + extension when
// that exists and `chosen` had no extension, else `chosen` unchanged.
std::filesystem::path ResolveOpenedFile(const std::filesystem::path& chosen,
                                        std::string_view extension);

// A proposed file name made safe to propose: '/' and control characters become '_', so
// a name such as "Fire/Run" cannot point into another folder.
std::string SafeFileName(std::string_view name);

} // namespace zelkor9
