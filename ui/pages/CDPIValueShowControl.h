#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// The value bar of one DPI level (ids 3300 to 3307): the background image whole, the fill
// image's rows from the bottom up to (X index + 1) / N of the height. A click opens the DPI
// value dialog, which stores the chosen indices back here.
class CDPIValueShowControl : public CControlBase {
public:
    CDPIValueShowControl(MessageTarget* parent, unsigned id, const Rect& bounds, int steps,
                         int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view background, std::string_view fill);
    void SetSteps(int steps) { steps_ = steps; }
    int Steps() const { return steps_; }
    void SetXIndex(int index) { x_ = index; }
    int XIndex() const { return x_; }
    void SetYIndex(int index) { y_ = index; }
    int YIndex() const { return y_; }

    // Pixel rows of the bounds that are filled: (bottom - top) x (X index + 1) / N, within
    // the bounds; 0 without steps.
    int FillHeight() const;

private:
    SkinImage background_;
    SkinImage fill_;
    int steps_;
    int x_ = 0;
    int y_ = 0;
};

} // namespace zelkor9
