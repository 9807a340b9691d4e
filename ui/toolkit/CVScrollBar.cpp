/*
 * Implements the vertical scroll bar. Layout splits the bounds into up arrow, track and down arrow
 * using the scaled arrow height. SetScrollState places the thumb in the track from position, page
 * and range. Mouse moves record which part is under the pointer; during a thumb drag they slide a
 * separate drag_ rectangle and turn its top back into a position. A press reports the part it hit,
 * and the release ends the drag and lays the thumb out again from the last position.
 */
#include "ui/toolkit/CVScrollBar.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>
#include <cmath>

namespace zelkor9 {

CVScrollBar::CVScrollBar(MessageTarget* parent, unsigned id, const Rect& bounds,
                         std::u16string caption, int visible, int shown, int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1) {
    // arrowHeight_ is still 0 here, so the track fills the whole bounds until arrow images are
    // loaded.
    Layout();
}

void CVScrollBar::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CVScrollBar::LoadArrowImages(std::string_view up, std::string_view down) {
    const bool a = upImage_.Load(up);
    const bool b = downImage_.Load(down);
    // The taller image sets the height of both arrows, so the two ends stay the same size.
    arrowHeight_ = std::max(upImage_.Height(), downImage_.Height());
    Layout();
    return a && b;
}

void CVScrollBar::Layout() {
    // The arrows are hit where they are drawn: their scaled height at each end.
    const int h = Scaled(arrowHeight_);
    up_ = {bounds_.left, bounds_.top, bounds_.right, bounds_.top + h};
    down_ = {bounds_.left, bounds_.bottom - h, bounds_.right, bounds_.bottom};
    track_ = {bounds_.left, bounds_.top + h, bounds_.right, bounds_.bottom - h};
    thumb_ = {bounds_.left, track_.top, bounds_.right, track_.bottom};
    // Re-applies the stored position, page and range, so the thumb follows the new track.
    SetScrollState(position_, page_, range_);
}

void CVScrollBar::SetScrollState(int position, int page, int range) {
    // A range of 0 or less leaves the stored position, page and range unchanged and lets the thumb
    // fill the track.
    if (range <= 0) {
        thumb_ = {bounds_.left, track_.top, bounds_.right, track_.bottom};
    } else {
        position_ = position;
        page_ = page;
        range_ = range;
        const int span = Span();
        const double r = range;
        // Example: track top 20, span 100, range 200, page 50, position 40. Then top = 20 + 20 =
        // 40, length = 25, and bottom = 64, capped at the track bottom.
        const int top = track_.top + static_cast<int>(position / r * span + 0.5);
        const int length = std::min(span, static_cast<int>(page / r * span + 0.5));
        thumb_ = {bounds_.left, top, bounds_.right, std::min(track_.bottom, top + length - 1)};
    }
    InvalidateBounds();
}

bool CVScrollBar::OnMouseMove(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    const int oldState = state_;
    const bool oldUp = overUp_;
    const bool oldDown = overDown_;
    const bool oldThumb = overThumb_;
    // While the button is held, state and hover flags stay frozen, so a drag keeps its pressed
    // state outside the bounds.
    if (state_ != kStatePressed) {
        if (Contains(x, y)) {
            state_ = kStateOver;
            overUp_ = up_.Contains(Point{x, y});
            overDown_ = down_.Contains(Point{x, y});
            overThumb_ = thumb_.Contains(Point{x, y});
        } else {
            state_ = kStateNormal;
            overUp_ = overDown_ = overThumb_ = false;
        }
        if (state_ == kStateNormal) {
            dragging_ = false;
        }
    }
    const bool changed =
        state_ != oldState || overUp_ != oldUp || overDown_ != oldDown || overThumb_ != oldThumb;
    if (!dragging_) {
        return changed;
    }
    const Rect before = drag_;
    // anchor is the point where the pointer grabbed the thumb, at a fixed offset from drag_'s top.
    const int anchor = drag_.top + grabOffset_;
    if (y > anchor) {
        // The move applies only while the thumb has not reached the end it moves toward, and any
        // overshoot is pulled back so drag_ stays inside the track.
        if (drag_.bottom < track_.bottom) {
            drag_ = drag_.Offset(0, y - anchor);
        }
        if (drag_.bottom > track_.bottom) {
            drag_ = drag_.Offset(0, track_.bottom - drag_.bottom);
        }
    } else if (y < anchor) {
        if (drag_.top > track_.top) {
            drag_ = drag_.Offset(0, y - anchor);
        }
        if (drag_.top < track_.top) {
            drag_ = drag_.Offset(0, track_.top - drag_.top);
        }
    }
    if (drag_ == before) {
        return changed;
    }
    InvalidateBounds();
    // The drag offset is scaled by range over span and truncated. Example: top 50 pixels into a
    // span of 100 with range 200 gives position 100.
    const int position = static_cast<int>(static_cast<double>(drag_.top - track_.top) * range_ /
                                          static_cast<double>(Span()));
    // NotifyDragging goes out only when the whole-number position changes, not on every pixel
    // moved.
    if (position != position_) {
        position_ = position;
        Notify(NotifyDragging);
    }
    return changed;
}

bool CVScrollBar::OnLButtonDown(unsigned, int x, int y) {
    if (disabled_ != 0 || !Contains(x, y)) {
        return false;
    }
    const bool changed = state_ != kStatePressed;
    state_ = kStatePressed;
    const Point p{x, y};
    if (thumb_.Contains(p)) {
        dragging_ = true;
        grabOffset_ = y - thumb_.top;
        drag_ = thumb_;
    }
    // By default a press is page up above the thumb and page down otherwise; the arrows and then
    // the thumb override that.
    uintptr_t part = y < thumb_.top ? kPartPageUp : kPartPageDown;
    if (up_.Contains(p)) {
        part = kPartUpArrow;
    } else if (down_.Contains(p)) {
        part = kPartDownArrow;
    } else if (thumb_.Contains(p)) {
        part = kPartThumb;
    }
    Notify(NotifyPressed, part);
    return changed;
}

bool CVScrollBar::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    const int old = state_;
    const bool wasDragging = dragging_;
    dragging_ = false;
    bool notify = true;
    if (Contains(x, y)) {
        state_ = kStateOver;
    } else {
        state_ = kStateNormal;
        // A release outside after a drag still notifies, so the owner gets the final position. A
        // release outside without a drag sends nothing.
        if (wasDragging) {
            overThumb_ = false;
        } else {
            notify = false;
        }
    }
    // A dragged thumb snaps to the position it stands for.
    SetScrollState(position_, page_, range_);
    // Ending a drag counts as a change even when state_ is the same, so the thumb's snapped place
    // gets repainted.
    const bool changed = state_ != old || wasDragging;
    if (notify) {
        Notify(NotifyClicked);
    }
    return changed;
}

void CVScrollBar::ReleaseImages() {
    upImage_.Release();
    downImage_.Release();
}

} // namespace zelkor9
