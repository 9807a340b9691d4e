/*
 * Lays out, paints and tracks the four items of the profile tab menu. BuildItems stacks the items
 * one under another and clears the hot item; the hover, press and release handlers keep `hot_` as
 * the index of the item under the pointer and return whether it changed. Only a release over the
 * item still hot sends the result to the owner.
 */
#include "ui/pages/CProfileRKeyPopup.h"

#include "text/TextTable.h"
#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

CProfileRKeyPopup::CProfileRKeyPopup(WindowSystem& system, const TextTable& texts)
    : CWndPopup(system, kKind) {
    for (int i = 0; i < kItemCount; ++i) {
        items_[static_cast<size_t>(i)].text = texts.Text(kFirstText + i);
    }
    normal_.Load(kNormalImage);
    hover_.Load(kHoverImage);
}

void CProfileRKeyPopup::BuildItems() {
    hot_ = -1;
    int y = Scaled(1);
    for (Item& item : items_) {
        // At scale 1, item i spans x 1 to 161 and y 1 + 22i to 23 + 22i.
        item.rect = {Scaled(1), y, Scaled(kItemRight), y + Scaled(kItemHeight)};
        y += Scaled(kItemHeight);
    }
    // The height is the last item's bottom plus one scaled pixel: at scale 1, 1 + 4 × 22 = 89, so
    // the window is 162 × 90.
    SizeWindow({Scaled(kWidth), static_cast<int>(static_cast<float>(y) + ScreenScale)});
}

void CProfileRKeyPopup::DrawItems(Canvas& dc, const Rect&) {
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const bool hot = static_cast<int>(i) == hot_;
        ControlPainter::PaintMenuItem(dc, hot ? hover_ : normal_, item.layout, item.text, item.rect,
                                      GetFont(), hot ? kHotTextColour : kTextColour);
    }
}

int CProfileRKeyPopup::ItemAt(int x, int y) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].rect.Contains(Point{x, y})) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CProfileRKeyPopup::HotContains(int x, int y) const {
    return hot_ >= 0 && items_[static_cast<size_t>(hot_)].rect.Contains(Point{x, y});
}

bool CProfileRKeyPopup::OnItemHover(int x, int y) {
    const int item = ItemAt(x, y);
    if (item == hot_) {
        return false;
    }
    hot_ = item;
    return true;
}

bool CProfileRKeyPopup::OnItemPress(int x, int y) {
    // A press outside the hot item drops it, so the release that follows sends nothing.
    if (hot_ >= 0 && !HotContains(x, y)) {
        hot_ = -1;
        return true;
    }
    return false;
}

bool CProfileRKeyPopup::OnItemRelease(int x, int y) {
    if (hot_ < 0) {
        return false;
    }
    if (!HotContains(x, y)) {
        hot_ = -1;
        return true;
    }
    // lParam is the item index, which matches kImport to kDelete by order; `hot_` is unchanged,
    // hence false.
    SendToOwner(ResultMessage(), static_cast<uintptr_t>(OwnerId()), hot_);
    return false;
}

} // namespace zelkor9
