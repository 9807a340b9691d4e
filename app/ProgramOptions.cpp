/*
 * Parses the command line into ProgramOptions in one pass and returns the first error as text.
 * Every argument starting with --mouse- is renamed to the emulated mouse's own spelling,
 * collected, and then handed in one batch to the virtual-mouse parser. That parser's result is
 * merged only when it succeeds and names no bus folder.
 */
#include "app/ProgramOptions.h"

#include <charconv>
#include <string_view>

namespace zelkor9 {

const char* ProgramUsage() {
    return "usage: zelkor9 [options]\n"
           "Configures the ZELKOR9 mouse. One instance runs per session; starting it again\n"
           "shows the running one's window.\n"
           "options:\n"
           "  --virtual-mouse        work with an emulated mouse instead of a real one (on the\n"
           "                         receiver, switched on, unless --mouse-* options say else)\n"
           "  --mouse-links LIST     the emulated mouse's links: cable,receiver,bluetooth\n"
           "  --mouse-off            ... switched off; --mouse-battery N, --mouse-sensor 0xNNNN,\n"
           "                         --mouse-profile N, --mouse-rate-class N, --mouse-heartbeat "
           "MS\n"
           "  --mouse-control PATH   a FIFO made at PATH takes the emulated mouse's commands\n"
           "                         (\"dpi up\", \"unplug receiver\", \"print\"; see\n"
           "                         zelkor9-virtual-mouse --help)\n"
           "  --data-dir DIR         the user data folder instead of "
           "~/.config/KorvaneData20250321C\n"
           "  --app-dir DIR          the folder holding skins/ and config/\n"
           "  --screenshot FILE      photograph the screen once the window shows (PNG)\n"
           "  --quit-after MS        end after MS milliseconds\n"
           "  --timing               print the time to the first frame and the memory then\n"
           "  --help                 this text\n";
}

std::string ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options) {
    std::vector<std::string> mouseArgs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last fails its test and ends as an unknown
        // option; the --mouse- forms are passed on without one.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--virtual-mouse") {
            options.virtualMouse = true;
        } else if (arg == "--timing") {
            options.timing = true;
        } else if (arg == "--app-dir" && hasValue) {
            options.appDir = args[++i];
        } else if (arg == "--data-dir" && hasValue) {
            options.dataDir = args[++i];
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = args[++i];
        } else if (arg == "--mouse-control" && hasValue) {
            options.mouseControl = args[++i];
        } else if (arg == "--quit-after" && hasValue) {
            const std::string& value = args[++i];
            unsigned ms = 0;
            // from_chars accepts no sign, space or suffix and fails on unsigned overflow, and the
            // end check rejects trailing text, so "500ms" or "-1" is an error.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), ms);
            if (error != std::errc() || end != value.data() + value.size()) {
                return "not a number of milliseconds: " + value;
            }
            options.quitAfterMs = ms;
        } else if (arg.starts_with("--mouse-")) {
            // Dropping the eight characters of "--mouse-" and adding "--" turns "--mouse-links"
            // into "--links".
            mouseArgs.push_back("--" + arg.substr(8));
            // An option of the mouse that takes a value takes the next argument.
            if (arg != "--mouse-off" && arg.find('=') == std::string::npos && hasValue) {
                // A "--mouse-x=value" form carries its value inline; any other option but
                // --mouse-off swallows the next argument, even one that starts with dashes.
                mouseArgs.push_back(args[++i]);
            }
        } else {
            return "unknown option: " + arg;
        }
    }
    if (!mouseArgs.empty()) {
        // Parsing starts from the current mouse options, and they are written back only after both
        // checks pass.
        vmouse::ProgramOptions mouse;
        mouse.mouse = options.mouse;
        if (std::string error = vmouse::ParseProgramOptions(mouseArgs, mouse); !error.empty()) {
            return error;
        }
        // main overwrites busDir with a private folder of its own, so a value given here is
        // refused rather than ignored.
        if (!mouse.mouse.busDir.empty()) {
            return "the emulated mouse has a bus of its own: no --mouse-bus-dir";
        }
        options.mouse = mouse.mouse;
    }
    return {};
}

} // namespace zelkor9
