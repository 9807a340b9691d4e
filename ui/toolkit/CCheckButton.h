#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A button that toggles `checked` on every click released inside it. Images "_nr", "_ov",
// "_dn"; the caption (or the checked text while checked) drawn over them.
class CCheckButton : public CControlBase {
public:
    // Look frames.
    static constexpr int kFrameNormal = 0;
    static constexpr int kFrameOver = 1;
    static constexpr int kFrameDown = 2;

    CCheckButton(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                 unsigned textFormat, int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view normal, std::string_view over, std::string_view down);
    // Stores the state without notifying.
    void SetCheck(int checked) { checked_ = checked; }
    int GetCheck() const { return checked_; }
    // Texts shown unchecked and checked; a non-empty unchecked text becomes the caption.
    void SetTexts(std::u16string unchecked, std::u16string checked);
    // Draws the checked text white instead of yellow.
    void SetCheckedColourWhite();
    void SetTextMargin(int left) { leftMargin_ = left; }

    // The frame for the current state: checked buttons show the down frame.
    int Frame() const;
    // The text that frame shows.
    const std::u16string& FrameText(int frame) const;
    Rgb FrameColour(int frame) const;
    const SkinImage& FrameImage(int frame) const;
    unsigned TextFormat() const { return textFormat_; }
    int TextMargin() const { return leftMargin_; }

private:
    SkinImage normal_;
    SkinImage over_;
    SkinImage down_;
    int checked_ = 0;
    std::u16string uncheckedText_;
    std::u16string checkedText_;
    Rgb normalColour_{180, 180, 180};
    Rgb overColour_{255, 255, 255};
    Rgb checkedColour_{255, 255, 0};
    int leftMargin_ = 0;
    unsigned textFormat_;
};

} // namespace zelkor9
