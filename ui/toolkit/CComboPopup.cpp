/*
 * Turns a fixed table of 17 entries into the items of a popup menu, stacks them top to bottom in
 * scaled pixels, paints each with one of four skin images, and turns pointer moves, presses and
 * releases into messages to the owner. The constructor copies the texts in table order, so item i
 * takes texts_[i]. The three mouse handlers share hot_ and index items_ only through it, and only
 * OnItemHover sets it from items_. A press outside the hot item clears hot_, and a release on the
 * hot item decides the outcome.
 */
#include "ui/toolkit/CComboPopup.h"

#include "platform/gfx/Canvas.h"
#include "text/TextTable.h"
#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

namespace {

// One row of the menu table. textEntry is looked up in the TextTable. A submenu row reports itself
// on hover and is never chosen. A non-zero clickMessage replaces the choice, and code goes into
// the choice when neither of these applies.
struct ItemEntry {
    int id;
    int textEntry;
    bool submenu;
    unsigned hoverMessage;
    unsigned clickMessage;
    std::array<uint8_t, 3> code;
};

constexpr std::array<ItemEntry, CComboPopup::kItemCount> kItems{{
    {1, 20, false, 1033, 0, {0x10, 0x01, 0x00}},
    {2, 21, false, 1033, 0, {0x10, 0x02, 0x00}},
    {3, 22, false, 1033, 0, {0x10, 0x04, 0x00}},
    {4, 23, false, 1033, 0, {0x10, 0x10, 0x00}},
    {5, 24, false, 1033, 0, {0x10, 0x08, 0x00}},
    {6, 25, true, 1040, 0, {}},
    {7, 26, false, 1033, CComboPopup::kFireKeyMessage, {}},
    {8, 27, false, 1033, 0, {0x30, 0x32, 0x03}},
    {9, 28, false, 1033, CComboPopup::kShortcutMessage, {}},
    {10, 29, false, 1033, CComboPopup::kLaunchMessage, {}},
    {11, 30, true, 1043, 0, {}},
    {12, 31, true, 1160, 0, {}},
    {13, 32, true, 1157, 0, {}},
    {14, 33, false, 1033, 0, {0x60, 0x04, 0x00}},
    {15, 36, true, 1154, 0, {}},
    {16, 39, false, 1033, CComboPopup::kMacroMessage, {}},
    {17, 34, false, 1033, 0, {0x00, 0x00, 0x00}},
}};

// Items up to this id are mouse buttons; pressing one tells the owner first (wParam and
// lParam 0), so it can raise its open submenus.
constexpr int kLastButtonItem = 4;

// Converts design pixels to screen pixels, truncating: with ScreenScale 1.5, S(22) is 33 and S(1)
// is 1.
int S(float v) {
    return static_cast<int>(v * ScreenScale);
}

} // namespace

CComboPopup::CComboPopup(WindowSystem& system, const TextTable& texts, std::string_view normal,
                         std::string_view hover, std::string_view submenuNormal,
                         std::string_view submenuHover)
    : CWndPopup(system, kKind) {
    for (size_t i = 0; i < kItems.size(); ++i) {
        texts_[i] = texts.Text(kItems[i].textEntry);
    }
    normal_.Load(normal);
    hover_.Load(hover);
    submenuNormal_.Load(submenuNormal);
    submenuHover_.Load(submenuHover);
}

void CComboPopup::BuildItems() {
    items_.clear();
    items_.reserve(kItems.size());
    int y = S(1);
    for (size_t i = 0; i < kItems.size(); ++i) {
        const ItemEntry& entry = kItems[i];
        Item item;
        item.id = entry.id;
        item.text = texts_[i];
        item.submenu = entry.submenu ? 1 : 0;
        item.code = entry.code;
        item.hoverMessage = entry.hoverMessage;
        item.clickMessage = entry.clickMessage;
        if (item.separator != 0) {
            item.rect = {S(1), y + S(2), S(kItemRight), y + S(3)};
            y += S(4);
        } else {
            item.rect = {S(1), y, S(kItemRight), y + S(kItemHeight)};
            y += S(kItemHeight);
        }
        items_.push_back(std::move(item));
    }
    // Each row is scaled on its own. At scale 1 the rows end at y = 1 + 17 × 22 = 375, so the
    // window is 162 × 376. At 1.5 they end at 1 + 17 × 33 = 562, and 562 + 1.5 truncates to 563.
    SizeWindow({S(kWidth), static_cast<int>(static_cast<float>(y) + ScreenScale)});
}

const SkinImage& CComboPopup::ItemImage(const Item& item, bool hot) const {
    if (item.submenu != 0) {
        // Submenu rows use their own image pair, so they can look different from plain items.
        return hot ? submenuHover_ : submenuNormal_;
    }
    return hot ? hover_ : normal_;
}

void CComboPopup::DrawItems(Canvas& dc, const Rect&) {
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.separator != 0) {
            dc.Fill(item.rect, kSeparatorColour);
            continue;
        }
        // Only the hot row gets the hover image and the hot text colour.
        const bool hot = static_cast<int>(i) == hot_;
        ControlPainter::PaintMenuItem(dc, ItemImage(item, hot), item.layout, item.text, item.rect,
                                      GetFont(), hot ? kHotTextColour : kTextColour);
    }
}

bool CComboPopup::HotContains(int x, int y) const {
    // False when nothing is hot, so items_ is only ever indexed with a valid hot_.
    return hot_ >= 0 && items_[static_cast<size_t>(hot_)].rect.Contains(Point{x, y});
}

bool CComboPopup::OnItemHover(int x, int y) {
    // A move within the hot item changes nothing, so its hover message is not sent again.
    if (HotContains(x, y)) {
        return false;
    }
    const bool changed = hot_ >= 0;
    hot_ = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.separator == 0 && item.rect.Contains(Point{x, y})) {
            hot_ = static_cast<int>(i);
            // The owner gets the hover message once per item entered, with OwnerId as wParam and
            // the item id as lParam. Returning true asks for a repaint.
            SendToOwner(item.hoverMessage, static_cast<uintptr_t>(OwnerId()), item.id);
            return true;
        }
    }
    // Off every item, the result is whether an item was hot before: sliding off the menu returns
    // true once, then false.
    return changed;
}

bool CComboPopup::OnItemPress(int x, int y) {
    if (HotContains(x, y)) {
        // Only a press on items 1 to 4 tells the owner at press time. A press outside the hot item
        // only clears hot_. The result is false in every case.
        if (items_[static_cast<size_t>(hot_)].id <= kLastButtonItem) {
            SendToOwner(ResultMessage(), 0, 0);
        }
    } else {
        hot_ = -1;
    }
    return false;
}

bool CComboPopup::OnItemRelease(int x, int y) {
    if (hot_ < 0) {
        return false;
    }
    // A release off the hot item drops it and asks for a repaint without choosing anything.
    if (!HotContains(x, y)) {
        hot_ = -1;
        return true;
    }
    const Item& item = items_[static_cast<size_t>(hot_)];
    if (item.submenu != 0) {
        // A submenu item was already reported on hover, so releasing on it does nothing.
        return false;
    }
    if (item.clickMessage != 0) {
        SendToOwner(item.clickMessage, static_cast<uintptr_t>(OwnerId()), 0);
        return false;
    }
    // choice_ is a member, so the address sent in lParam stays valid after this call until the
    // next release overwrites it.
    choice_.name = item.text;
    choice_.code = item.code;
    // lParam carries the record's address, as the result message of a window would.
    SendToOwner(ResultMessage(), static_cast<uintptr_t>(OwnerId()),
                reinterpret_cast<intptr_t>(&choice_), &choice_);
    return false;
}

} // namespace zelkor9
