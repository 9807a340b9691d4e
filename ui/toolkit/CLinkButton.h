#pragma once

#include "ui/toolkit/CControlBase.h"

namespace zelkor9 {

// A text-only link (the maker's web site). Its id is always 3503. Entering its bounds reports
// NotifyHoverEnter once and leaving them NotifyHoverLeave once.
class CLinkButton : public CControlBase {
public:
    static constexpr unsigned kId = 3503;

    // `id` is ignored: the link always has kId.
    CLinkButton(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                unsigned textFormat, int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;

    bool Entered() const { return entered_; }
    Rgb TextColour() const;
    unsigned TextFormat() const { return textFormat_; }

private:
    unsigned textFormat_;
    bool entered_ = false;
};

} // namespace zelkor9
