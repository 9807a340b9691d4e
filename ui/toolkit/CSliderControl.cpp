/*
 * Implements the horizontal snapping slider. The constructor builds the stop table once, and every
 * input path maps a client x to a stop index through Snap, which compares x with the midpoints
 * between neighbouring stops. PlaceThumb turns the current index into the thumb's hit rectangle.
 * ThumbDrawRect gives the drawn position, which follows dragX_ during a drag instead of the
 * snapped stop. A press on the thumb starts a drag, OnMouseMove and DragTo then update dragX_ and
 * the index, and OnLButtonUp ends the drag and snaps.
 */
#include "ui/toolkit/CSliderControl.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>

namespace zelkor9 {

CSliderControl::CSliderControl(MessageTarget* parent, unsigned id, const Rect& bounds, int steps,
                               int leftThumbWidth, int rightThumbWidth, std::u16string caption,
                               int visible, int shown, int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      steps_(steps), a_(leftThumbWidth), b_(rightThumbWidth) {
    // With steps below 1 the table stays empty, and StopAt falls back to left + a.
    if (steps_ >= 1) {
        const int w = bounds.right - bounds.left - a_ - b_;
        stops_.resize(static_cast<size_t>(steps_));
        for (int i = 1; i < steps_ - 1; ++i) {
            // Example: left 0, right 110, a 5, b 5, steps 5 give W 100 and stops 5, 30, 55, 80,
            // 105. Integer division truncates, so inner stops may sit up to a pixel left of the
            // exact spot.
            stops_[static_cast<size_t>(i)] = bounds.left + a_ + i * w / (steps_ - 1);
        }
        // The ends are written after the loop. With one step both writes hit the same slot and
        // right - b, written last, wins.
        stops_.front() = bounds.left + a_;
        stops_.back() = bounds.right - b_;
    }
    PlaceThumb();
}

void CSliderControl::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

int CSliderControl::Snap(int x) const {
    if (steps_ < 1) {
        return 0;
    }
    for (int i = 0; i < steps_ - 1; ++i) {
        // Example with stops 5, 30, 55: the first midpoint is (5 + 30) / 2 = 17, so x 16 gives
        // index 0 and x 17 gives index 1.
        if (x < (StopAt(i) + StopAt(i + 1)) / 2) {
            return i;
        }
    }
    return steps_ - 1;
}

int CSliderControl::StopAt(int index) const {
    if (stops_.empty()) {
        return bounds_.left + a_;
    }
    // Out-of-range indexes are clamped, so any current_ still maps to an end stop.
    return stops_[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(stops_.size()) - 1))];
}

void CSliderControl::PlaceThumb() {
    const int stop = StopAt(current_);
    // The thumb spans a_ pixels left and b_ pixels right of its stop, over the full height of the
    // bounds.
    thumb_ = {stop - a_, bounds_.top, stop + b_, bounds_.bottom};
}

void CSliderControl::SetIndex(int index) {
    current_ = std::clamp(index, 0, std::max(steps_ - 1, 0));
    PlaceThumb();
}

bool CSliderControl::OnLButtonDown(unsigned, int x, int y) {
    if (disabled_ != 0 || !Contains(x, y)) {
        return false;
    }
    // A repaint is asked for only when the state changes, but every press inside notifies.
    const bool changed = state_ != kStatePressed;
    state_ = kStatePressed;
    if (thumb_.Contains(Point{x, y})) {
        dragging_ = true;
        // dragX_ holds the thumb image's left edge, the pointer x less a_, not the pointer itself.
        dragX_ = x - a_;
    }
    Notify(NotifyPressed);
    return changed;
}

bool CSliderControl::OnMouseMove(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    const bool changed = CommonMove(x, y);
    // A normal state after CommonMove cancels any drag.
    if (state_ == kStateNormal) {
        dragging_ = false;
    }
    if (dragging_ && (state_ == kStateOver || state_ == kStatePressed)) {
        // The pointer is clamped to the bounds before snapping. thumb_ keeps its place here; the
        // drawn thumb follows dragX_ through ThumbDrawRect.
        const int clamped = std::max(bounds_.left, std::min(x, bounds_.right));
        dragX_ = clamped - a_;
        current_ = Snap(clamped);
        InvalidateBounds();
        Notify(NotifyDragging, static_cast<uintptr_t>(current_));
    }
    return changed;
}

bool CSliderControl::DragTo(int x) {
    if (!dragging_) {
        return false;
    }
    // A drag under way in any other state is still reported as going on, without moving.
    if (state_ != kStateOver && state_ != kStatePressed) {
        return true;
    }
    const int clamped = std::max(bounds_.left, std::min(x, bounds_.right));
    dragX_ = clamped - a_;
    current_ = Snap(clamped);
    // Unlike OnMouseMove, DragTo also moves the hit rectangle to the snapped stop.
    PlaceThumb();
    InvalidateBounds();
    Notify(NotifyDragging, static_cast<uintptr_t>(current_));
    return true;
}

bool CSliderControl::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    dragging_ = false;
    const int old = state_;
    // A release inside snaps to the stop under x whether or not a drag was under way. Outside, the
    // index keeps whatever the drag last set.
    if (Contains(x, y)) {
        state_ = kStateOver;
        current_ = Snap(x);
        PlaceThumb();
        Notify(NotifyClicked);
        return true;
    }
    state_ = kStateNormal;
    return old != kStateNormal;
}

void CSliderControl::ReleaseImages() {
    thumbImage_.Release();
}

bool CSliderControl::LoadThumbImage(std::string_view name) {
    return thumbImage_.Load(name);
}

Rect CSliderControl::ThumbDrawRect() const {
    const int width = Scaled(thumbImage_.Width());
    const int height = Scaled(thumbImage_.Height());
    int x = StopAt(current_) - a_;
    if (dragging_) {
        // While dragging, the image's left edge follows dragX_, kept inside the bounds so the
        // scaled image never crosses the right edge.
        x = std::max(bounds_.left, std::min(dragX_, bounds_.right - width));
    }
    return Rect::FromXywh(x, bounds_.top, width, height);
}

} // namespace zelkor9
