/*
 * Stands in for a tray icon in tests. Every Show, Remove and SetMenu call is recorded as a line of
 * text, the host is set by the test, and clicks and menu choices are simulated and passed to the
 * TrayHandler. A right click copies the current menu, and Choose acts only on that copy.
 */
#include "platform/tray/TestTrayIcon.h"

#include <algorithm>

namespace zelkor9 {

TestTrayIcon::TestTrayIcon(TrayHandler& handler, TrayHost host) : handler_(handler), host_(host) {}

bool TestTrayIcon::Show(const TrayImage& image, std::string_view tooltip) {
    const bool hasPixels = !image.pixels.empty();
    // Uses the same pixel-count check as the GTK icon but without its 1024 limit. A file image
    // only needs a name, and the file is never read.
    const bool valid = hasPixels ? image.width > 0 && image.height > 0 &&
                                       image.pixels.size() == static_cast<size_t>(image.width) *
                                                                  static_cast<size_t>(image.height)
                                 : !image.file.empty();
    if (!valid) {
        calls_.emplace_back("show failed");
        return false;
    }
    // The picture is written as width x height, such as 16x16, or as the file path.
    const std::string picture =
        hasPixels ? std::to_string(image.width) + "x" + std::to_string(image.height)
                  : image.file.string();
    calls_.push_back("show " + std::string(tooltip) + " " + picture);
    tooltip_ = tooltip;
    shown_ = true;
    return true;
}

void TestTrayIcon::Remove() {
    calls_.emplace_back("remove");
    shown_ = false;
    // Removing closes any open menu, so a later Choose fails.
    openMenu_.reset();
}

// Items {1, Open}, a separator and {2, Quit} give "menu 1:Open | - | 2:Quit"; an empty list gives
// just "menu".
void TestTrayIcon::SetMenu(std::vector<TrayMenuItem> items) {
    std::string line = "menu";
    for (size_t i = 0; i < items.size(); ++i) {
        line += i == 0 ? " " : " | ";
        line += items[i].separator ? "-" : std::to_string(items[i].command) + ":" + items[i].text;
    }
    calls_.push_back(std::move(line));
    menu_ = std::move(items);
}

// The handler hears of a host change only while the icon is shown.
void TestTrayIcon::SetHost(TrayHost host) {
    if (host == host_) {
        return;
    }
    host_ = host;
    if (shown_) {
        handler_.OnHostChanged(host);
    }
}

bool TestTrayIcon::ClickLeft() {
    if (!Clickable()) {
        return false;
    }
    handler_.OnActivate();
    return true;
}

// The open menu is a snapshot, so a SetMenu call after the click does not change what Choose
// accepts.
bool TestTrayIcon::ClickRight() {
    if (!Clickable() || menu_.empty()) {
        return false;
    }
    openMenu_ = menu_;
    return true;
}

// Only the command of a non-separator item in the open menu counts, and the menu is closed before
// the handler runs.
bool TestTrayIcon::Choose(int command) {
    if (!openMenu_) {
        return false;
    }
    const bool found = std::any_of(openMenu_->begin(), openMenu_->end(), [&](const auto& item) {
        return !item.separator && item.command == command;
    });
    if (!found) {
        return false;
    }
    openMenu_.reset();
    handler_.OnCommand(command);
    return true;
}

} // namespace zelkor9
