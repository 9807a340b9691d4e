#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextLayout.h"

#include <string_view>

namespace zelkor9 {

class Canvas;
class CBattery;
class CCheckButton;
class CColorSelectButton;
class CColorSelectCheckButton;
class CComboButton;
class CControlBase;
class CImageButton;
class CLinkButton;
class CPowerManageButton;
class CRadioButton;
class CSliderControl;
class CStaticImage;
class CStaticText;
class CTabControl;
class CVerticalSliderControl;
class CVScrollBar;
class Font;
class SkinImage;

// Paints the controls from their state. Nothing here decides behaviour: each Paint reads the
// look the control's state machine left (frame, colour, thumb place, fill rows) and draws it,
// images stretched over their rectangles from kept pre-scaled copies and texts through the
// control's kept layout.
class ControlPainter {
public:
    static constexpr Rgb kTextNormal{180, 180, 180};
    static constexpr Rgb kTextOver{255, 255, 255};
    static constexpr Rgb kTextPressed{255, 255, 0};
    // Added to a kind's own format: single line, vertically centred, word ellipsis.
    static constexpr unsigned kSingleLine = 0x40024;
    // Static texts: vertically centred, word ellipsis, several lines allowed.
    static constexpr unsigned kMultiLine = 0x40004;
    // The scroll bar's colours.
    static constexpr Rgb kScrollTrack{16, 16, 16};
    static constexpr Rgb kThumbOuterOver{53, 160, 222};
    static constexpr Rgb kThumbOuter{31, 31, 31};
    static constexpr Rgb kThumbInnerOver{31, 31, 31};
    static constexpr Rgb kThumbInner{50, 50, 50};

    static void Paint(Canvas& dc, const CCheckButton& c);
    static void Paint(Canvas& dc, const CRadioButton& c);
    static void Paint(Canvas& dc, const CImageButton& c);
    static void Paint(Canvas& dc, const CLinkButton& c);
    static void Paint(Canvas& dc, const CComboButton& c);
    static void Paint(Canvas& dc, const CColorSelectButton& c);
    static void Paint(Canvas& dc, const CColorSelectCheckButton& c);
    static void Paint(Canvas& dc, const CPowerManageButton& c);
    static void Paint(Canvas& dc, const CSliderControl& c);
    static void Paint(Canvas& dc, const CVerticalSliderControl& c);
    static void Paint(Canvas& dc, const CBattery& c);
    static void Paint(Canvas& dc, const CStaticImage& c);
    static void Paint(Canvas& dc, const CStaticText& c);
    static void Paint(Canvas& dc, const CTabControl& c);
    static void Paint(Canvas& dc, const CVScrollBar& c);

    // A control's text in its font through its kept layout.
    static void PaintText(Canvas& dc, const CControlBase& c, std::u16string_view text, Rgb colour,
                          unsigned format, TextMargins margins = {});
    // A popup menu item: its image over `rect`, then `text` centred in `rect` less 2 pixels on
    // each side.
    static void PaintMenuItem(Canvas& dc, const SkinImage& image, TextLayout& layout,
                              std::u16string_view text, const Rect& rect, const Font& font,
                              Rgb colour);
};

} // namespace zelkor9
