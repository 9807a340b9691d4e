#pragma once

#include "platform/gfx/TextLayout.h"
#include "ui/toolkit/CWndPopup.h"
#include "ui/toolkit/SkinImage.h"

#include <array>
#include <string>

namespace zelkor9 {

class TextTable;

// The menu of a profile tab, opened by a right click on the tab or on a row of the profile
// chooser: import, export, edit and delete (language texts 90 to 93).
//
// Releasing the left button on the item where the press began sends the result message given
// to Create with wParam = OwnerId (the control that opened the menu, which tells the owner
// the profile) and lParam = the operation: kImport 0, kExport 1, kEdit 2, kDelete 3. Nothing
// else is sent but the dismissal (1165, kind 13) and the close.
class CProfileRKeyPopup : public CWndPopup {
public:
    static constexpr int kKind = 13;
    static constexpr intptr_t kImport = 0;
    static constexpr intptr_t kExport = 1;
    static constexpr intptr_t kEdit = 2;
    static constexpr intptr_t kDelete = 3;
    static constexpr int kItemCount = 4;
    static constexpr int kFirstText = 90;
    static constexpr const char* kNormalImage = "skins/menu_nr.png";
    static constexpr const char* kHoverImage = "skins/menu_ov.png";
    // Design pixels, as the other item menus.
    static constexpr int kItemHeight = 22;
    static constexpr int kItemRight = 161;
    static constexpr int kWidth = 162;
    static constexpr Rgb kTextColour{180, 180, 180};
    static constexpr Rgb kHotTextColour{255, 255, 255};

    struct Item {
        std::u16string text;
        Rect rect;
        mutable TextLayout layout;
    };

    CProfileRKeyPopup(WindowSystem& system, const TextTable& texts);

    const std::array<Item, kItemCount>& Items() const { return items_; }
    // Index of the item under the pointer, -1 for none.
    int HotItem() const { return hot_; }

protected:
    void DrawItems(Canvas& dc, const Rect& client) override;
    void BuildItems() override;
    bool OnItemHover(int x, int y) override;
    bool OnItemPress(int x, int y) override;
    bool OnItemRelease(int x, int y) override;

private:
    int ItemAt(int x, int y) const;
    bool HotContains(int x, int y) const;

    SkinImage normal_;
    SkinImage hover_;
    std::array<Item, kItemCount> items_;
    int hot_ = -1;
};

} // namespace zelkor9
