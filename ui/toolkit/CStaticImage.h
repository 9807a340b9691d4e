/*
 * Declares a control holding one picture, which ControlPainter draws over the control's bounds.
 */
#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A picture stretched over its bounds; never takes input.
class CStaticImage : public CControlBase {
public:
    // The disabled default of 1 is ignored, since the constructor always disables the control.
    CStaticImage(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                 int visible = 1, int shown = 1, int disabled = 1);

    void Draw(Canvas& dc, const Rect& update) override;
    void ReleaseImages() override;

    bool LoadImage(std::string_view name);
    // Gives the painter read access to the stored image.
    const SkinImage& Picture() const { return image_; }

private:
    SkinImage image_;
};

} // namespace zelkor9
