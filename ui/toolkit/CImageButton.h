#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A push button drawn from a normal and an over image with its caption. Its click carries
// the id as wParam. The profile list button (id 3502) also reports every move that leaves it
// under the pointer (NotifyHover), not only the first.
class CImageButton : public CControlBase {
public:
    static constexpr unsigned kHoverReportingId = 3502;

    CImageButton(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                 unsigned textFormat, int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view normal, std::string_view over);
    // Sets the left text margin; the right one becomes 0.
    void SetTextMargin(int left);

    const SkinImage& CurrentImage() const { return state_ == kStateNormal ? normal_ : over_; }
    Rgb TextColour() const;
    unsigned TextFormat() const { return textFormat_; }
    TextMargins Margins() const { return margins_; }

private:
    SkinImage normal_;
    SkinImage over_;
    unsigned textFormat_;
    TextMargins margins_;
};

} // namespace zelkor9
