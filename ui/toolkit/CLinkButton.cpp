/*
 * Implements the text link: ControlPainter draws it, presses and releases use the shared
 * CommonDown and CommonUp, and moves keep entered_ in step with the pointer so that each crossing
 * of the bounds notifies once.
 */
#include "ui/toolkit/CLinkButton.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

CLinkButton::CLinkButton(MessageTarget* parent, unsigned, const Rect& bounds,
                         std::u16string caption, unsigned textFormat, int visible, int shown,
                         int disabled)
    : CControlBase(parent, kId, bounds, std::move(caption), visible, shown, disabled, 1),
      textFormat_(textFormat) {}

void CLinkButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CLinkButton::OnMouseMove(unsigned, int x, int y) {
    // A disabled or pressed link ignores moves: its state and entered_ stay as they are, and no
    // enter or leave is reported.
    if (disabled_ != 0 || state_ == kStatePressed) {
        return false;
    }
    const bool changed = CommonMove(x, y);
    const bool inside = Contains(x, y);
    // Comparing with entered_ lets further moves on the same side send nothing.
    if (inside && !entered_) {
        entered_ = true;
        Notify(NotifyHoverEnter);
    } else if (!inside && entered_) {
        entered_ = false;
        Notify(NotifyHoverLeave);
    }
    return changed;
}

bool CLinkButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CLinkButton::OnLButtonUp(unsigned, int x, int y) {
    return CommonUp(x, y);
}

Rgb CLinkButton::TextColour() const {
    return state_ == kStateNormal ? Rgb{180, 180, 180}
           : state_ == kStateOver ? Rgb{255, 255, 255}
                                  : Rgb{255, 255, 0};
}

} // namespace zelkor9
