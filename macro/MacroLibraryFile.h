#pragma once

#include "macro/MacroLibrary.h"

#include <filesystem>

namespace zelkor9 {

// The macro library file (UTF-16LE, byte order mark, LF): "[MacroLibrary]", the counter,
// the "Select Locaton" line, then every item grouped by level, level-1 lines indented by one
// tab and level-2 lines by two.

// Reads `path` into `library` and returns the location of its "Select Locaton" line
// (stage -1 when reading ended before it). A file that cannot be opened leaves the library
// untouched; otherwise the library is cleared first and keeps every item read before a
// malformed line ends reading. Items outside the lists, folders at level 2 and children of
// anything but a folder are skipped and reading goes on. Never throws.
MacroLocation ReadLibraryFile(const std::filesystem::path& path, MacroLibrary& library);

// Writes the whole library with `location` on the "Select Locaton" line. The old file stays
// as it was until the new one is complete. False when it could not be written.
bool WriteLibraryFile(const std::filesystem::path& path, const MacroLibrary& library,
                      const MacroLocation& location);

// `dataDir`/config/MacroLibraryFile.mlf.
std::filesystem::path MainLibraryPath(const std::filesystem::path& dataDir);
// Reads the main library file; the recorded location is of no use there. A missing file
// leaves the library as it is (empty, counter 1, for a new library).
void LoadMainLibrary(const std::filesystem::path& dataDir, MacroLibrary& library);
// Writes the main library file with nothing recorded as selected.
bool SaveMainLibrary(const std::filesystem::path& dataDir, const MacroLibrary& library);

} // namespace zelkor9
