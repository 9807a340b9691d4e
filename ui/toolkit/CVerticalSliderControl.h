#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A vertical bar of N steps filled from the bottom (the DPI level sliders). Pressing sets the
// value from the point and starts a drag that follows the pointer inside the bounds.
class CVerticalSliderControl : public CControlBase {
public:
    CVerticalSliderControl(MessageTarget* parent, unsigned id, const Rect& bounds, int steps,
                           int topMargin, int bottomMargin, std::u16string caption, int visible = 1,
                           int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view background, std::string_view fill);
    void SetValue(int value) { value_ = value; }
    int GetValue() const { return value_; }
    int Steps() const { return steps_; }
    bool IsDragging() const { return dragging_; }

    // The value for client y: y clamped to the bounds, then
    // (bottom - y - (y != bottom)) * N / (bottom - top).
    int ValueFromPoint(int y) const;

    struct FillRows {
        Rect dest;   // where the fill image's rows go
        Rect source; // which rows of the fill image
    };
    // The part of the fill image drawn for the current value (empty without the image).
    FillRows Fill() const;
    const SkinImage& Background() const { return background_; }
    const SkinImage& FillImage() const { return fill_; }

private:
    SkinImage background_;
    SkinImage fill_;
    int steps_;
    int value_ = 0;
    bool dragging_ = false;
};

} // namespace zelkor9
