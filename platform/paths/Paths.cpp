/*
 * Finds the program's shipped-data folder and the user's data folder, both returned through
 * AsFolder with a trailing '/'.
 */
#include "platform/paths/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#ifndef ZELKOR9_SHARE_DIR
#define ZELKOR9_SHARE_DIR "/usr/local/share/zelkor9"
#endif

namespace zelkor9 {

// Works on the string form: an empty path becomes "/", and one already ending in '/' comes back
// unchanged.
std::filesystem::path AsFolder(const std::filesystem::path& path) {
    std::string text = path.string();
    if (text.empty() || text.back() != '/') {
        text.push_back('/');
    }
    return text;
}

std::filesystem::path DefaultAppDir() {
    std::error_code error;
    // On Linux this link names the running executable; any error falls back to the share folder.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = executable.parent_path();
        if (std::filesystem::is_directory(beside / "config", error)) {
            return AsFolder(beside);
        }
    }
    return AsFolder(ZELKOR9_SHARE_DIR);
}

std::filesystem::path DefaultDataDir() {
    std::filesystem::path base;
    // An unset, empty or relative XDG_CONFIG_HOME gives $HOME/.config; without HOME, the password
    // entry's home, else /tmp.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            const passwd* entry = ::getpwuid(::getuid());
            home = entry != nullptr ? entry->pw_dir : "/tmp";
        }
        base = std::filesystem::path(home) / ".config";
    }
    return AsFolder(base / "KorvaneData20250321C");
}

} // namespace zelkor9
