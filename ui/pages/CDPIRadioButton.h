#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

#include <cstdint>

namespace zelkor9 {

// Levels drawn highlighted, bit k for level k: a click on a level button highlights every
// level up to it. Process-wide, UI thread only.
inline uint8_t DpiHighlightMask = 0;

// The button of one DPI level (ids 3290 to 3297): shows the level's DPI number over a cell
// of its image (normal, pointer over, highlighted side by side); a click makes the level
// current. Disabled only blocks input; a disabled level looks the same.
class CDPIRadioButton : public CControlBase {
public:
    static constexpr unsigned kFirstId = 3290;
    static constexpr int kCells = 3;
    static constexpr int kCellHighlighted = 2;
    // Design height of the strip at the top of the bounds that holds the number.
    static constexpr int kTextStrip = 11;

    CDPIRadioButton(MessageTarget* parent, unsigned id, const Rect& bounds, int visible = 1,
                    int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImage(std::string_view name);
    // The level's DPI table entry (units of 50 DPI).
    void SetEntry(int entry) { entry_ = entry; }
    int Entry() const { return entry_; }
    void SetTextColour(Rgb colour) { colour_ = colour; }
    Rgb TextColour() const { return colour_; }

    // Level 0 to 7 from the id.
    int Level() const;
    // The image cell drawn now.
    int Cell() const;
    // "%d" of the entry x 50.
    std::u16string NumberText() const;

private:
    SkinImage image_;
    int entry_ = 0;
    Rgb colour_{180, 180, 180};
};

} // namespace zelkor9
