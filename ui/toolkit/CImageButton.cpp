/*
 * Implements the image push button: ControlPainter draws it, and presses, releases and moves go to
 * the shared CommonDown, CommonUp and CommonMove of CControlBase. Only the hover-reporting id adds
 * behaviour, sending NotifyHover after moves; the images, text format and margins are only kept
 * here for the painter to read.
 */
#include "ui/toolkit/CImageButton.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

CImageButton::CImageButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                           std::u16string caption, unsigned textFormat, int visible, int shown,
                           int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      textFormat_(textFormat) {}

void CImageButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CImageButton::OnMouseMove(unsigned, int x, int y) {
    const bool changed = CommonMove(x, y);
    // Tested after CommonMove, so the state is the one this move produced; a disabled button or
    // any other id never notifies.
    if (id_ == kHoverReportingId && disabled_ == 0 && state_ == kStateOver) {
        Notify(NotifyHover);
    }
    return changed;
}

bool CImageButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CImageButton::OnLButtonUp(unsigned, int x, int y) {
    return CommonUp(x, y, id_);
}

void CImageButton::ReleaseImages() {
    normal_.Release();
    over_.Release();
}

bool CImageButton::LoadImages(std::string_view normal, std::string_view over) {
    // Both loads run before the results are combined, so a failed normal image still lets the over
    // image load.
    const bool a = normal_.Load(normal);
    const bool b = over_.Load(over);
    return a && b;
}

void CImageButton::SetTextMargin(int left) {
    margins_ = {left, 0};
}

Rgb CImageButton::TextColour() const {
    return state_ == kStateNormal ? Rgb{180, 180, 180}
           : state_ == kStateOver ? Rgb{255, 255, 255}
                                  : Rgb{255, 255, 0};
}

} // namespace zelkor9
