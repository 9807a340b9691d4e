/*
 * Implements tab buttons whose selection lives in the shared CurrentMainTab and CurrentSubTab
 * values. A left release inside looks the tab's id up in two fixed tables and stores its index,
 * then the common release handling runs. IsSelected compares the tab's own index with the shared
 * value. Frame and FrameImage turn that result plus the hover state into one of four images for
 * the painter. Hover and press go to the base class's common handlers.
 */
#include "ui/toolkit/CTabControl.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <array>

namespace zelkor9 {

namespace {

struct TabEntry {
    unsigned id;
    int index;
};

constexpr auto kMainTabs =
    std::to_array<TabEntry>({{2049, 0}, {2050, 1}, {2051, 2}, {2052, 3}, {2053, 4}});
// The indexes jump from 3 to 7 to match the ids 3007 to 3009.
constexpr auto kSubTabs = std::to_array<TabEntry>(
    {{3001, 0}, {3002, 1}, {3003, 2}, {3004, 3}, {3007, 7}, {3008, 8}, {3009, 9}});

// A linear search in which the first match wins; an id missing from the table gives nullopt.
template <size_t N> std::optional<int> Find(const std::array<TabEntry, N>& table, unsigned id) {
    for (const TabEntry& e : table) {
        if (e.id == id) {
            return e.index;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int> CTabControl::MainTabIndex(unsigned id) {
    return Find(kMainTabs, id);
}

std::optional<int> CTabControl::SubTabIndex(unsigned id) {
    return Find(kSubTabs, id);
}

CTabControl::CTabControl(MessageTarget* parent, unsigned id, const Rect& bounds,
                         std::u16string caption, unsigned textFormat, int visible, int shown,
                         int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      textFormat_(textFormat) {}

void CTabControl::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CTabControl::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CTabControl::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CTabControl::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ == 0 && Contains(x, y)) {
        // The main table is checked first, so an id in both tables would set only the main tab.
        if (const auto main = MainTabIndex(id_)) {
            CurrentMainTab = *main;
        } else if (const auto sub = SubTabIndex(id_)) {
            CurrentSubTab = *sub;
        }
    }
    // The index is stored before CommonUp, so anything CommonUp triggers already sees the new
    // selection.
    return CommonUp(x, y);
}

bool CTabControl::OnRButtonUp(unsigned, int x, int y) {
    if (disabled_ == 0 && Contains(x, y)) {
        Notify(NotifyRightClicked, id_);
    }
    // Always false, so a right click never asks for a repaint.
    return false;
}

void CTabControl::ReleaseImages() {
    normal_.Release();
    over_.Release();
    selected_.Release();
    selectedOver_.Release();
}

bool CTabControl::LoadImages(std::string_view normal, std::string_view over,
                             std::string_view selected, std::string_view selectedOver) {
    // All four loads run even when one fails; the result is true only if each succeeded.
    const bool a = normal_.Load(normal);
    const bool b = over_.Load(over);
    const bool c = selected_.Load(selected);
    const bool d = selectedOver_.Load(selectedOver);
    return a && b && c && d;
}

bool CTabControl::IsSelected() const {
    if (const auto main = MainTabIndex(id_)) {
        return *main == CurrentMainTab;
    }
    if (const auto sub = SubTabIndex(id_)) {
        return *sub == CurrentSubTab;
    }
    return false;
}

int CTabControl::Frame() const {
    if (IsSelected()) {
        if (MainTabIndex(id_)) {
            // Only main tabs show a hover look while selected; selected sub tabs stay on
            // kFrameSelected.
            return state_ == kStateOver ? kFrameSelectedOver : kFrameSelected;
        }
        return kFrameSelected;
    }
    // An unselected tab returns state_ itself as the frame number. Any value other than 0, 1 or 2
    // lands on FrameImage's default, the selected-over image.
    return state_;
}

const SkinImage& CTabControl::FrameImage(int frame) const {
    switch (frame) {
    case kFrameNormal:
        return normal_;
    case kFrameOver:
        return over_;
    case kFrameSelected:
        return selected_;
    default:
        return selectedOver_;
    }
}

} // namespace zelkor9
