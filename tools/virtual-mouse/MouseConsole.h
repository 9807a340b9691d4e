#pragma once

#include "tools/virtual-mouse/VirtualMouse.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelkor9::vmouse {

struct ConsoleReply {
    bool ok = true;
    bool quit = false;
    // What to print: the answer of "print" or "help", or with ok false the error.
    std::string text;
};

// The text commands that drive a running mouse ("plug cable", "dpi up", "print" ...), one
// line each; the list is Help().
class MouseConsole {
public:
    explicit MouseConsole(VirtualMouse& mouse) : mouse_(mouse) {}

    // Empty lines and lines starting with '#' do nothing.
    ConsoleReply Execute(std::string_view line);
    static std::string_view Help();

private:
    VirtualMouse& mouse_;
};

// The program's command line.
struct ProgramOptions {
    VirtualMouseOptions mouse;
    std::string controlPath; // a FIFO read for commands besides standard input
    bool help = false;
};

// Fills `options` from the arguments after the program name. Returns an error text, empty
// when the arguments were all understood.
std::string ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options);
std::string_view ProgramUsage();

} // namespace zelkor9::vmouse
