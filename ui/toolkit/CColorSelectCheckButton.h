#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A colour slot: a frame image (normal or checked) with the colour filled inside it, inset
// by 3 design pixels. A double click reports NotifyDoubleClicked. The owner sets `checked`.
class CColorSelectCheckButton : public CControlBase {
public:
    CColorSelectCheckButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                            const Rect& swatch, std::u16string caption, int visible = 1,
                            int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnLButtonDblClk(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view normal, std::string_view checked);
    void SetCheck(int checked) { checked_ = checked; }
    int GetCheck() const { return checked_; }
    void SetColor(Rgb colour) { colour_ = colour; }
    Rgb GetColor() const { return colour_; }

    const SkinImage& CurrentImage() const { return checked_ == 1 ? checkedImage_ : normal_; }
    // The colour area for the current bounds and scale.
    Rect SwatchNow() const;

private:
    SkinImage normal_;
    SkinImage checkedImage_;
    Rgb colour_{0, 255, 0};
    int checked_ = 0;
    Rect swatch_;
};

} // namespace zelkor9
