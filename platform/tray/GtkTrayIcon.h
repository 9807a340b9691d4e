#pragma once

#include "platform/tray/TrayIcon.h"

#include <memory>
#include <string>

namespace zelkor9 {

struct GtkTrayOptions {
    // Whether a StatusNotifierItem may be used at all (tests of the XEmbed path turn it off).
    bool allowStatusNotifier = true;
    // The item's id on D-Bus.
    std::string id = "zelkor9";
};

// The icon on GTK 3. Show picks the host once, in this order:
// - StatusNotifierItem through libayatana-appindicator3, loaded at run time (the program
//   runs without it), when the session bus has a StatusNotifierWatcher. The host draws the
//   menu and opens it on a click; the first item is also the middle button's action. While
//   the watcher is gone, the icon falls back to the XEmbed icon below, and back again.
// - GtkStatusIcon on an X11 system tray (XEmbed): the left button's release activates, the
//   right button's release opens the menu at the pointer (presses do nothing, as the
//   release is what counts); Enter or Space on the focused icon activate, the menu key
//   opens the menu. Host() is XEmbed while the icon is embedded or a tray manager owns the
//   screen's tray selection, so it is known at once after Show; when the tray appears or
//   goes later, OnHostChanged tells.
// - Neither (no X11 display and no watcher, or no tray manager yet): Host() is None.
//
// GTK must be initialised first (the window system does); without a display Show only
// keeps what it was given and Host() stays None. Pixels are given to the StatusNotifier
// host as a PNG file in the user's private runtime folder, removed with the icon.
std::unique_ptr<TrayIcon> CreateGtkTrayIcon(TrayHandler& handler, GtkTrayOptions options = {});

} // namespace zelkor9
