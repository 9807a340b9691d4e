#include "tools/zelkor9ctl/Ctl.h"

#include "platform/paths/Paths.h"
#include "text/LanguageSeed.h"
#include "text/TextTable.h"
#include "tools/zelkor9ctl/JsonWriter.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace zelkor9 {
namespace {

constexpr const char* kUsage =
    "usage: zelkor9ctl [--data-dir DIR] [--app-dir DIR] COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  lang [--scale S]   seed and load the interface language as the program does and\n"
    "                     print the chosen file, the control font and every text as JSON\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR     user data folder (default: $XDG_CONFIG_HOME/KorvaneData20250321C)\n"
    "  --app-dir DIR      shipped data folder holding config/ and skins/\n"
    "  -h, --help         show this help\n";

struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path appDir;
    std::string command;
    std::vector<std::string> rest;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--data-dir" || arg == "--app-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "zelkor9ctl: " << arg << " needs a folder\n";
                return std::nullopt;
            }
            (arg == "--data-dir" ? options.dataDir : options.appDir) = AsFolder(args[++i]);
        } else if (options.command.empty() && !arg.starts_with("-")) {
            options.command = arg;
        } else {
            options.rest.push_back(arg);
        }
    }
    if (options.dataDir.empty()) {
        options.dataDir = DefaultDataDir();
    }
    if (options.appDir.empty()) {
        options.appDir = DefaultAppDir();
    }
    return options;
}

std::optional<double> ParseScale(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) || value <= 0 ||
        value > 16) {
        return std::nullopt;
    }
    return value;
}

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

} // namespace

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
    if (options->command == "lang") {
        return RunLang(*options, out, err);
    }
    if (options->command.empty()) {
        err << kUsage;
    } else {
        err << "zelkor9ctl: unknown command: " << options->command << "\n" << kUsage;
    }
    return 2;
}

} // namespace zelkor9
