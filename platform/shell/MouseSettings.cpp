/*
 * Looks up the command that opens the desktop's mouse settings by searching a colon-separated
 * folder list for programs from a fixed table. FindMouseSettingsCommand tries the rows of the
 * named desktops first, then the whole table, each time asking FindProgramInPath, which scans the
 * folders through ForEachPart; the first program found wins, and CommandOf turns it into an
 * argument vector.
 */
#include "platform/shell/MouseSettings.h"

#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace zelkor9 {

namespace {

struct MouseSettingsProgram {
    std::string_view desktop; // as $XDG_CURRENT_DESKTOP names it
    std::string_view program;
    std::string_view argument; // empty: none
};

// In the order they are tried when the current desktop has none of its own.
constexpr std::array kMouseSettingsPrograms{
    MouseSettingsProgram{"GNOME", "gnome-control-center", "mouse"},
    MouseSettingsProgram{"KDE", "systemsettings", "kcm_mouse"},
    MouseSettingsProgram{"KDE", "kcmshell6", "kcm_mouse"},
    MouseSettingsProgram{"KDE", "kcmshell5", "kcm_mouse"},
    MouseSettingsProgram{"XFCE", "xfce4-mouse-settings", ""},
    MouseSettingsProgram{"X-Cinnamon", "cinnamon-settings", "mouse"},
    MouseSettingsProgram{"MATE", "mate-mouse-properties", ""},
    MouseSettingsProgram{"Budgie", "budgie-control-center", "mouse"},
    MouseSettingsProgram{"LXQt", "lxqt-config-input", ""},
    MouseSettingsProgram{"LXDE", "lxinput", ""},
};

// ASCII-only case folding; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Calls `each` with every part of a colon-separated list, stopping when it returns true.
template <class Each> bool ForEachPart(std::string_view list, Each each) {
    // An empty list still makes one call with an empty part, and a trailing colon gives an empty
    // last part; callers skip empty parts themselves.
    while (true) {
        const size_t colon = list.find(':');
        // substr with npos takes the rest of the list, so the last part needs no colon.
        if (each(list.substr(0, colon))) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        list.remove_prefix(colon + 1);
    }
}

std::vector<std::string> CommandOf(const MouseSettingsProgram& entry, std::string path) {
    std::vector<std::string> argv{std::move(path)};
    if (!entry.argument.empty()) {
        argv.emplace_back(entry.argument);
    }
    return argv;
}

} // namespace

std::string FindProgramInPath(std::string_view program, std::string_view searchPath) {
    std::string found;
    ForEachPart(searchPath, [&](std::string_view folder) {
        // Empty and relative folders are skipped, so the current directory is never searched.
        if (folder.empty() || folder.front() != '/') {
            return false;
        }
        std::string candidate(folder);
        if (candidate.back() != '/') {
            candidate.push_back('/');
        }
        candidate += program;
        struct stat info {};
        // stat follows symbolic links, so a link to an executable file counts; access checks
        // execution against the real user and group IDs.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            found = std::move(candidate);
            return true;
        }
        return false;
    });
    return found;
}

std::optional<std::vector<std::string>> FindMouseSettingsCommand(std::string_view searchPath,
                                                                 std::string_view currentDesktop) {
    std::optional<std::vector<std::string>> command;
    auto tryEntry = [&](const MouseSettingsProgram& entry) {
        // Records the first hit in `command` and returns true to stop the search.
        std::string path = FindProgramInPath(entry.program, searchPath);
        if (path.empty()) {
            return false;
        }
        command = CommandOf(entry, std::move(path));
        return true;
    };
    // Desktop names are tried in their listed order, and for each name every matching row in table
    // order; a name that matches no row is passed over.
    const bool ownFound = ForEachPart(currentDesktop, [&](std::string_view desktop) {
        for (const MouseSettingsProgram& entry : kMouseSettingsPrograms) {
            if (!desktop.empty() && EqualNoCase(entry.desktop, desktop) && tryEntry(entry)) {
                return true;
            }
        }
        return false;
    });
    if (ownFound) {
        return command;
    }
    // Every row is tried in table order, including those already tried above.
    for (const MouseSettingsProgram& entry : kMouseSettingsPrograms) {
        if (tryEntry(entry)) {
            return command;
        }
    }
    return std::nullopt;
}

} // namespace zelkor9
