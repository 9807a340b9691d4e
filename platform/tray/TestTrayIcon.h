#pragma once

#include "platform/tray/TrayIcon.h"

#include <optional>

namespace zelkor9 {

// The test backend: every call is recorded as a line of text, clicks are injected, and the
// host is whatever the test says (XEmbed unless told otherwise).
//
// Recorded lines: "show <tooltip> <file or WxH>" (a failed show: "show failed"),
// "menu <items>" with items "<command>:<text>" and "-" for separators, joined by " | ",
// "remove".
class TestTrayIcon final : public TrayIcon {
public:
    explicit TestTrayIcon(TrayHandler& handler, TrayHost host = TrayHost::XEmbed);

    bool Show(const TrayImage& image, std::string_view tooltip) override;
    void Remove() override;
    bool IsShown() const override { return shown_; }
    void SetMenu(std::vector<TrayMenuItem> items) override;
    TrayHost Host() const override { return shown_ ? host_ : TrayHost::None; }

    // --- Test side.
    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    const std::string& Tooltip() const { return tooltip_; }
    const std::vector<TrayMenuItem>& Menu() const { return menu_; }
    // The session's notification area changes; a shown icon reports it.
    void SetHost(TrayHost host);
    // The left button released over the icon: OnActivate. False (nothing happens) when the
    // icon is not shown or has no host to be clicked in.
    bool ClickLeft();
    // The right button released over the icon: opens the current menu. False when it cannot
    // be clicked (as ClickLeft) or the menu is empty.
    bool ClickRight();
    // The menu opened by the last ClickRight, while it is open.
    const std::optional<std::vector<TrayMenuItem>>& OpenMenu() const { return openMenu_; }
    // Chooses the item with `command` in the open menu: the menu closes, then OnCommand.
    // False when no menu is open or it has no such item (separators have none).
    bool Choose(int command);
    // Closes the open menu without a choice (a click elsewhere).
    void Dismiss() { openMenu_.reset(); }

private:
    bool Clickable() const { return shown_ && host_ != TrayHost::None; }

    TrayHandler& handler_;
    TrayHost host_;
    bool shown_ = false;
    std::string tooltip_;
    std::vector<TrayMenuItem> menu_;
    std::optional<std::vector<TrayMenuItem>> openMenu_;
    std::vector<std::string> calls_;
};

} // namespace zelkor9
