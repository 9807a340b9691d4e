#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor9 {

// The window system's own handle of a window (a GtkWindow* for the GTK backend), passed
// through untouched; nullptr when there is none.
using NativeWindow = void*;

// What a file dialog asks, in the terms the program's dialogs were designed with. Texts
// are UTF-8.
struct FileDialogRequest {
    std::string title;
    // Without the dot ("psf"); a leading dot is ignored. Empty: none.
    std::string defaultExtension;
    // Proposed file name (".psf", "Macro 1.mkf"). A save dialog starts with it; an open
    // dialog, which can only pick existing files, ignores it.
    std::string initialName;
    // Pairs of display name and patterns, each part ended by '|', the list by an empty
    // name: "psf file(*.psf)|*.psf||". Several patterns are separated by ';'.
    std::string filter;
    // Empty: the process's current folder.
    std::filesystem::path initialFolder;
    // The dialog stays above this window and blocks it while open; nullptr lets the
    // backend pick the program's active window.
    NativeWindow owner = nullptr;

    bool operator==(const FileDialogRequest&) const = default;
};

enum class FileDialogKind : uint8_t { Open, Save };

// ---------------------------------------------------------------------------------------
// The desktop around the program: the user's configuration folder, "open" of an address or
// a path, the desktop's mouse settings, and the file open and save dialogs.
//
// Two backends: GtkShell.h (GLib, GIO and GTK 3) and ScriptedShell.h (the tests': queued
// answers, everything asked recorded).
//
// Threads: UI thread only. File dialogs are modal: they return when the user has chosen,
// while the loop goes on running tasks, timers and other windows' painting. Nothing throws;
// every user-supplied text is passed to programs as one argument, never through a shell.
// ---------------------------------------------------------------------------------------
class Shell {
public:
    virtual ~Shell() = default;

    // The user's configuration folder (XDG), without a trailing separator. Not created.
    virtual std::filesystem::path UserConfigDir() const = 0;

    // Opens `target` as a desktop "open" would: a web address or other URI ("https://...",
    // "mailto:...", also "www.example.com") in its default application; an absolute path to
    // an executable file runs that program (no arguments, in its own folder); an absolute
    // path to anything else opens it in its default application. Returns whether something
    // was started. Refuses (false, nothing run) empty or blank text, control characters,
    // relative paths, paths that do not exist, and anything that is neither a URI nor a
    // path.
    virtual bool Open(std::string_view target) = 0;

    // Opens the desktop's mouse settings when a known settings program is installed (the
    // current desktop's first). Returns false, doing nothing, when none is.
    virtual bool OpenMouseSettings() = 0;

    // An open dialog for one existing file. Returns its full path, or nothing when the user
    // cancelled. A name chosen without extension that does not exist is taken with the
    // default extension when that file exists.
    virtual std::optional<std::filesystem::path>
    OpenFileDialog(const FileDialogRequest& request) = 0;

    // A save dialog. The default extension is appended to a chosen name without one; the
    // user confirms replacing an existing file, the extended name included. Returns the full
    // path, or nothing when the user cancelled. Nothing is written here.
    virtual std::optional<std::filesystem::path>
    SaveFileDialog(const FileDialogRequest& request) = 0;
};

} // namespace zelkor9
