/*
 * Runs a button that opens a popup menu. Hover and click events go to the parent as the shared
 * group message carrying the button id and an event code, while pressing uses the common down
 * handler. SetOpen from the dialog blocks the leave report while the popup shows. ShownText swaps
 * in "Disable" when the disabled look is on.
 */
#include "ui/toolkit/CComboButton.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

CComboButton::CComboButton(MessageTarget* parent, unsigned groupMessage, unsigned id,
                           const Rect& bounds, std::u16string caption, unsigned textFormat,
                           int visible, int shown, int disabled, std::u16string displayText)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1),
      groupMessage_(groupMessage), textFormat_(textFormat), displayText_(std::move(displayText)) {}

void CComboButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CComboButton::OnMouseMove(unsigned, int x, int y) {
    // While pressed, moves are ignored so the pressed look stays until the release; a disabled
    // button ignores them too.
    if (disabled_ != 0 || state_ == kStatePressed) {
        return false;
    }
    const int old = state_;
    if (Contains(x, y)) {
        state_ = kStateOver;
        if (!entered_) {
            // Moves one to four each count up and report; the fifth sets entered and reports last,
            // so five enter reports in all.
            if (hoverCount_ >= kEnterReports - 1) {
                entered_ = true;
            } else {
                ++hoverCount_;
            }
            left_ = false;
            Send(groupMessage_, id_, NotifyHoverEnter);
        }
    } else {
        state_ = kStateNormal;
        // Leaving while the popup is open reports nothing and keeps the counters, so no new enter
        // reports start until a real leave.
        if (!left_ && !open_) {
            entered_ = false;
            hoverCount_ = 0;
            left_ = true;
            Send(groupMessage_, id_, NotifyHoverLeave);
        }
    }
    // True only when the look changed, so the caller repaints only then.
    return state_ != old;
}

bool CComboButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CComboButton::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ != 0) {
        return false;
    }
    const int old = state_;
    // Every release inside sends the click as a group message, even without a matching press; the
    // return says whether the look changed.
    if (Contains(x, y)) {
        state_ = kStateOver;
        Send(groupMessage_, id_, NotifyClicked);
        return old != kStateOver;
    }
    state_ = kStateNormal;
    return old != kStateNormal;
}

void CComboButton::ReleaseImages() {
    normal_.Release();
    over_.Release();
}

bool CComboButton::LoadImages(std::string_view normal, std::string_view over) {
    const bool a = normal_.Load(normal);
    const bool b = over_.Load(over);
    return a && b;
}

void CComboButton::SetDisplayText(std::u16string text) {
    displayText_ = std::move(text);
    // The bounds are invalidated so the new text is repainted.
    InvalidateBounds();
}

const std::u16string& CComboButton::ShownText() const {
    // With the disabled look on, the stored display text is kept but not shown.
    return disabledLook_ ? disabledText_ : displayText_;
}

} // namespace zelkor9
