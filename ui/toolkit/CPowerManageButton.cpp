/*
 * Implements the power-down dial: the constructor and every SetBounds rebuild eight triangular hit
 * regions in client pixels from a fixed design outline scaled by ScreenScale. A release inside the
 * bounds selects the triangle holding the point; SetSelectedSector sets sector_ and value_
 * together, and sector_ also picks the image.
 */
#include "ui/toolkit/CPowerManageButton.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>

namespace zelkor9 {

namespace {

// Design pixels from the bounds' top-left: the apex and the rim from left to right.
constexpr Point kApex{70, 71};
// Nine rim points bound eight sectors: sector i is the triangle of kRim[i], kRim[i + 1] and the
// apex, so neighbours share an edge.
constexpr std::array<Point, CPowerManageButton::kSectors + 1> kRim{
    {{3, 71}, {7, 51}, {17, 32}, {40, 13}, {70, 5}, {100, 14}, {121, 31}, {131, 51}, {134, 71}}};

} // namespace

CPowerManageButton::CPowerManageButton(MessageTarget* parent, unsigned, const Rect& bounds,
                                       std::u16string caption, unsigned, int visible, int shown,
                                       int disabled)
    : CControlBase(parent, kId, bounds, std::move(caption), visible, shown, disabled, 1) {
    BuildRegions();
}

void CPowerManageButton::BuildRegions() {
    const float s = ScreenScale;
    // Scales, then offsets from the bounds' top-left and truncates: at scale 1.5 with bounds at
    // (10, 20), the apex (70, 71) lands at (115, 126).
    const auto at = [this, s](Point p) {
        return Point{
            static_cast<int>(static_cast<float>(bounds_.left) + static_cast<float>(p.x) * s),
            static_cast<int>(static_cast<float>(bounds_.top) + static_cast<float>(p.y) * s)};
    };
    for (size_t i = 0; i < regions_.size(); ++i) {
        const std::array<Point, 3> triangle{at(kRim[i]), at(kRim[i + 1]), at(kApex)};
        regions_[i] = Region::Polygon(triangle);
    }
}

void CPowerManageButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

void CPowerManageButton::SetBounds(int left, int top, int right, int bottom) {
    CControlBase::SetBounds(left, top, right, bottom);
    // The regions hold absolute client points, so without the rebuild they would still hit-test
    // the old place.
    BuildRegions();
}

bool CPowerManageButton::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CPowerManageButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CPowerManageButton::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    const int old = state_;
    // A release outside the bounds drops back to normal; the return says whether the state
    // changed.
    if (!Contains(x, y)) {
        state_ = kStateNormal;
        return old != kStateNormal;
    }
    const int sector = SectorAt(x, y);
    // Inside the bounds but in no triangle, such as a corner outside the arc, nothing changes or
    // is reported.
    if (sector < 0) {
        return false;
    }
    SetSelectedSector(sector);
    state_ = kStateOver;
    Notify(NotifyClicked);
    return true;
}

void CPowerManageButton::ReleaseImages() {
    for (SkinImage& image : images_) {
        image.Release();
    }
}

bool CPowerManageButton::LoadImages(const std::array<std::string_view, kSectors>& names) {
    bool all = true;
    for (size_t i = 0; i < images_.size(); ++i) {
        // Load runs first, so one failure does not stop later images from loading.
        all = images_[i].Load(names[i]) && all;
    }
    return all;
}

void CPowerManageButton::SetSelectedSector(int sector) {
    // Clamping keeps both indexes in range: -3 selects sector 0 (value 1), 12 selects sector 7
    // (value 20).
    sector_ = std::clamp(sector, 0, kSectors - 1);
    value_ = kValues[static_cast<size_t>(sector_)];
}

bool CPowerManageButton::SetSelectedValue(int value) {
    const auto it = std::find(kValues.begin(), kValues.end(), value);
    if (it == kValues.end()) {
        return false;
    }
    SetSelectedSector(static_cast<int>(it - kValues.begin()));
    return true;
}

int CPowerManageButton::SectorAt(int x, int y) const {
    for (size_t i = 0; i < regions_.size(); ++i) {
        if (regions_[i].Contains(Point{x, y})) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace zelkor9
