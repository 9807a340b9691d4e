/*
 * Runs a toggling check button. Mouse moves and presses go through CControlBase's common handlers,
 * and the release flips the checked value before the common release handling. Painting is passed
 * to ControlPainter. The Frame accessors pick the look frame for the state and the text, colour
 * and image of each frame.
 */
#include "ui/toolkit/CCheckButton.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

CCheckButton::CCheckButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                           std::u16string caption, unsigned textFormat, int visible, int shown,
                           int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      textFormat_(textFormat) {}

void CCheckButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CCheckButton::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CCheckButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CCheckButton::OnLButtonUp(unsigned, int x, int y) {
    // Only an enabled button released inside its bounds toggles, and the value changes before
    // CommonUp runs.
    if (disabled_ == 0 && Contains(x, y)) {
        checked_ = checked_ != 0 ? 0 : 1;
    }
    return CommonUp(x, y);
}

void CCheckButton::ReleaseImages() {
    normal_.Release();
    over_.Release();
    down_.Release();
}

bool CCheckButton::LoadImages(std::string_view normal, std::string_view over,
                              std::string_view down) {
    // All three images are attempted even if one fails; true only if all loaded.
    const bool a = normal_.Load(normal);
    const bool b = over_.Load(over);
    const bool c = down_.Load(down);
    return a && b && c;
}

void CCheckButton::SetTexts(std::u16string unchecked, std::u16string checked) {
    uncheckedText_ = std::move(unchecked);
    checkedText_ = std::move(checked);
    // An empty unchecked text leaves the caption as it is. The checked text is stored either way,
    // and while empty FrameText falls back to the caption.
    if (!uncheckedText_.empty()) {
        SetText(uncheckedText_);
    }
}

void CCheckButton::SetCheckedColourWhite() {
    checkedColour_ = {255, 255, 255};
}

int CCheckButton::Frame() const {
    // In the normal and over states a checked button shows the down frame; every other state shows
    // the down frame whether checked or not.
    switch (state_) {
    case kStateNormal:
        return checked_ != 0 ? kFrameDown : kFrameNormal;
    case kStateOver:
        return checked_ != 0 ? kFrameDown : kFrameOver;
    default:
        return kFrameDown;
    }
}

const std::u16string& CCheckButton::FrameText(int frame) const {
    if (frame == kFrameDown && !checkedText_.empty()) {
        return checkedText_;
    }
    return caption_;
}

Rgb CCheckButton::FrameColour(int frame) const {
    // Frames map to grey for normal, white for over, and the checked colour for down, which is
    // yellow unless SetCheckedColourWhite ran.
    return frame == kFrameNormal ? normalColour_
           : frame == kFrameOver ? overColour_
                                 : checkedColour_;
}

const SkinImage& CCheckButton::FrameImage(int frame) const {
    // Any frame other than normal and over selects the down image.
    return frame == kFrameNormal ? normal_ : frame == kFrameOver ? over_ : down_;
}

} // namespace zelkor9
