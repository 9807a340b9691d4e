#pragma once

#include "ui/toolkit/CControlBase.h"

namespace zelkor9 {

// A text label of several lines allowed, vertically centred, in its own colour; never takes
// input. It draws its display text, which the owning dialog sets, not the caption.
class CStaticText : public CControlBase {
public:
    CStaticText(MessageTarget* parent, unsigned id, const Rect& bounds, Rgb textColour,
                unsigned textFormat, std::u16string caption, int visible = 1, int shown = 1,
                int disabled = 1);

    void Draw(Canvas& dc, const Rect& update) override;

    // Stores the text shown and has it repainted when it changed.
    void SetDisplayText(std::u16string_view text);
    const std::u16string& DisplayText() const { return displayText_; }
    void SetTextColour(Rgb colour) { colour_ = colour; }
    Rgb TextColour() const { return colour_; }
    unsigned TextFormat() const { return textFormat_; }

private:
    Rgb colour_;
    unsigned textFormat_;
    std::u16string displayText_;
};

} // namespace zelkor9
