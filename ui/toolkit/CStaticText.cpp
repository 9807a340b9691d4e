/*
 * Implements a label that paints through ControlPainter and is always disabled, whatever its last
 * constructor argument.
 */
#include "ui/toolkit/CStaticText.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

CStaticText::CStaticText(MessageTarget* parent, unsigned id, const Rect& bounds, Rgb textColour,
                         unsigned textFormat, std::u16string caption, int visible, int shown, int)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, 1, 1),
      colour_(textColour), textFormat_(textFormat) {}

void CStaticText::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

void CStaticText::SetDisplayText(std::u16string_view text) {
    // Equal text returns early, so setting the same string again causes no repaint.
    if (text == displayText_) {
        return;
    }
    displayText_.assign(text);
    InvalidateBounds();
}

} // namespace zelkor9
