/*
 * Turns text lines into actions on a running virtual mouse, and the program's arguments into its
 * start options. MouseConsole::Execute splits a line into words, matches the first word and the
 * number of arguments, checks ranges, then acts through the VirtualMouse. Most actions run inside
 * mouse_.Change with direct access to the MouseFirmware. Each answer is a ConsoleReply: ok with no
 * text for plain success, text for print and help, quit for quit or exit, or ok false with an
 * error message. ParseProgramOptions fills ProgramOptions in a single pass over the arguments and
 * stops at the first one it cannot use.
 */
#include "tools/virtual-mouse/MouseConsole.h"

#include <cstring>
#include <optional>

namespace zelkor9::vmouse {

namespace {

// Splits on spaces, tabs, CR and LF, so runs of separators and leading or trailing blanks give no
// empty words; "  dpi\tup\r\n" gives "dpi" and "up". The views point into `line`, so they are only
// valid while the caller's text lives.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) {
            break;
        }
        const size_t end = std::min(line.find_first_of(" \t\r\n", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// An error reply: ok false, quit false, carrying the message.
ConsoleReply Fail(std::string text) {
    return {false, false, std::move(text)};
}

// Maps the boolean result of a firmware call to a reply: success carries no text, failure carries
// `failure` as its error.
ConsoleReply Done(bool ok, std::string_view failure) {
    return ok ? ConsoleReply{} : Fail(std::string(failure));
}

// Accepts only a parsed number within [low, high], both ends included, so NumberIn("5", 0, 4) and
// unparsable text both give nullopt.
std::optional<uint32_t> NumberIn(std::string_view text, uint32_t low, uint32_t high) {
    const auto value = ParseNumber(text);
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

// Callers pass the negative errno values that Plug and Change return, so the sign is flipped
// before looking up the message; -19 is read as errno 19.
std::string ErrnoText(int error) {
    return std::strerror(-error);
}

// The error for a firmware action that returned false. Most such actions return false only when
// the mouse is not powered.
constexpr std::string_view kNotPowered = "the mouse is off";

} // namespace

std::string_view MouseConsole::Help() {
    return "commands:\n"
           "  plug cable|receiver|bluetooth    plug a link in\n"
           "  unplug cable|receiver|bluetooth  pull it out\n"
           "  off | on                         the mouse's power switch\n"
           "  dpi up|down|cycle                press a DPI button\n"
           "  profile N | profile next         switch to profile N (0..4)\n"
           "  press N                          press button N (1..16) as it is assigned\n"
           "  launch N                         press button N as a launch button\n"
           "  battery N                        battery level (0..255; above 100 is a lie)\n"
           "  charge on|off|full               charge state (full means 100%)\n"
           "  sensor 0xNNNN                    change the sensor model (0x3311 ...)\n"
           "  sensor-code 0xNN                 report any sensor code, known or not\n"
           "  rate-class 8|4|1                 the receiver's fastest polling rate class\n"
           "  status                           send the status report now\n"
           "  print                            settings of every profile and the log\n"
           "  clear-log                        forget the log\n"
           "  drop-acks N                      carry out the next N commands unacknowledged\n"
           "  vanish-next                      unplug the link after the next SET_FEATURE\n"
           "  bad-status [wrong-id|short|garbage]  send a malformed status report\n"
           "  help | quit\n";
}

// Every word is non-empty, so words[0].front() is safe once the list is known to be non-empty.
// Verbs are tested in order, and a verb given the wrong number of arguments matches no branch. It
// then ends in the "unknown command" reply at the end, so "dpi" alone is answered as an unknown
// command.
ConsoleReply MouseConsole::Execute(std::string_view line) {
    const auto words = Words(line);
    if (words.empty() || words[0].front() == '#') {
        return {};
    }
    const std::string_view verb = words[0];
    const std::string_view arg = words.size() > 1 ? words[1] : std::string_view();
    // True when exactly `count` words follow the verb. quit, exit and help skip this check and
    // ignore extra words.
    const auto arity = [&](size_t count) { return words.size() == count + 1; };
    // Runs `action` on the firmware inside mouse_.Change. A negative result from Change is
    // reported as a link failure with its errno text and takes precedence over the action's
    // result. Otherwise a false result from the action becomes the "mouse is off" error.
    const auto change = [&](auto&& action) {
        bool ok = false;
        const int error = mouse_.Change([&](MouseFirmware& firmware) { ok = action(firmware); });
        if (error < 0) {
            return Fail("a link could not be plugged: " + ErrnoText(error));
        }
        return Done(ok, kNotPowered);
    };

    if (verb == "quit" || verb == "exit") {
        return {true, true, {}};
    }
    if (verb == "help") {
        return {true, false, std::string(Help())};
    }
    if (verb == "print" && arity(0)) {
        return {true, false, mouse_.Describe()};
    }
    if (verb == "clear-log" && arity(0)) {
        // The result of Change is not checked here, so clear-log always answers ok.
        mouse_.Change([](MouseFirmware& firmware) { firmware.ClearLog(); });
        return {};
    }
    // The link name must be an exact name from the firmware's link table, for example "cable".
    // Unplug cannot fail, while Plug can return a negative errno.
    if ((verb == "plug" || verb == "unplug") && arity(1)) {
        const auto link = ParseLinkName(arg);
        if (!link) {
            return Fail("no such link: " + std::string(arg));
        }
        if (verb == "unplug") {
            mouse_.Unplug(*link);
            return {};
        }
        const int error = mouse_.Plug(*link);
        return error < 0 ? Fail("cannot plug " + std::string(arg) + ": " + ErrnoText(error))
                         : ConsoleReply{};
    }
    if ((verb == "on" || verb == "off") && arity(0)) {
        return change([&](MouseFirmware& firmware) {
            // PowerOn and PowerOff return nothing, so the lambda returns true and "on" or "off"
            // can only fail through the link error in `change`.
            verb == "on" ? firmware.PowerOn() : firmware.PowerOff();
            return true;
        });
    }
    if (verb == "dpi" && arity(1)) {
        // Only the last alternative is wrapped in std::optional so the conditional chain has a
        // single optional type; the earlier enum values convert to it.
        const std::optional<DpiButton> button = arg == "up"      ? DpiButton::Up
                                                : arg == "down"  ? DpiButton::Down
                                                : arg == "cycle" ? std::optional(DpiButton::Cycle)
                                                                 : std::nullopt;
        if (!button) {
            return Fail("dpi takes up, down or cycle");
        }
        return change([&](MouseFirmware& firmware) { return firmware.PressDpi(*button); });
    }
    if (verb == "profile" && arity(1)) {
        // "next" is coded as kProfileCount, one past the highest valid number, so it cannot
        // collide with a real profile. The profile it means is worked out inside Change from the
        // firmware's active profile at that moment.
        const auto number = arg == "next" ? std::optional<uint32_t>(kProfileCount)
                                          : NumberIn(arg, 0, kProfileCount - 1);
        if (!number) {
            return Fail("profile takes 0 to 4 or next");
        }
        return change([&](MouseFirmware& firmware) {
            // Wraps around: with the last profile active, (last + 1) % kProfileCount gives 0.
            const int profile = *number == kProfileCount
                                    ? (firmware.State().activeProfile + 1) % kProfileCount
                                    : static_cast<int>(*number);
            return firmware.SwitchProfile(profile);
        });
    }
    // Both verbs take buttons 1 to kButtonCount. press goes through the button's stored
    // assignment, which may become a DPI or launch press, while launch always sends a launch.
    if ((verb == "press" || verb == "launch") && arity(1)) {
        const auto number = NumberIn(arg, 1, kButtonCount);
        if (!number) {
            return Fail(std::string(verb) + " takes a button number 1 to 16");
        }
        const int button = static_cast<int>(*number);
        return change([&](MouseFirmware& firmware) {
            return verb == "press" ? firmware.PressButton(button) : firmware.PressLaunch(button);
        });
    }
    if (verb == "battery" && arity(1)) {
        const auto level = NumberIn(arg, 0, 255);
        if (!level) {
            return Fail("battery takes a level 0 to 255");
        }
        return change([&](MouseFirmware& firmware) {
            firmware.SetBattery(static_cast<uint8_t>(*level));
            return true;
        });
    }
    if (verb == "charge" && arity(1)) {
        // Same optional-chain pattern as dpi: "on" maps to Charging, "off" to Discharging and
        // "full" to Full. Full also sets the battery to 100 inside SetCharge.
        const std::optional<ChargeState> state = arg == "on"     ? ChargeState::Charging
                                                 : arg == "off"  ? ChargeState::Discharging
                                                 : arg == "full" ? std::optional(ChargeState::Full)
                                                                 : std::nullopt;
        if (!state) {
            return Fail("charge takes on, off or full");
        }
        return change([&](MouseFirmware& firmware) {
            firmware.SetCharge(*state);
            return true;
        });
    }
    if (verb == "sensor" && arity(1)) {
        const auto model = NumberIn(arg, 0, 0xFFFF);
        // Only models that SensorCodeOf knows are accepted, so the firmware call below does not
        // reject the model. sensor-code is the command for reporting arbitrary codes.
        if (!model || !SensorCodeOf(static_cast<uint16_t>(*model))) {
            return Fail("no such sensor model: " + std::string(arg));
        }
        return change([&](MouseFirmware& firmware) {
            return firmware.SetSensorModel(static_cast<uint16_t>(*model));
        });
    }
    if (verb == "sensor-code" && arity(1)) {
        const auto code = NumberIn(arg, 0, 0xFF);
        if (!code) {
            return Fail("sensor-code takes a byte");
        }
        return change([&](MouseFirmware& firmware) {
            firmware.SetSensorCode(static_cast<uint8_t>(*code));
            return true;
        });
    }
    // Handled outside `change` because here a false result means the value was not 8, 4 or 1, not
    // that the mouse is off. Out-of-byte-range or unparsable text leaves ok false and gives the
    // same message.
    if (verb == "rate-class" && arity(1)) {
        const auto value = NumberIn(arg, 0, 0xFF);
        bool ok = false;
        if (value) {
            mouse_.Change([&](MouseFirmware& firmware) {
                ok = firmware.SetRateClass(static_cast<uint8_t>(*value));
            });
        }
        return Done(ok, "rate-class takes 8, 4 or 1");
    }
    if (verb == "status" && arity(0)) {
        mouse_.Change([](MouseFirmware& firmware) { firmware.SendPeriodicStatus(); });
        return {};
    }
    if (verb == "drop-acks" && arity(1)) {
        // A count of 0 turns acknowledgement dropping off. The upper bound only limits what the
        // parser accepts.
        const auto count = NumberIn(arg, 0, 1000000);
        if (!count) {
            return Fail("drop-acks takes a count");
        }
        mouse_.Change(
            [&](MouseFirmware& firmware) { firmware.DropAcks(static_cast<int>(*count)); });
        return {};
    }
    if (verb == "vanish-next" && arity(0)) {
        mouse_.Change([](MouseFirmware& firmware) { firmware.VanishAfterNextSet(); });
        return {};
    }
    // The argument is optional. With no argument, arg is empty and the garbage kind is used, so
    // "bad-status" alone sends garbage.
    if (verb == "bad-status" && words.size() <= 2) {
        const std::optional<MalformedStatus> kind =
            arg.empty() || arg == "garbage" ? MalformedStatus::Garbage
            : arg == "wrong-id"             ? MalformedStatus::WrongId
            : arg == "short"                ? std::optional(MalformedStatus::Short)
                                            : std::nullopt;
        if (!kind) {
            return Fail("bad-status takes wrong-id, short or garbage");
        }
        mouse_.Change([&](MouseFirmware& firmware) { firmware.SendMalformedStatus(*kind); });
        return {};
    }
    // Echoes the whole original line, not only the verb, so the user sees their arguments too.
    return Fail("unknown command: " + std::string(line) + " (try help)");
}

std::string_view ProgramUsage() {
    return "usage: zelkor9-virtual-mouse [options]\n"
           "Emulates the ZELKOR9 mouse on the virtual HID bus ($ZELKOR9_HID_DIR, else\n"
           "$XDG_RUNTIME_DIR/zelkor9-hid, else /tmp/zelkor9-hid-<uid>) and reads commands\n"
           "from standard input and from the control FIFO, one per line.\n"
           "options:\n"
           "  --links LIST         links plugged at start, comma separated, or none\n"
           "                       (cable, receiver, bluetooth; default receiver)\n"
           "  --off                start with the mouse switched off\n"
           "  --battery N          battery level (default 100)\n"
           "  --sensor 0xNNNN      sensor model (default 0x3311)\n"
           "  --profile N          active profile 0..4 (default 0)\n"
           "  --rate-class N       8, 4 or 1 (default 8)\n"
           "  --heartbeat MS       repeat the status every MS milliseconds (default 0: never)\n"
           "  --pairing-delay MS   time the receiver takes to pair (default 200)\n"
           "  --bus-dir DIR        the bus folder instead of the default\n"
           "  --control PATH       also read commands from a FIFO made at PATH\n"
           "  --help               this text and the commands\n"
           "Standard input ending quits, unless a control FIFO is open.\n";
}

// Options are read left to right, and later ones overwrite earlier ones. The first bad option
// returns its error at once, leaving `options` partly filled.
std::string ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options) {
    MouseFirmwareOptions& firmware = options.mouse.firmware;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only a "--name=value" argument is split. "-h=1" or a plain value containing '=' keeps
        // its whole text as the name.
        if (const size_t equals = name.find('='); name.starts_with("--") && equals != name.npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        // Gives the inline value if there is one. Otherwise it consumes the next argument by
        // advancing i, so "--battery 50" uses up two arguments, while "--battery" at the end gives
        // nullopt.
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        // Reads the value as above and applies the same inclusive range check as the console
        // commands.
        const auto number = [&](uint32_t low, uint32_t high) -> std::optional<uint32_t> {
            const auto text = value();
            return text ? NumberIn(*text, low, high) : std::nullopt;
        };
        // --help also accepts an inline value, which is ignored.
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--off" && !inlineValue) {
            firmware.on = false;
        } else if (name == "--links") {
            const auto list = value();
            if (!list) {
                return "--links needs a list";
            }
            // The list replaces the default link set entirely, and "none" leaves every link
            // unplugged.
            firmware.links = {};
            if (*list == "none") {
                continue;
            }
            std::string_view rest = *list;
            while (!rest.empty()) {
                // Splits on commas. "cable,receiver" plugs two links, and a trailing comma
                // ("cable,") ends the loop without error. An empty item, as in "cable,,receiver",
                // is passed to ParseLinkName as an empty name and reported as no such link.
                const size_t comma = std::min(rest.find(','), rest.size());
                const auto link = ParseLinkName(rest.substr(0, comma));
                if (!link) {
                    return "no such link: " + std::string(rest.substr(0, comma));
                }
                firmware.links[LinkIndex(*link)] = true;
                // Drops the item and its comma; on the last item, which has no comma, the min
                // keeps the prefix within the view's size.
                rest.remove_prefix(std::min(comma + 1, rest.size()));
            }
        } else if (name == "--battery") {
            const auto level = number(0, 255);
            if (!level) {
                return "--battery takes 0 to 255";
            }
            firmware.battery = static_cast<uint8_t>(*level);
        } else if (name == "--sensor") {
            const auto model = number(0, 0xFFFF);
            if (!model || !SensorCodeOf(static_cast<uint16_t>(*model))) {
                return "--sensor takes a known sensor model such as 0x3311";
            }
            firmware.sensorModel = static_cast<uint16_t>(*model);
        } else if (name == "--profile") {
            const auto profile = number(0, kProfileCount - 1);
            if (!profile) {
                return "--profile takes 0 to 4";
            }
            firmware.profile = static_cast<uint8_t>(*profile);
        } else if (name == "--rate-class") {
            // The range check first rules out everything outside 1..8, and the next line keeps
            // only 1, 4 and 8, matching SetRateClass.
            const auto rateClass = number(1, 8);
            if (!rateClass || (*rateClass != 1 && *rateClass != 4 && *rateClass != 8)) {
                return "--rate-class takes 8, 4 or 1";
            }
            firmware.rateClass = static_cast<uint8_t>(*rateClass);
        } else if (name == "--heartbeat" || name == "--pairing-delay") {
            // Up to 3600000 ms, one hour. The error message uses the name without any "=value"
            // part.
            const auto ms = number(0, 3600000);
            if (!ms) {
                return name + " takes milliseconds";
            }
            (name == "--heartbeat" ? options.mouse.heartbeatMs : options.mouse.pairingDelayMs) =
                static_cast<int>(*ms);
        } else if (name == "--bus-dir" || name == "--control") {
            // Both options need a non-empty path. "--control=" has an empty inline value and is
            // refused.
            const auto path = value();
            if (!path || path->empty()) {
                return name + " needs a path";
            }
            if (name == "--bus-dir") {
                options.mouse.busDir = *path;
            } else {
                options.controlPath = *path;
            }
        } else {
            // Reports the argument as written, including any "=value".
            return "unknown option: " + args[i];
        }
    }
    // An empty string means every argument was understood.
    return {};
}

} // namespace zelkor9::vmouse
