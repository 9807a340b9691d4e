/*
 * Runs a colour slot control. Draw recomputes the swatch from the current bounds before each
 * paint, so it follows bounds and scale changes. Single-click events use the common handlers,
 * while a double click inside an enabled slot sets the over state and sends NotifyDoubleClicked.
 */
#include "ui/toolkit/CColorSelectCheckButton.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

CColorSelectCheckButton::CColorSelectCheckButton(MessageTarget* parent, unsigned id,
                                                 const Rect& bounds, const Rect& swatch,
                                                 std::u16string caption, int visible, int shown,
                                                 int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      swatch_(swatch) {}

void CColorSelectCheckButton::Draw(Canvas& dc, const Rect&) {
    // The stored swatch is refreshed on every draw, so a swatch passed to the constructor only
    // lasts until the first paint.
    swatch_ = SwatchNow();
    ControlPainter::Paint(dc, *this);
}

bool CColorSelectCheckButton::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CColorSelectCheckButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CColorSelectCheckButton::OnLButtonUp(unsigned, int x, int y) {
    return CommonUp(x, y);
}

bool CColorSelectCheckButton::OnLButtonDblClk(unsigned, int x, int y) {
    // A disabled slot or a double click outside it sends nothing and needs no repaint.
    if (disabled_ != 0 || !Contains(x, y)) {
        return false;
    }
    // The notification is sent every time; the return value is true only when the look changes to
    // over.
    const bool changed = state_ != kStateOver;
    state_ = kStateOver;
    Notify(NotifyDoubleClicked);
    return changed;
}

void CColorSelectCheckButton::ReleaseImages() {
    normal_.Release();
    checkedImage_.Release();
}

bool CColorSelectCheckButton::LoadImages(std::string_view normal, std::string_view checked) {
    const bool a = normal_.Load(normal);
    // Both images are attempted even if the first fails.
    const bool b = checkedImage_.Load(checked);
    return a && b;
}

Rect CColorSelectCheckButton::SwatchNow() const {
    // Example: at scale 2 the inset is 6 pixels per side, so 30-pixel bounds give an 18-pixel
    // swatch.
    const int inset = Scaled(3);
    return bounds_.Inflate(-inset, -inset);
}

} // namespace zelkor9
