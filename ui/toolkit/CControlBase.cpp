/*
 * Holds the shared part of a skinned control: its bounds and caption, font replacement, reports to
 * the parent dialog, and the three-state mouse machine (normal, over, pressed) that derived
 * controls call from their own mouse handlers. A report goes out through Send with the control id
 * as the message number and the event code as lParam, and it is dropped when there is no parent.
 */
#include "ui/toolkit/CControlBase.h"

#include "ui/toolkit/UiState.h"

namespace zelkor9 {

CControlBase::CControlBase(MessageTarget* parent, unsigned id, const Rect& bounds,
                           std::u16string caption, int visible, int shown, int disabled,
                           int interactive)
    : parent_(parent), id_(id), bounds_(bounds), visible_(visible), shown_(shown),
      disabled_(disabled), interactive_(interactive), caption_(std::move(caption)),
      font_(MakeControlFont()) {}

CControlBase::~CControlBase() = default;

void CControlBase::SetBounds(int left, int top, int right, int bottom) {
    bounds_ = {left, top, right, bottom};
}

void CControlBase::SetText(std::u16string_view text) {
    // An equal text returns early, so no repaint is requested for it.
    if (text == caption_) {
        return;
    }
    caption_.assign(text);
    InvalidateBounds();
}

// The default handlers ignore input and report no change of look, which keeps the dialog from
// repainting.
bool CControlBase::OnMouseMove(unsigned, int, int) {
    return false;
}
bool CControlBase::OnLButtonDown(unsigned, int, int) {
    return false;
}
bool CControlBase::OnLButtonUp(unsigned, int, int) {
    return false;
}
bool CControlBase::OnRButtonUp(unsigned, int, int) {
    return false;
}
bool CControlBase::OnLButtonDblClk(unsigned, int, int) {
    return false;
}

void CControlBase::SetFont(int height, std::u16string_view face) {
    font_ = Font::Create(face, height, weight::kDontCare, ControlFontCharset);
}

void CControlBase::Notify(int code, uintptr_t wParam) {
    Send(id_, wParam, code);
}

void CControlBase::Send(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (parent_ != nullptr) {
        parent_->SendMessage({message, wParam, lParam, nullptr});
    }
}

void CControlBase::InvalidateBounds() {
    if (parent_ != nullptr) {
        parent_->InvalidateRect(bounds_);
    }
}

bool CControlBase::CommonMove(int x, int y) {
    // A pressed control keeps its look while the pointer moves, until CommonUp releases it.
    if (disabled_ != 0 || state_ == kStatePressed) {
        return false;
    }
    const int old = state_;
    state_ = Contains(x, y) ? kStateOver : kStateNormal;
    return state_ != old;
}

bool CControlBase::CommonDown(int x, int y) {
    if (disabled_ != 0 || !Contains(x, y)) {
        return false;
    }
    // The result is taken before Notify, and nothing of the control is read after the
    // notification.
    const bool changed = state_ != kStatePressed;
    state_ = kStatePressed;
    Notify(NotifyPressed);
    return changed;
}

bool CControlBase::CommonUp(int x, int y, uintptr_t wParam) {
    if (disabled_ != 0) {
        return false;
    }
    const int old = state_;
    // Released inside, the state becomes over and clicked is sent, so coming from pressed this
    // returns true. Released outside, the state becomes normal and nothing is notified.
    if (Contains(x, y)) {
        state_ = kStateOver;
        Notify(NotifyClicked, wParam);
        return old != kStateOver;
    }
    state_ = kStateNormal;
    return old != kStateNormal;
}

} // namespace zelkor9
