#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

// Where the icon is shown.
enum class TrayHost : uint8_t {
    None,           // nowhere: the session has no notification area the backend can use
    StatusNotifier, // a StatusNotifierItem host (the desktop's panel, over D-Bus)
    XEmbed,         // an X11 system tray (XEmbed)
};

// The icon's picture: a file (PNG, BMP, ICO, anything gdk-pixbuf reads), or pixels when
// `pixels` is not empty.
struct TrayImage {
    std::filesystem::path file{};
    int width = 0;
    int height = 0;
    // width * height values 0xAARRGGBB, row by row from the top, alpha not premultiplied.
    std::vector<uint32_t> pixels{};

    bool operator==(const TrayImage&) const = default;
};

// One entry of the icon's menu.
struct TrayMenuItem {
    std::string text; // UTF-8; '_' is shown as it is, never as a mnemonic
    int command = 0;  // given to TrayHandler::OnCommand when the item is chosen
    bool separator = false;

    static TrayMenuItem Separator() { return {{}, 0, true}; }
    bool operator==(const TrayMenuItem&) const = default;
};

// What the icon reports. Called on the UI thread; a handler may call anything of its icon,
// Remove included, and may destroy it.
class TrayHandler {
public:
    virtual ~TrayHandler() = default;
    // The left button was released over the icon (or the host's own activation: a
    // keyboard press on an XEmbed icon).
    virtual void OnActivate() = 0;
    // A menu item was chosen.
    virtual void OnCommand(int command) = 0;
    // The icon moved to another host, or lost its host or found one after Show.
    virtual void OnHostChanged(TrayHost host) { static_cast<void>(host); }
};

// ---------------------------------------------------------------------------------------
// The program's icon in the notification area.
//
// Releasing the right button over the icon opens its menu (the items of SetMenu) at the
// pointer; choosing an item reports its command. Where the host draws the menu itself (a
// StatusNotifierItem host, which opens it on any click) the left button's action is only
// reachable through the menu, so the program's menu should carry it.
//
// Two backends: GtkTrayIcon.h (StatusNotifierItem when the session has a watcher and the
// library for it is installed, else an XEmbed tray through GtkStatusIcon) and
// TestTrayIcon.h (records calls, injects clicks).
//
// Threads: UI thread only. Nothing throws. The handler must outlive the icon.
// ---------------------------------------------------------------------------------------
class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Adds the icon, or updates a shown one, with `image` and the tooltip `tooltip`
    // (UTF-8). Returns false, showing nothing new, when the image cannot be loaded. Being
    // shown does not mean being seen: Host() tells where it is.
    virtual bool Show(const TrayImage& image, std::string_view tooltip) = 0;
    // Removes the icon; its menu is closed. Show adds it again.
    virtual void Remove() = 0;
    virtual bool IsShown() const = 0;
    // The menu the right button opens from now on; an open menu is not changed.
    virtual void SetMenu(std::vector<TrayMenuItem> items) = 0;
    // Where the icon is: None while it is not shown or has no host.
    virtual TrayHost Host() const = 0;
};

} // namespace zelkor9
