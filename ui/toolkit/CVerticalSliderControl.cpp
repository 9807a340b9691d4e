/*
 * Implements the vertical level slider. ValueFromPoint maps a client y to a step counted up from
 * the bottom. A press sets the value and starts a drag, and moves during the drag keep updating
 * the value and notify with it. Fill works out which bottom rows of the fill image to draw for the
 * current value, scaled by ScreenScale.
 */
#include "ui/toolkit/CVerticalSliderControl.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>

namespace zelkor9 {

CVerticalSliderControl::CVerticalSliderControl(MessageTarget* parent, unsigned id,
                                               const Rect& bounds, int steps, int, int,
                                               std::u16string caption, int visible, int shown,
                                               int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      steps_(steps) {}

void CVerticalSliderControl::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

int CVerticalSliderControl::ValueFromPoint(int y) const {
    const int height = bounds_.bottom - bounds_.top;
    if (height <= 0) {
        return 0;
    }
    const int clamped = std::max(bounds_.top, std::min(y, bounds_.bottom));
    // Subtracting one except at the very bottom keeps the top edge from giving N. Example with top
    // 0, bottom 100, N 10: y 0 gives 99 * 10 / 100 = 9, y 95 gives 0 and y 100 gives 0.
    const int edge = clamped != bounds_.bottom ? 1 : 0;
    return (bounds_.bottom - clamped - edge) * steps_ / height;
}

bool CVerticalSliderControl::OnLButtonDown(unsigned, int x, int y) {
    if (disabled_ != 0 || !Contains(x, y)) {
        return false;
    }
    const bool changed = state_ != kStatePressed;
    state_ = kStatePressed;
    // A drag starts on any press inside the bounds, not just on a handle.
    dragging_ = true;
    value_ = ValueFromPoint(y);
    Notify(NotifyPressed);
    return changed;
}

bool CVerticalSliderControl::OnMouseMove(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    const bool changed = CommonMove(x, y);
    // A normal state after CommonMove ends the drag.
    if (state_ == kStateNormal) {
        dragging_ = false;
    }
    if (dragging_ && (state_ == kStateOver || state_ == kStatePressed)) {
        value_ = ValueFromPoint(y);
        InvalidateBounds();
        Notify(NotifyDragging, static_cast<uintptr_t>(value_));
    }
    return changed;
}

bool CVerticalSliderControl::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    dragging_ = false;
    const int old = state_;
    if (Contains(x, y)) {
        state_ = kStateOver;
        Notify(NotifyClicked);
        // A release inside always notifies, but reports a change only if the state was not already
        // over.
        return old != kStateOver;
    }
    state_ = kStateNormal;
    return old != kStateNormal;
}

void CVerticalSliderControl::ReleaseImages() {
    background_.Release();
    fill_.Release();
}

bool CVerticalSliderControl::LoadImages(std::string_view background, std::string_view fill) {
    const bool a = background_.Load(background);
    const bool b = fill_.Load(fill);
    return a && b;
}

CVerticalSliderControl::FillRows CVerticalSliderControl::Fill() const {
    if (fill_.IsNull() || steps_ <= 0) {
        return {};
    }
    const float s = ScreenScale;
    const int height = bounds_.bottom - bounds_.top;
    // The value is clamped for drawing only; value_ keeps whatever SetValue stored.
    const int value = std::clamp(value_, 0, steps_ - 1);
    // Example: height 100, N 10, value 3 give a fill height of 100 * 4 / 10 = 40, so value 0
    // already fills one step.
    const int fillHeight = height * (value + 1) / steps_;
    int fillTop = bounds_.bottom - fillHeight;
    // Above a scale of 1, an odd fill height is made even by moving its top up one row.
    if (s > 1.0f && (bounds_.bottom - fillTop) % 2 != 0) {
        --fillTop;
    }
    // sourceTop counts back from the image's bottom by the fill height in design pixels, clamped
    // into the image. Example: image height 60, fill 40 screen pixels, scale 2 give 60 - 20 = 40.
    const int sourceTop = std::clamp(
        fill_.Height() - static_cast<int>(static_cast<float>(bounds_.bottom - fillTop) / s), 0,
        fill_.Height());
    const Rect source{0, sourceTop, fill_.Width(), fill_.Height()};
    const Rect dest = Rect::FromXywh(bounds_.left, fillTop, Scaled(fill_.Width()),
                                     Scaled(fill_.Height() - sourceTop));
    return {dest, source};
}

} // namespace zelkor9
