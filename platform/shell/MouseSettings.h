#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

// The command that opens the mouse settings of the desktop, found among the settings
// programs of the common Linux desktops: those of the desktops named in `currentDesktop`
// (the colon-separated $XDG_CURRENT_DESKTOP, e.g. "ubuntu:GNOME"; compared without case)
// first, in that order, then every other one in a fixed order. A program counts when an
// executable regular file of its name is in one of the folders of `searchPath` (the
// colon-separated $PATH; empty and relative entries are skipped). Returns the argument
// vector with the program's full path first, or nothing when no such program is found.
std::optional<std::vector<std::string>> FindMouseSettingsCommand(std::string_view searchPath,
                                                                 std::string_view currentDesktop);

// The full path of executable `program` in `searchPath` as above; empty when not found.
std::string FindProgramInPath(std::string_view program, std::string_view searchPath);

} // namespace zelkor9
