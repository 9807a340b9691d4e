/*
 * Runs a clickable colour swatch. Each mouse event goes straight to the CControlBase common
 * handlers, and painting goes to ControlPainter; the class keeps no click logic of its own.
 */
#include "ui/toolkit/CColorSelectButton.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

// The swatch rectangle is stored as given and is not scaled here.
CColorSelectButton::CColorSelectButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                                       const Rect& swatch, std::u16string caption, int visible,
                                       int shown, int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      swatch_(swatch) {}

void CColorSelectButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CColorSelectButton::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CColorSelectButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CColorSelectButton::OnLButtonUp(unsigned, int x, int y) {
    return CommonUp(x, y);
}

} // namespace zelkor9
