#pragma once

#include "platform/shell/Shell.h"

#include <memory>
#include <string>

namespace zelkor9 {

// What the GTK backend looks up in the environment.
struct ShellEnvironment {
    std::string searchPath;     // $PATH: where settings programs are looked for
    std::string currentDesktop; // $XDG_CURRENT_DESKTOP: whose settings program comes first

    // The values of this process's environment.
    static ShellEnvironment FromProcess();
};

// The program's Shell on GLib, GIO and GTK 3.
//
// - UserConfigDir: g_get_user_config_dir().
// - Open: URIs and documents through g_app_info_launch_default_for_uri (the desktop's
//   default application for the scheme or file type); programs through g_spawn_async with
//   the path as the only argument, in the program's folder, standard input from /dev/null,
//   the child reaped by GLib. No shell is involved anywhere.
// - OpenMouseSettings: the command FindMouseSettingsCommand (MouseSettings.h) finds for the
//   environment, started the same way.
// - File dialogs: GtkFileChooserNative (the desktop's portal dialog where GTK uses one, else
//   GTK's own), modal to the owner (or to the program's active window). The filter text
//   becomes GtkFileFilters, the first selected, patterns matching without regard to case.
//   Texts that are not valid UTF-8 are repaired. A save dialog confirms replacing an
//   existing file itself; when the default extension is appended afterwards and names an
//   existing file, a message box in the desktop's language asks again, and declining opens
//   the dialog again on that name. Dialogs need GTK: they initialise it if nobody has yet,
//   and return nothing when no display can be opened.
std::unique_ptr<Shell>
CreateGtkShell(ShellEnvironment environment = ShellEnvironment::FromProcess());

} // namespace zelkor9
