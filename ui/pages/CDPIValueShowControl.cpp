/*
 * Draws a DPI level's value bar: the background image over the whole bounds, then the bottom part
 * of the fill image over a share of the bounds from the bottom, set by the X index against the
 * step count. Pointer input only goes through the common control handlers.
 */
#include "ui/pages/CDPIValueShowControl.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>

namespace zelkor9 {

CDPIValueShowControl::CDPIValueShowControl(MessageTarget* parent, unsigned id, const Rect& bounds,
                                           int steps, int visible, int shown, int disabled)
    : CControlBase(parent, id, bounds, u"", visible, shown, disabled, 1), steps_(steps) {}

bool CDPIValueShowControl::LoadImages(std::string_view background, std::string_view fill) {
    const bool a = background_.Load(background);
    const bool b = fill_.Load(fill);
    return a && b;
}

void CDPIValueShowControl::ReleaseImages() {
    background_.Release();
    fill_.Release();
}

int CDPIValueShowControl::FillHeight() const {
    if (steps_ <= 0) {
        return 0;
    }
    // Indices come from profile files and may lie beyond the sensor's table.
    const long long height = bounds_.bottom - bounds_.top;
    // Height 100, 10 steps, X index 4: 100 x 5 / 10 = 50 rows; a negative index counts as 0 and
    // the result is capped at the height.
    const long long filled = height * (static_cast<long long>(std::max(x_, 0)) + 1) / steps_;
    return static_cast<int>(std::clamp(filled, 0LL, height));
}

bool CDPIValueShowControl::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CDPIValueShowControl::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CDPIValueShowControl::OnLButtonUp(unsigned, int x, int y) {
    return CommonUp(x, y);
}

void CDPIValueShowControl::Draw(Canvas& dc, const Rect&) {
    background_.Draw(dc, bounds_);
    const int filled = FillHeight();
    if (fill_.IsNull() || filled <= 0) {
        return;
    }
    const int height = bounds_.bottom - bounds_.top;
    // The same share of the fill image's rows, counted from its bottom.
    const int sourceRows = std::clamp(fill_.Height() * filled / height, 1, fill_.Height());
    fill_.Draw(dc, {bounds_.left, bounds_.bottom - filled, bounds_.right, bounds_.bottom},
               {0, fill_.Height() - sourceRows, fill_.Width(), fill_.Height()});
}

} // namespace zelkor9
