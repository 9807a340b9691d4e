#pragma once

#include "platform/gfx/TextLayout.h"
#include "ui/toolkit/CWndPopup.h"
#include "ui/toolkit/SkinImage.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

class TextTable;

// The first-level button-function menu: 17 items (mouse buttons, submenus, dialogs, disable).
// Hovering an item reports it to the owner once (the message tells which submenu to open, or
// 1033 to close them); releasing on the item that is hot chooses it: a PopupChoice with the
// item's text and function code goes to the owner with the result message, or an item that
// needs a dialog sends its own message.
class CComboPopup : public CWndPopup {
public:
    static constexpr int kKind = 0;
    static constexpr int kItemCount = 17;
    // Hover messages.
    static constexpr unsigned kHoverPlain = 1033;
    // Dialog messages of items 7, 9, 10 and 16.
    static constexpr unsigned kFireKeyMessage = 1062;
    static constexpr unsigned kShortcutMessage = 1065;
    static constexpr unsigned kLaunchMessage = 1035;
    static constexpr unsigned kMacroMessage = 1037;
    // Design pixels.
    static constexpr int kItemHeight = 22;
    static constexpr int kItemRight = 161;
    static constexpr int kWidth = 162;
    static constexpr Rgb kSeparatorColour{53, 160, 222};
    static constexpr Rgb kTextColour{180, 180, 180};
    static constexpr Rgb kHotTextColour{255, 255, 255};

    struct Item {
        int separator = 0;
        int id = 0;
        std::u16string text;
        Rect rect;
        int submenu = 0;
        std::array<uint8_t, 3> code{};
        unsigned hoverMessage = kHoverPlain;
        unsigned clickMessage = 0; // a dialog to open instead of a choice; 0 for a choice
        mutable TextLayout layout;
    };

    // Item texts come from `texts`; the four images are the item and submenu-item pictures,
    // normal and hovered ("skins/menu_nr.png", "skins/menu_ov.png", "skins/menusub_nr.png",
    // "skins/menusub_ov.png").
    CComboPopup(WindowSystem& system, const TextTable& texts, std::string_view normal,
                std::string_view hover, std::string_view submenuNormal,
                std::string_view submenuHover);

    const std::vector<Item>& Items() const { return items_; }
    // Index of the hot item, -1 for none.
    int HotItem() const { return hot_; }
    const PopupChoice& Choice() const { return choice_; }
    // The item's picture as drawn now.
    const SkinImage& ItemImage(const Item& item, bool hot) const;

protected:
    void DrawItems(Canvas& dc, const Rect& client) override;
    void BuildItems() override;
    bool OnItemHover(int x, int y) override;
    bool OnItemPress(int x, int y) override;
    bool OnItemRelease(int x, int y) override;

private:
    bool HotContains(int x, int y) const;

    std::array<std::u16string, kItemCount> texts_;
    SkinImage normal_;
    SkinImage hover_;
    SkinImage submenuNormal_;
    SkinImage submenuHover_;
    std::vector<Item> items_;
    int hot_ = -1;
    PopupChoice choice_;
};

} // namespace zelkor9
