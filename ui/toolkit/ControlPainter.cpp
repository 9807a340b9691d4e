/*
 * Draws each skinned control from the state its class exposes. Every Paint overload reads the
 * control's current image, frame, colour, fill rows or thumb rectangle and draws it, images first
 * and text on top. Texts go through PaintText with the control's cached layout, and popup items
 * through PaintMenuItem with a layout the caller owns.
 */
#include "ui/toolkit/ControlPainter.h"

#include "platform/gfx/Canvas.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectButton.h"
#include "ui/toolkit/CColorSelectCheckButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CLinkButton.h"
#include "ui/toolkit/CPowerManageButton.h"
#include "ui/toolkit/CRadioButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/CVScrollBar.h"
#include "ui/toolkit/CVerticalSliderControl.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

void ControlPainter::PaintText(Canvas& dc, const CControlBase& c, std::u16string_view text,
                               Rgb colour, unsigned format, TextMargins margins) {
    // An empty text returns before the layout is touched, so the control's cached layout keeps its
    // previous content.
    if (text.empty()) {
        return;
    }
    TextLayout& layout = c.TextCache();
    // The layout is set again on every paint from the current font and bounds, so a moved or
    // restyled control lays its text out anew.
    layout.Set(text, c.GetFont(), c.GetBounds(), format, margins);
    layout.Draw(dc, colour);
}

void ControlPainter::PaintMenuItem(Canvas& dc, const SkinImage& image, TextLayout& layout,
                                   std::u16string_view text, const Rect& rect, const Font& font,
                                   Rgb colour) {
    // The image is drawn even when the caption is empty.
    image.Draw(dc, rect);
    if (text.empty()) {
        return;
    }
    layout.Set(text, font, rect, TextFormat::Center | kSingleLine, {2, 2});
    layout.Draw(dc, colour);
}

void ControlPainter::Paint(Canvas& dc, const CCheckButton& c) {
    // One frame value picks the image, the text and the colour, so all three match.
    const int frame = c.Frame();
    c.FrameImage(frame).Draw(dc, c.GetBounds());
    PaintText(dc, c, c.FrameText(frame), c.FrameColour(frame), c.TextFormat() | kSingleLine,
              {c.TextMargin(), 0});
}

void ControlPainter::Paint(Canvas& dc, const CRadioButton& c) {
    c.CurrentImage().Draw(dc, c.GetBounds());
}

void ControlPainter::Paint(Canvas& dc, const CImageButton& c) {
    c.CurrentImage().Draw(dc, c.GetBounds());
    PaintText(dc, c, c.Caption(), c.TextColour(), c.TextFormat() | kSingleLine, c.Margins());
}

void ControlPainter::Paint(Canvas& dc, const CLinkButton& c) {
    PaintText(dc, c, c.Caption(), c.TextColour(), c.TextFormat() | kSingleLine);
}

void ControlPainter::Paint(Canvas& dc, const CComboButton& c) {
    c.CurrentImage().Draw(dc, c.GetBounds());
    PaintText(dc, c, c.ShownText(), c.Highlighted() ? kTextOver : kTextNormal,
              c.TextFormat() | kSingleLine, c.Margins());
}

void ControlPainter::Paint(Canvas& dc, const CColorSelectButton& c) {
    dc.Fill(c.Swatch(), c.GetColor());
}

void ControlPainter::Paint(Canvas& dc, const CColorSelectCheckButton& c) {
    c.CurrentImage().Draw(dc, c.GetBounds());
    dc.Fill(c.SwatchNow(), c.GetColor());
}

void ControlPainter::Paint(Canvas& dc, const CPowerManageButton& c) {
    c.CurrentImage().Draw(dc, c.GetBounds());
}

void ControlPainter::Paint(Canvas& dc, const CSliderControl& c) {
    c.ThumbImage().Draw(dc, c.ThumbDrawRect());
}

void ControlPainter::Paint(Canvas& dc, const CVerticalSliderControl& c) {
    const Rect bounds = c.GetBounds();
    const SkinImage& background = c.Background();
    // The background keeps its own picture size, scaled and placed at the top-left of the bounds,
    // instead of stretching over them.
    background.Draw(dc, Rect::FromXywh(bounds.left, bounds.top, Scaled(background.Width()),
                                       Scaled(background.Height())));
    const CVerticalSliderControl::FillRows fill = c.Fill();
    c.FillImage().Draw(dc, fill.dest, fill.source);
}

void ControlPainter::Paint(Canvas& dc, const CBattery& c) {
    const Rect bounds = c.GetBounds();
    switch (c.Mode()) {
    // Level mode draws the empty battery over the whole bounds, then only the rows of the full
    // picture that Fill picks for the level.
    case CBattery::kModeLevel: {
        c.EmptyImage().Draw(dc, bounds);
        const SkinImage& full = c.FullImage();
        const CBattery::FillRows rows = c.Fill(c.Level(), full.Source().GetSize());
        full.Draw(dc, rows.dest, rows.source);
        break;
    }
    // Charging draws no empty picture: only the charging fill, then the bolt over everything.
    case CBattery::kModeCharging: {
        const SkinImage& charging = c.ChargingImage();
        const CBattery::FillRows rows = c.Fill(c.ChargingLevel(), charging.Source().GetSize());
        charging.Draw(dc, rows.dest, rows.source);
        c.BoltImage().Draw(dc, bounds);
        break;
    }
    default:
        c.FullImage().Draw(dc, bounds);
        c.BoltImage().Draw(dc, bounds);
        break;
    }
}

void ControlPainter::Paint(Canvas& dc, const CStaticImage& c) {
    c.Picture().Draw(dc, c.GetBounds());
}

void ControlPainter::Paint(Canvas& dc, const CStaticText& c) {
    PaintText(dc, c, c.DisplayText(), c.TextColour(), c.TextFormat() | kMultiLine);
}

void ControlPainter::Paint(Canvas& dc, const CTabControl& c) {
    c.FrameImage(c.Frame()).Draw(dc, c.GetBounds());
    PaintText(dc, c, c.Caption(), kTextNormal, c.TextFormat() | kSingleLine, c.Margins());
}

void ControlPainter::Paint(Canvas& dc, const CVScrollBar& c) {
    const Rect bounds = c.GetBounds();
    const float s = ScreenScale;
    // Clipping keeps the thumb's extra lower row inside the bar.
    ClipScope clip(dc, bounds);
    dc.Fill(bounds, kScrollTrack);
    const auto arrow = [&dc](const SkinImage& strip, int frame, Point at) {
        if (strip.IsNull()) {
            return;
        }
        // Three frames sit side by side, and frame 1 is used when OverUp or OverDown holds. A
        // 30-wide strip gives 10-wide frames, so frame 1 is taken from x 10 to 20.
        const int width = strip.Width() / 3;
        const Rect source = Rect::FromXywh(width * frame, 0, width, strip.Height());
        strip.Draw(dc, Rect::FromXywh(at.x, at.y, Scaled(width), Scaled(strip.Height())), source);
    };
    arrow(c.UpImage(), c.OverUp() ? 1 : 0, bounds.TopLeft());
    arrow(c.DownImage(), c.OverDown() ? 1 : 0,
          {bounds.left, bounds.bottom - Scaled(c.ArrowHeight())});
    const Rect thumb = c.ShownThumb();
    // Design offsets are multiplied by ScreenScale and truncated toward zero: at 1.5, plus(10, 1)
    // is 11 and plus(10, -1) is 8.
    const auto plus = [s](int v, float d) {
        return static_cast<int>(static_cast<float>(v) + d * s);
    };
    const bool over = c.OverThumb();
    // The outer colour reaches one scaled pixel below the thumb, and the inner fill is inset one
    // scaled pixel on the left, top and right. This leaves an outer-coloured border on all four
    // sides.
    dc.Fill({thumb.left, thumb.top, thumb.right, plus(thumb.bottom, 1)},
            over ? kThumbOuterOver : kThumbOuter);
    dc.Fill({plus(thumb.left, 1), plus(thumb.top, 1), plus(thumb.right, -1), thumb.bottom},
            over ? kThumbInnerOver : kThumbInner);
}

} // namespace zelkor9
