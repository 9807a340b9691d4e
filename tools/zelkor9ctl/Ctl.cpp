/*
 * Implements the zelkor9ctl command line: RunCtl answers help, parses the global folder options
 * and hands the rest to one Run function per command word. File commands perform the program's
 * start-up load through Startup, then export or import through the settings and macro library or
 * print the loaded data as JSON with JsonWriter. Mouse commands also build a DeviceSession over
 * that loaded data, start the device side as the program does and drive DeviceLink, printing sent
 * reports as hex lines. Exit code 0 means success, 2 mostly marks bad usage or a mouse that cannot
 * be reached, and 1 a failed file operation or mouse step.
 */
#include "tools/zelkor9ctl/Ctl.h"

#include "device/DeviceLink.h"
#include "macro/MacroLibraryFile.h"
#include "macro/MacroTransfer.h"
#include "model/ProfileFile.h"
#include "model/UserData.h"
#include "platform/paths/Paths.h"
#include "text/LanguageSeed.h"
#include "text/TextTable.h"
#include "tools/zelkor9ctl/DeviceSession.h"
#include "tools/zelkor9ctl/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace zelkor9 {
namespace {

// Printed to out for -h or --help, and to err after some usage errors.
constexpr const char* kUsage =
    "usage: zelkor9ctl [--data-dir DIR] [--app-dir DIR] COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  lang [--scale S]   seed and load the interface language as the program does and\n"
    "                     print the chosen file, the control font and every text as JSON\n"
    "  load               run the program's start-up load (repairs and writes back files)\n"
    "  dump               start-up load, then print configuration, profiles, macro library\n"
    "                     and DPI table as JSON\n"
    "  profile export N FILE   write profile N (0-4) to FILE\n"
    "  profile import N FILE   read FILE into profile N and save everything\n"
    "  macro export FILE [--select STAGE I0 I1 I2]\n"
    "                     write the macro library to FILE recording that selection\n"
    "  macro import FILE [--select STAGE I0 I1 I2]\n"
    "                     import a .mkf macro or a .mbf set beside that selection and\n"
    "                     save the library\n"
    "\n"
    "Mouse commands (start-up load, then the mouse found and resynced as the program does\n"
    "at start-up; a real mouse through hidraw or the emulated one on the virtual bus):\n"
    "  identify           print JSON: the links found, the link commands take, whether\n"
    "                     the mouse answered the identity query and whether it is online\n"
    "  apply N            pick profile N (0-4) as in the profile list: the mouse switches\n"
    "                     to it and gets its settings; print each report sent as hex and\n"
    "                     save the configuration and profiles\n"
    "  watch [--count N]  print each status report of the mouse as a JSON line, until\n"
    "                     interrupted or after N reports; follows plugging and unplugging\n"
    "  pair [--wait S]    start the receiver's pairing and wait up to S seconds (default\n"
    "                     30) for the mouse to link\n"
    "  factory-reset      restore the mouse's factory settings and reset every profile,\n"
    "                     keeping its name; print each report sent as hex\n"
    "Exit code 2 when no mouse is found or the mouse cannot be reached.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR     user data folder (default: $XDG_CONFIG_HOME/KorvaneData20250321C)\n"
    "  --app-dir DIR      shipped data folder holding config/ and skins/\n"
    "  -h, --help         show this help\n";

// command is the first argument that is neither a folder option nor starts with '-'; every other
// argument, in order, lands in rest for the command's own parser.
struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path appDir;
    std::string command;
    std::vector<std::string> rest;
};

// The two folder options are recognised anywhere, even after the command word, and each consumes
// the next argument; a repeat overwrites the earlier value. Example: `lang --scale 2 --data-dir d`
// gives command "lang", rest {"--scale", "2"} and dataDir made absolute from "d".
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--data-dir" || arg == "--app-dir") {
            // An empty folder value is refused just like a missing one.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "zelkor9ctl: " << arg << " needs a folder\n";
                return std::nullopt;
            }
            // Absolute, because the configuration stores the profile paths made from it.
            std::error_code error;
            // If the path cannot be made absolute, the argument is kept as given; AsFolder is
            // applied in both cases.
            auto folder = std::filesystem::absolute(args[++i], error);
            (arg == "--data-dir" ? options.dataDir : options.appDir) =
                AsFolder(error ? std::filesystem::path(args[i]) : folder);
        } else if (options.command.empty() && !arg.starts_with("-")) {
            options.command = arg;
        } else {
            options.rest.push_back(arg);
        }
    }
    // The defaults apply only to folders not given on the command line.
    if (options.dataDir.empty()) {
        options.dataDir = DefaultDataDir();
    }
    if (options.appDir.empty()) {
        options.appDir = DefaultAppDir();
    }
    return options;
}

// The whole text must be one finite number above 0 and at most 16: "1.5" passes, while "1.5x",
// "0", "inf" and "nan" are refused, the last two by isfinite.
std::optional<double> ParseScale(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) || value <= 0 ||
        value > 16) {
        return std::nullopt;
    }
    return value;
}

// --scale is the only option and the last one given wins; a trailing "--scale" with no value falls
// into the unknown-option error. A failed language seed is only a warning: loading goes on with
// whatever files exist, and the JSON then reports which file was chosen and whether it loaded.
int RunLang(const Options& options, std::ostream& out, std::ostream& err) {
    double scale = 1.0;
    for (size_t i = 0; i < options.rest.size(); ++i) {
        if (options.rest[i] == "--scale" && i + 1 < options.rest.size()) {
            const auto parsed = ParseScale(options.rest[++i]);
            if (!parsed) {
                err << "zelkor9ctl: --scale needs a number above 0 and at most 16\n";
                return 2;
            }
            scale = *parsed;
        } else {
            err << "zelkor9ctl: unknown option for lang: " << options.rest[i] << "\n" << kUsage;
            return 2;
        }
    }

    // Seeding runs before loading so that the data folder holds the language files LoadLanguage
    // reads.
    if (!SeedLanguageFiles(options.appDir, options.dataDir,
                           LanguageCodeForLocale(MessagesLocaleFromEnvironment()))) {
        err << "zelkor9ctl: warning: could not copy every language file into "
            << (options.dataDir / "config").string() << "\n";
    }
    TextTable texts;
    ControlFont font;
    const LanguageLoad load = LoadLanguage(options.dataDir, scale, texts, font);

    JsonWriter json(out);
    json.BeginObject();
    json.Key("file");
    json.String(load.file.string());
    json.Key("loaded");
    json.Bool(load.loaded);
    json.Key("font");
    json.BeginObject();
    json.Key("face");
    json.String(font.face);
    json.Key("height");
    json.Number(static_cast<long long>(font.height));
    json.Key("charset");
    json.Number(static_cast<long long>(font.charset));
    json.EndObject();
    json.Key("texts");
    json.BeginObject();
    // Empty texts are left out, and each key is the entry's index in decimal, e.g. entry 12
    // appears as "12".
    for (int entry = 0; entry < TextTable::kSize; ++entry) {
        if (!texts[entry].empty()) {
            json.Key(std::to_string(entry));
            json.String(texts[entry]);
        }
    }
    json.EndObject();
    json.EndObject();
    return 0;
}

// Each value is cut to its low byte and written as two upper-case digits with no separator, e.g.
// {0x01, 0xAB, 0x100} gives "01AB00"; digits has room for two digits and the terminator.
std::string Hex(std::initializer_list<unsigned> bytes) {
    std::string text;
    char digits[3];
    for (const unsigned byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte & 0xFFu);
        text += digits;
    }
    return text;
}

std::string Hex3(const std::array<uint8_t, 3>& value) {
    return Hex({value[0], value[1], value[2]});
}

// Six digits in the order red, green, blue.
std::string ColorText(Color color) {
    return Hex({ColorRed(color), ColorGreen(color), ColorBlue(color)});
}

// Four action bytes, so eight digits.
std::string ActionText(MacroAction action) {
    return Hex({ActionByte(action, 0), ActionByte(action, 1), ActionByte(action, 2),
                ActionByte(action, 3)});
}

// Every element is cast to long long, so arrays of any integer or bool element type print as JSON
// numbers.
template <typename Array> void NumberArray(JsonWriter& json, const Array& values) {
    json.BeginArray();
    for (const auto value : values) {
        json.Number(static_cast<long long>(value));
    }
    json.EndArray();
}

// A key and value pair written as a two-element array, the form used for the configuration and a
// profile's OptionPairs.
void Pair(JsonWriter& json, const std::u16string& key, const std::u16string& value) {
    json.BeginArray();
    json.String(key);
    json.String(value);
    json.EndArray();
}

// The count is clamped to the actions array's size, so a stored MacroActionNum above kMaxActions
// prints only the actions the array holds; the raw count itself is printed by the callers.
void DumpMacroActions(JsonWriter& json, const MacroKey& macro) {
    json.Key("actions");
    json.BeginArray();
    const uint32_t count = std::min<uint32_t>(macro.MacroActionNum, MacroKey::kMaxActions);
    for (uint32_t i = 0; i < count; ++i) {
        json.String(ActionText(macro.actions[i]));
    }
    json.EndArray();
}

// Keys follow the ProfileSettings field names, in a fixed order; three-byte codes and colours
// become hex strings through Hex, Hex3 and ColorText, and numeric arrays become JSON number
// arrays.
void DumpProfile(JsonWriter& json, const ProfileSettings& profile) {
    json.BeginObject();
    json.Key("OptionPairs");
    json.BeginArray();
    for (const auto& pair : profile.OptionPairs) {
        Pair(json, pair.key, pair.value);
    }
    json.EndArray();
    json.Key("Buttons");
    json.BeginArray();
    for (const auto& button : profile.Buttons) {
        json.BeginObject();
        json.Key("Name");
        json.String(button.Name);
        json.Key("URL");
        json.String(button.URL);
        json.Key("Value");
        json.String(Hex({button.Value.b0, button.Value.b1, button.Value.b2}));
        json.Key("MacroKeyIndex");
        json.Number(static_cast<long long>(button.MacroKeyIndex));
        json.Key("Macro");
        json.BeginObject();
        json.Key("name");
        json.String(button.Macro.name);
        json.Key("MacroActionNum");
        json.Number(static_cast<long long>(button.Macro.MacroActionNum));
        DumpMacroActions(json, button.Macro);
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();
    json.Key("PollingRateName");
    json.String(profile.PollingRateName);
    json.Key("PollingRateValue");
    json.String(Hex3(profile.PollingRateValue));
    json.Key("Lighting1OffOn");
    json.Number(static_cast<long long>(profile.Lighting1OffOn));
    json.Key("Lighting1Name");
    json.String(profile.Lighting1Name);
    json.Key("Lighting1ModeValue");
    json.String(Hex3(profile.Lighting1ModeValue));
    json.Key("Lighting1Speed");
    NumberArray(json, profile.Lighting1Speed);
    json.Key("Lighting1Brightness");
    NumberArray(json, profile.Lighting1Brightness);
    json.Key("Lighting1ColorSelected");
    json.BeginArray();
    for (const auto& flags : profile.Lighting1ColorSelected) {
        NumberArray(json, flags);
    }
    json.EndArray();
    json.Key("Lighting1FixedColor");
    json.BeginArray();
    for (const auto& colors : profile.Lighting1FixedColor) {
        json.BeginArray();
        for (const Color color : colors) {
            json.String(ColorText(color));
        }
        json.EndArray();
    }
    json.EndArray();
    json.Key("Lighting1Direction");
    NumberArray(json, profile.Lighting1Direction);
    json.Key("Lighting2OffOn");
    json.Number(static_cast<long long>(profile.Lighting2OffOn));
    json.Key("Lighting2Name");
    json.String(profile.Lighting2Name);
    json.Key("Lighting2ModeValue");
    json.String(Hex3(profile.Lighting2ModeValue));
    json.Key("Lighting2Speed");
    json.Number(static_cast<long long>(profile.Lighting2Speed));
    json.Key("Lighting2Brightness");
    json.Number(static_cast<long long>(profile.Lighting2Brightness));
    json.Key("Lighting2FixedColor");
    json.String(ColorText(profile.Lighting2FixedColor));
    json.Key("DPIOffOnFlagValue");
    json.Number(static_cast<long long>(profile.DPIOffOnFlagValue));
    json.Key("XYSettingValueX");
    NumberArray(json, profile.XYSettingValueX);
    json.Key("XYSettingValueY");
    NumberArray(json, profile.XYSettingValueY);
    json.Key("CurrentDPILevelValue");
    json.Number(static_cast<long long>(profile.CurrentDPILevelValue));
    json.Key("DPILevelIndication");
    json.BeginArray();
    for (const Color color : profile.DPILevelIndication) {
        json.String(ColorText(color));
    }
    json.EndArray();
    json.Key("AngleSnapValue");
    json.Number(static_cast<long long>(profile.AngleSnapValue));
    json.Key("LiftDetectionValue");
    json.Number(static_cast<long long>(profile.LiftDetectionValue));
    json.EndObject();
}

// Written in the same order as the --select numbers: stage, then the three indexes.
void DumpLocation(JsonWriter& json, const MacroLocation& location) {
    json.BeginArray();
    json.Number(static_cast<long long>(location.stage));
    json.Number(static_cast<long long>(location.stage0Index));
    json.Number(static_cast<long long>(location.stage1Index));
    json.Number(static_cast<long long>(location.stage2Index));
    json.EndArray();
}

// Items appear in ForEachItem's order; the macro fields are added only for items that are no
// folder and do hold a key, so folders show just their name and flags.
void DumpLibrary(JsonWriter& json, const MacroLibrary& library) {
    json.BeginObject();
    json.Key("nextMacroKeyIndex");
    json.Number(static_cast<long long>(library.nextMacroKeyIndex));
    json.Key("items");
    json.BeginArray();
    library.ForEachItem([&json](const MacroLocation& location, const MacroItem& item) {
        json.BeginObject();
        json.Key("location");
        DumpLocation(json, location);
        json.Key("name");
        json.String(item.name);
        json.Key("isFolder");
        json.Number(static_cast<long long>(item.isFolder));
        json.Key("isOpen");
        json.Number(static_cast<long long>(item.isOpen));
        if (!item.IsFolder() && item.key) {
            const MacroKey& macro = *item.key;
            json.Key("MacroKeyIndex");
            json.Number(static_cast<long long>(macro.MacroKeyIndex));
            json.Key("MacroKeyLoopType");
            json.Number(static_cast<long long>(macro.MacroKeyLoopType));
            json.Key("MacroKeyLoopNum");
            json.Number(static_cast<long long>(macro.MacroKeyLoopNum));
            json.Key("MacroActionNum");
            json.Number(static_cast<long long>(macro.MacroActionNum));
            json.Key("MacroCommandActionNum");
            json.Number(static_cast<long long>(macro.MacroCommandActionNum));
            DumpMacroActions(json, macro);
        }
        json.EndObject();
    });
    json.EndArray();
    json.EndObject();
}

// The sensor id becomes "0x" plus four upper-case digits, e.g. 0x3389 gives "0x3389", six
// characters that fit the 8-byte buffer with its terminator. Each step is printed as a [DPI
// number, register code] pair.
void DumpDpiTable(JsonWriter& json, uint16_t sensorId, const DpiTable& table) {
    char sensor[8];
    std::snprintf(sensor, sizeof sensor, "0x%04X", static_cast<unsigned>(sensorId));
    json.BeginObject();
    json.Key("sensor");
    json.String(std::string_view(sensor));
    json.Key("steps");
    json.BeginArray();
    for (int i = 0; i < table.StepCount(); ++i) {
        json.BeginArray();
        json.Number(static_cast<long long>(table.DpiNumber(i)));
        json.Number(static_cast<long long>(table.RegisterCode(i)));
        json.EndArray();
    }
    json.EndArray();
    json.Key("separateXY");
    json.Number(static_cast<long long>(table.SeparateXY()));
    json.Key("liftOff");
    json.Number(static_cast<long long>(table.LiftOff()));
    json.EndObject();
}

// The program's start-up load, with scale 1.0 and the language of the messages locale. The caller
// owns the result; each DeviceSession below is built on it, and since data is declared first in
// every caller it outlives the session.
std::unique_ptr<UserData> Startup(const Options& options) {
    auto data = std::make_unique<UserData>(options.appDir, options.dataDir);
    LoadUserData(*data, 1.0, LanguageCodeForLocale(MessagesLocaleFromEnvironment()));
    return data;
}

// The load runs only after the argument check, so a usage error touches no file.
int RunDump(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.rest.empty()) {
        err << "zelkor9ctl: dump takes no options\n";
        return 2;
    }
    const auto data = Startup(options);
    JsonWriter json(out);
    json.BeginObject();
    json.Key("config");
    json.BeginArray();
    for (int i = 0; i < AppConfig::kPairCount; ++i) {
        Pair(json, data->settings.config.ConfigKey(i), data->settings.config.ConfigValue(i));
    }
    json.EndArray();
    json.Key("profiles");
    json.BeginArray();
    for (const auto& profile : data->settings.profiles) {
        DumpProfile(json, profile);
    }
    json.EndArray();
    json.Key("library");
    DumpLibrary(json, data->library);
    json.Key("dpiTable");
    DumpDpiTable(json, data->settings.sensorId, data->dpiTable);
    json.EndObject();
    return 0;
}

// Base 10 over the whole text; errno is cleared first so an out-of-range strtol result can be told
// apart, and the explicit int32 bounds matter where long is wider than int. "12" gives 12, while
// "", "12a" and "99999999999" are refused.
std::optional<int> ParseInt(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The profile number is checked before Startup, so bad usage costs no load. The export and import
// calls report anything but Done as failure with exit code 1; on a failed import the message tells
// the user that the profile was reset to its defaults.
int RunProfile(const Options& options, std::ostream& err) {
    const auto& rest = options.rest;
    if (rest.size() != 3 || (rest[0] != "export" && rest[0] != "import")) {
        err << "zelkor9ctl: usage: profile export|import N FILE\n";
        return 2;
    }
    const auto profile = ParseInt(rest[1]);
    if (!profile || *profile < 0 || *profile >= kProfileCount) {
        err << "zelkor9ctl: the profile number must be 0 to 4\n";
        return 2;
    }
    const std::filesystem::path file = rest[2];
    const auto data = Startup(options);
    if (rest[0] == "export") {
        if (data->settings.ExportProfile(*profile, file) != ProfileOpResult::Done) {
            err << "zelkor9ctl: cannot write " << file.string() << "\n";
            return 1;
        }
        return 0;
    }
    if (data->settings.ImportProfile(*profile, file) != ProfileOpResult::Done) {
        err << "zelkor9ctl: " << file.string() << " is no readable profile file; profile "
            << *profile << " was reset to its defaults\n";
        return 1;
    }
    return 0;
}

// The --select part is optional, but when present it must be exactly seven arguments in total;
// without it the default SelectedMacroLocation is used. A ".mkf" extension takes the single-macro
// import, and any other extension is read as a set.
int RunMacro(const Options& options, std::ostream& err) {
    const auto& rest = options.rest;
    if (rest.size() < 2 || (rest[0] != "export" && rest[0] != "import")) {
        err << "zelkor9ctl: usage: macro export|import FILE [--select STAGE I0 I1 I2]\n";
        return 2;
    }
    const std::filesystem::path file = rest[1];
    SelectedMacroLocation selected;
    if (rest.size() > 2) {
        std::optional<int> values[4];
        // The assignments inside the condition parse the four numbers in order and stop at the
        // first one that fails.
        if (rest.size() != 7 || rest[2] != "--select" || !(values[0] = ParseInt(rest[3])) ||
            !(values[1] = ParseInt(rest[4])) || !(values[2] = ParseInt(rest[5])) ||
            !(values[3] = ParseInt(rest[6]))) {
            err << "zelkor9ctl: --select needs four numbers: STAGE I0 I1 I2\n";
            return 2;
        }
        selected = {*values[0], *values[1], *values[2], *values[3]};
    }
    const auto data = Startup(options);
    if (rest[0] == "export") {
        if (!ExportMacros(file, data->library, selected)) {
            err << "zelkor9ctl: cannot write " << file.string() << "\n";
            return 1;
        }
        return 0;
    }
    MacroLibrary importLibrary;
    const ImportResult result = file.extension() == ".mkf"
                                    ? ImportMacro(file, data->library, importLibrary, selected)
                                    : ImportMacros(file, data->library, importLibrary, selected);
    switch (result) {
    case ImportResult::Imported:
        // The library is saved only after a successful import; every other result leaves the files
        // as they were loaded.
        if (!SaveMainLibrary(data->dataDir, data->library)) {
            err << "zelkor9ctl: cannot write the macro library\n";
            return 1;
        }
        return 0;
    case ImportResult::NameTaken:
        err << "zelkor9ctl: a macro or folder of that name already exists there; nothing "
               "imported\n";
        return 1;
    case ImportResult::NothingFound:
        err << "zelkor9ctl: " << file.string() << " holds nothing to import\n";
        return 1;
    case ImportResult::NoRoom:
        err << "zelkor9ctl: no room at the destination (60 items per list, folders two "
               "levels deep); nothing imported\n";
        return 1;
    }
    // Reached only for an ImportResult value the switch does not list.
    return 1;
}

// The attention window's text about a missing mouse.
constexpr int kNoMouseText = 155;

// "06 0A 01 ...": upper-case hex pairs separated by spaces.
std::string HexLine(std::span<const uint8_t> bytes) {
    // The first byte has no leading space, so the buffer needs room for a space, two digits and
    // the terminator; {0x06, 0x0A} gives "06 0A".
    std::string text;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

// TakeSentReports empties the session's record, so each report is printed once; callers take the
// record once beforehand to drop the start-up reports.
void PrintSentReports(DeviceSession& session, std::ostream& out) {
    for (const auto& report : session.TakeSentReports()) {
        out << HexLine(report) << "\n";
    }
}

// The start-up of the device side; false, with the window's message about the missing mouse,
// when no link of the mouse is found.
bool StartDevice(DeviceSession& session) {
    // When start-up fails, the attention is raised on the session's host, as the program's window
    // would show it; callers then exit with 2.
    if (session.StartUp()) {
        return true;
    }
    session.Host().ShowAttention(kNoMouseText);
    return false;
}

// Options of the form "--name N" with N a whole number from `low` to `high`.
bool ParseCountOption(const std::vector<std::string>& rest, std::string_view name, int low,
                      int high, int& value, std::ostream& err) {
    // No arguments leave `value` at the caller's default; otherwise exactly the name and one
    // number in range are accepted. With low 1, {"--wait", "10"} gives 10, while {"--wait", "0"}
    // and {"--wait"} are refused.
    if (rest.empty()) {
        return true;
    }
    const auto parsed = rest.size() == 2 && rest[0] == name ? ParseInt(rest[1]) : std::nullopt;
    if (!parsed || *parsed < low || *parsed > high) {
        err << "zelkor9ctl: the only option is " << name << " N (" << low << " to " << high
            << ")\n";
        return false;
    }
    value = *parsed;
    return true;
}

// The JSON is printed even when no link is found, so the caller still sees which links exist. The
// result is 2 when start-up found no mouse, 1 when it was found but gave no identity answer, and 0
// otherwise.
int RunIdentify(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.rest.empty()) {
        err << "zelkor9ctl: identify takes no options\n";
        return 2;
    }
    const auto data = Startup(options);
    DeviceSession session(*data, err);
    const bool found = StartDevice(session);
    const HidTransport& transport = session.Transport();
    JsonWriter json(out);
    json.BeginObject();
    json.Key("links");
    json.BeginArray();
    for (const LinkKind kind : kLinkKinds) {
        if (transport.IsPresent(kind)) {
            json.String(LinkKindName(kind));
        }
    }
    json.EndArray();
    json.Key("commandLink");
    if (const auto link = transport.CommandLink()) {
        json.String(LinkKindName(*link));
    } else {
        json.Null();
    }
    json.Key("identity");
    json.Bool(session.Host().identified);
    json.Key("online");
    json.Bool(session.Link().Status().online);
    json.EndObject();
    if (!found) {
        return 2;
    }
    return session.Host().identified ? 0 : 1;
}

// Earlier sent reports are dropped before ApplyToMouse, so only the reports of this apply are
// printed. An attention raised during the apply, or a window never shown because the identity
// query went unanswered, ends with 2 and nothing saved; the configuration and profiles are saved
// only on success.
int RunApply(const Options& options, std::ostream& out, std::ostream& err) {
    const auto profile = options.rest.size() == 1 ? ParseInt(options.rest[0]) : std::nullopt;
    if (!profile || *profile < 0 || *profile >= kProfileCount) {
        err << "zelkor9ctl: usage: apply N (the profile number, 0 to 4)\n";
        return 2;
    }
    const auto data = Startup(options);
    DeviceSession session(*data, err);
    if (!StartDevice(session)) {
        return 2;
    }
    // What picking the profile in the profile list does: it becomes current, the mouse is told
    // to switch to it and gets its buttons and sensor settings; the mouse's own reports of the
    // switch are not taken for news.
    data->settings.SelectProfile(*profile);
    DeviceLink& link = session.Link();
    WriteFlags& flags = link.Flags();
    flags.WriteProfileSelect = true;
    flags.profileToSelect = *profile;
    flags.WriteButtons = true;
    flags.WriteSensorAndLighting = true;
    link.Status().skipCounter = DeviceLink::kSkipAfterProfileSwitch;
    session.TakeSentReports();
    link.ApplyToMouse();
    PrintSentReports(session, out);
    if (session.Host().attentions > 0) {
        return 2;
    }
    if (!session.Host().IsWindowShown()) {
        err << "zelkor9ctl: the mouse did not answer the identity query; nothing was written\n";
        return 2;
    }
    session.Save();
    return 0;
}

// One JSON object per line; a report that DecodeStatusReport rejects is shown as hex under
// "unparsed", and the decoded fields are printed as numbers in a fixed order.
void PrintStatusLine(std::ostream& out, LinkKind kind, std::span<const uint8_t> report) {
    JsonWriter json(out, JsonWriter::Layout::Line);
    json.BeginObject();
    json.Key("link");
    json.String(LinkKindName(kind));
    const auto status = DecodeStatusReport(report);
    if (!status) {
        // Not a status report: shown as it came, the program ignores it.
        json.Key("unparsed");
        json.String(HexLine(report));
        json.EndObject();
        return;
    }
    const std::pair<const char*, uint8_t> fields[] = {
        {"linked", status->linked},
        {"dpiLevel", status->dpiLevel},
        {"rateCode", status->rateCode},
        {"batteryLevel", status->batteryLevel},
        {"chargeState", status->chargeState},
        {"lightingMode", status->lightingMode},
        {"launchButton", status->launchButton},
        {"rateClass", status->rateClass},
        {"sensorCode", status->sensorCode},
        {"profile", status->profile},
    };
    for (const auto& [name, value] : fields) {
        json.Key(name);
        json.Number(static_cast<long long>(value));
    }
    json.EndObject();
}

// count 0 means no limit. The handler is installed before StartDevice, so reports arriving during
// start-up are printed too. Each line is flushed before DeviceLink parses the report, so a pipe
// reader sees it at once, and after `count` reports Stop(0) ends Run.
int RunWatch(const Options& options, std::ostream& out, std::ostream& err) {
    int count = 0;
    if (!ParseCountOption(options.rest, "--count", 1, INT32_MAX, count, err)) {
        return 2;
    }
    const auto data = Startup(options);
    DeviceSession session(*data, err);
    int seen = 0;
    session.Transport().SetReportHandler([&](LinkKind kind, std::span<const uint8_t> report) {
        PrintStatusLine(out, kind, report);
        out.flush();
        session.Link().ParseStatusReport(kind, report);
        if (count > 0 && ++seen >= count) {
            session.Stop(0);
        }
    });
    if (!StartDevice(session)) {
        return 2;
    }
    session.FollowDevices();
    session.Run();
    // What the mouse reported is kept, as the program keeps it when it ends.
    if (session.Host().savePending) {
        session.Save();
    }
    return 0;
}

// Pairing needs the receiver's command handle, so a mouse reachable only another way is refused
// with 2. The handler is replaced only after the request is sent, and Run gets the wait in
// milliseconds: at most 3600 × 1000, which fits an int. The outcome rests only on the online flag,
// and pending data is saved even after a timeout.
int RunPair(const Options& options, std::ostream& out, std::ostream& err) {
    int waitSeconds = 30;
    if (!ParseCountOption(options.rest, "--wait", 1, 3600, waitSeconds, err)) {
        return 2;
    }
    const auto data = Startup(options);
    DeviceSession session(*data, err);
    if (!StartDevice(session)) {
        return 2;
    }
    if (!session.Transport().HasCommandHandle(LinkKind::Receiver)) {
        err << "zelkor9ctl: pairing goes through the receiver, and no receiver is plugged in\n";
        return 2;
    }
    DeviceLink& link = session.Link();
    // Reports read before the request must not pass for the receiver's answer to it.
    session.RunPending();
    if (!link.StartPairing()) {
        err << "zelkor9ctl: the receiver went away\n";
        return 1;
    }
    out << "pairing: the receiver looks for the mouse; switch the mouse on near it" << std::endl;
    // The receiver has forgotten its mouse: the flag turns on again with the first report
    // that shows the mouse linked.
    link.Status().online = false;
    session.Transport().SetReportHandler([&](LinkKind kind, std::span<const uint8_t> report) {
        link.ParseStatusReport(kind, report);
        if (link.Status().online) {
            session.Stop(0);
        }
    });
    session.Run(waitSeconds * 1000);
    if (session.Host().savePending) {
        session.Save();
    }
    if (!link.Status().online) {
        err << "zelkor9ctl: no mouse linked to the receiver within " << waitSeconds << " s\n";
        return 1;
    }
    out << "paired: the mouse is linked to the receiver" << std::endl;
    return 0;
}

// Start-up reports are dropped first so that only the reset's reports are printed; if FactoryReset
// fails, nothing is printed or saved and the exit code is 2.
int RunFactoryReset(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.rest.empty()) {
        err << "zelkor9ctl: factory-reset takes no options\n";
        return 2;
    }
    const auto data = Startup(options);
    DeviceSession session(*data, err);
    if (!StartDevice(session)) {
        return 2;
    }
    session.TakeSentReports();
    if (!session.Link().FactoryReset()) {
        return 2;
    }
    PrintSentReports(session, out);
    session.Save();
    return 0;
}

} // namespace

// Help wins wherever -h or --help appears, even after the command word or in the place of a folder
// value, before any other parsing. The "load" command is handled inline: its only output is the
// files that Startup writes back.
int RunCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const auto& arg : args) {
        if (arg == "-h" || arg == "--help") {
            out << kUsage;
            return 0;
        }
    }
    const auto options = ParseOptions(args, err);
    if (!options) {
        return 2;
    }
    const std::string& command = options->command;
    if (command == "lang") {
        return RunLang(*options, out, err);
    }
    if (command == "load") {
        if (!options->rest.empty()) {
            err << "zelkor9ctl: load takes no options\n";
            return 2;
        }
        Startup(*options);
        return 0;
    }
    if (command == "dump") {
        return RunDump(*options, out, err);
    }
    if (command == "profile") {
        return RunProfile(*options, err);
    }
    if (command == "macro") {
        return RunMacro(*options, err);
    }
    if (command == "identify") {
        return RunIdentify(*options, out, err);
    }
    if (command == "apply") {
        return RunApply(*options, out, err);
    }
    if (command == "watch") {
        return RunWatch(*options, out, err);
    }
    if (command == "pair") {
        return RunPair(*options, out, err);
    }
    if (command == "factory-reset") {
        return RunFactoryReset(*options, out, err);
    }
    // No command word at all prints the usage alone; an unknown word is named first. Both end with
    // 2.
    if (options->command.empty()) {
        err << kUsage;
    } else {
        err << "zelkor9ctl: unknown command: " << options->command << "\n" << kUsage;
    }
    return 2;
}

} // namespace zelkor9
