#pragma once

#include "tools/virtual-mouse/MouseConsole.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelkor9 {

// The program's command line.
struct ProgramOptions {
    std::optional<std::filesystem::path> appDir;
    std::optional<std::filesystem::path> dataDir;
    // An emulated mouse in-process, on a private bus of its own.
    bool virtualMouse = false;
    vmouse::VirtualMouseOptions mouse;
    // A FIFO the emulated mouse reads console commands from (replies on standard output).
    std::string mouseControl;
    // Once the main window has shown its first frame: photograph the screen into this file.
    std::optional<std::filesystem::path> screenshot;
    // Ends the program this long after the start (0: never).
    unsigned quitAfterMs = 0;
    // Prints when the first frame was shown and the memory in use then.
    bool timing = false;
    bool help = false;
};

// Fills `options` from the arguments after the program name; returns an error text, empty
// when every argument was understood. Options of the emulated mouse are those of
// zelkor9-virtual-mouse with "mouse-" after the dashes (--mouse-links cable,receiver).
std::string ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options);
const char* ProgramUsage();

} // namespace zelkor9
