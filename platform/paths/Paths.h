#pragma once

#include <filesystem>
#include <string>

namespace zelkor9 {

// Folder of the program's shipped data (config/ and skins/): the executable's own folder
// when config/ sits beside it, as in the build tree; otherwise the installed share folder.
// Always ends with a separator.
std::filesystem::path DefaultAppDir();

// The user's data folder: the XDG configuration folder + "KorvaneData20250321C/". Always
// ends with a separator. Not created here.
std::filesystem::path DefaultDataDir();

// Makes a folder given on a command line end with a separator, as the program's own
// folders do.
std::filesystem::path AsFolder(const std::filesystem::path& path);

} // namespace zelkor9
