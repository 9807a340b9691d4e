/*
 * Declares a clickable colour swatch whose colour and swatch rectangle are set by its owner.
 */
#pragma once

#include "ui/toolkit/CControlBase.h"

namespace zelkor9 {

// A plain colour swatch that can be clicked (the DPI level colours).
class CColorSelectButton : public CControlBase {
public:
    CColorSelectButton(MessageTarget* parent, unsigned id, const Rect& bounds, const Rect& swatch,
                       std::u16string caption, int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;

    void SetColor(Rgb colour) { colour_ = colour; }
    Rgb GetColor() const { return colour_; }
    void SetSwatch(const Rect& swatch) { swatch_ = swatch; }
    const Rect& Swatch() const { return swatch_; }

private:
    // The swatch is kept apart from the control's bounds and changes only through the constructor
    // and SetSwatch.
    Rect swatch_;
    // The swatch stays green until SetColor is called.
    Rgb colour_{0, 255, 0};
};

} // namespace zelkor9
