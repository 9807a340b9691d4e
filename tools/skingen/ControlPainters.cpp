/*
 * Paints the skin images of the toolkit's controls with Cairo. Each Paint function fills one
 * width-by-height surface for one control kind. IsOver and IsOn reduce the PaintArgs look to
 * pointer-over and on/checked flags that pick colours and bevels, and value or text choose a
 * variant where a kind has several. Most functions build on SkinDraw's shared helpers for bevels,
 * gradients, lines, chevrons and arrows. The constants at the top hold the common button bevels
 * and the box colours that several painters reuse.
 */
#include "tools/skingen/Painters.h"
#include "tools/skingen/SkinDraw.h"

#include <algorithm>
#include <string>

// Buttons, combo boxes, menu items, headers, tabs, check boxes, sliders and the macro
// manager's controls.

namespace zelkor9::skins {

namespace {

// Plain button bevels, shared by PaintButton and PaintDirection. The pointer-over variant is
// lighter and takes kAccent as its third colour.
constexpr Bevel kButton{{64, 66, 71}, {44, 45, 49}, {84, 87, 93}, 0.10, 3};
constexpr Bevel kButtonOver{{74, 78, 85}, {50, 54, 60}, kAccent, 0.16, 3};

void AccentFloor(cairo_t* cr, double x, double y, double w, double h, double alpha) {
    // A glow rising from the bottom edge: the look of a lit key.
    cairo_save(cr);
    // The clip is the shape inset by 1 px with radius 2, so the glow stays inside the bevel's
    // border. The gradient fades from the given alpha at y+h to nothing at y+0.35h: for a 30 px
    // tall button it runs from row 30 up to row 10.5. save/restore removes the clip afterwards.
    RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, 2);
    cairo_clip(cr);
    SetLinear(cr, 0, y + h, 0, y + h * 0.35, {{0, kAccent, alpha}, {1, kAccent, 0}});
    cairo_paint(cr);
    cairo_restore(cr);
}

// Off-state fill and edge shared by PaintCheckBox and PaintRadio; their pointer-over looks swap in
// a bluish fill and the accent edge instead.
constexpr Rgb kBoxFill{22, 23, 25};
constexpr Rgb kBoxEdge{112, 115, 122};

} // namespace

// Only IsOver changes the picture. It swaps in kButtonOver and adds the accent glow at 30%, and no
// other look alters this button.
void PaintButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool over = IsOver(args.look);
    DrawBevel(cr, 0, 0, width, height, over ? kButtonOver : kButton);
    if (over) {
        AccentFloor(cr, 0, 0, width, height, 0.30);
    }
}

// The main window's macro manager button: the one accent-filled button.
void PaintPrimaryButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool over = IsOver(args.look);
    // The over look only brightens the same accent-blue bevel and raises its fourth value from
    // 0.22 to 0.35.
    const Bevel bevel = over ? Bevel{{66, 172, 232}, {34, 112, 164}, {160, 220, 250}, 0.35, 4}
                             : Bevel{{40, 122, 172}, {24, 80, 118}, {62, 150, 205}, 0.22, 4};
    DrawBevel(cr, 0, 0, width, height, bevel);
}

// A quiet outlined button for the small profile operations.
void PaintGhostButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // The two looks differ only in colours, the fourth value (0.06 against 0.10) and, for
    // pointer-over, an accent third colour.
    const bool over = IsOver(args.look);
    const Bevel bevel = over ? Bevel{{44, 58, 70}, {34, 44, 54}, kAccent, 0.10, 3}
                             : Bevel{{40, 41, 45}, {33, 34, 37}, {74, 76, 82}, 0.06, 3};
    DrawBevel(cr, 0, 0, width, height, bevel);
}

void PaintLaunchButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // The plain button is painted first and the folder glyph is drawn over its centre. On a 24 x
    // 24 button the glyph's origin is (5, 7), and the front panel reaches 14.5 px right and 10 px
    // down from there.
    PaintButton(cr, width, height, args);
    const bool over = IsOver(args.look);
    const Rgb ink = over ? kWhite : Rgb{196, 198, 204};
    // An open folder.
    const double x = width / 2.0 - 7;
    const double y = height / 2.0 - 5;
    cairo_move_to(cr, x, y + 10);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + 4.5, y);
    cairo_line_to(cr, x + 6, y + 1.5);
    cairo_line_to(cr, x + 12, y + 1.5);
    cairo_line_to(cr, x + 12, y + 3.5);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, ink);
    cairo_stroke(cr);
    // The front panel is a closed quadrilateral that leans right at its top edge. fill_preserve
    // keeps the path so that the same outline can be stroked in the ink colour.
    cairo_move_to(cr, x, y + 10);
    cairo_line_to(cr, x + 2.5, y + 3.5);
    cairo_line_to(cr, x + 14.5, y + 3.5);
    cairo_line_to(cr, x + 12, y + 10);
    cairo_close_path(cr);
    SetColor(cr, over ? kAccent : Rgb{120, 124, 132});
    cairo_fill_preserve(cr);
    SetColor(cr, ink);
    cairo_stroke(cr);
}

// value 0: close (x), 1: minimise (-).
void PaintCaptionButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool over = IsOver(args.look);
    // Any value other than 0 draws the minimise bar.
    const bool close = args.value == 0;
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // The normal look paints no background, only the glyph. The over look fills a rounded box that
    // is red for close and grey for minimise.
    if (over) {
        RoundedRect(cr, 0, 0, width, height, 3);
        SetVerticalGradient(cr, 0, height, close ? Rgb{222, 70, 70} : Rgb{84, 88, 96},
                            close ? Rgb{170, 40, 40} : Rgb{60, 63, 70});
        cairo_fill(cr);
    }
    const Rgb ink = over ? kWhite : Rgb{170, 173, 180};
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, ink);
    if (close) {
        const double d = 3.5;
        cairo_move_to(cr, cx - d, cy - d);
        cairo_line_to(cr, cx + d, cy + d);
        cairo_move_to(cr, cx + d, cy - d);
        cairo_line_to(cr, cx - d, cy + d);
    } else {
        cairo_move_to(cr, cx - 4, cy + 0.5);
        cairo_line_to(cr, cx + 4, cy + 0.5);
    }
    cairo_stroke(cr);
}

// Combo buttons: a recessed field with a drop-down segment on the right.
void PaintCombo(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool over = IsOver(args.look);
    const Bevel bevel = over ? Bevel{{36, 40, 45}, {44, 48, 54}, kAccent, 0.0, 3}
                             : Bevel{{26, 27, 29}, {35, 36, 39}, {72, 74, 80}, 0.0, 3};
    DrawBevel(cr, 0, 0, width, height, bevel);
    HLine(cr, 2, width - 2, 1, kBlack, 0.35);
    // The drop segment is 22 px wide, or 90% of the height on short combos. For a 120 x 20 combo
    // the segment is 18, the divider falls at x 102 and the chevron centre at 111.5.
    const double segment = std::min(22.0, height * 0.9);
    const int divider = static_cast<int>(width - segment);
    // A dark line followed by a faint white line one pixel to its right makes the divider look
    // engraved. The divider leaves 4 px free at the top and at the bottom.
    VLine(cr, divider, 4, height - 4, over ? kAccent : Rgb{60, 62, 68}, over ? 0.6 : 1.0);
    VLine(cr, divider + 1, 4, height - 4, kWhite, 0.04);
    if (over) {
        AccentFloor(cr, 0, 0, width, height, 0.18);
    }
    Chevron(cr, divider + segment / 2.0 + 0.5, height / 2.0, 3.5, true,
            over ? kAccentLight : Rgb{150, 153, 160}, 1.5);
}

// Items of the popup menus; value 1 marks an item that opens a submenu.
void PaintMenuItem(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool over = IsOver(args.look);
    cairo_rectangle(cr, 0, 0, width, height);
    if (over) {
        SetVerticalGradient(cr, 0, height, {64, 170, 230}, {38, 126, 184});
    } else {
        SetVerticalGradient(cr, 0, height, {40, 41, 45}, {33, 34, 37});
    }
    cairo_fill(cr);
    HLine(cr, 0, width, 0, kWhite, over ? 0.28 : 0.05);
    HLine(cr, 0, width, height - 1, over ? kAccentDeep : Rgb{24, 25, 27});
    if (over) {
        cairo_rectangle(cr, 0, 0, 2, height);
        SetColor(cr, kWhite, 0.8);
        cairo_fill(cr);
    }
    // Only value 1 adds the right-hand chevron; any other value leaves the item plain.
    if (args.value == 1) {
        Chevron(cr, width - 10.5, height / 2.0, 3.5, false, over ? kWhite : Rgb{140, 143, 150},
                1.5);
    }
}

// Page headers of the right-hand column; down is an open page.
void PaintPageHeader(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // Open wins over pointer-over for the fill, the top highlight and the accent double underline.
    // The hover accent line is drawn only on closed headers, and the chevron's direction flag
    // follows open.
    const bool open = IsOn(args.look);
    const bool over = IsOver(args.look);
    cairo_rectangle(cr, 0, 0, width, height);
    if (open) {
        SetVerticalGradient(cr, 0, height, {38, 64, 84}, {28, 42, 54});
    } else if (over) {
        SetVerticalGradient(cr, 0, height, {56, 58, 63}, {42, 44, 48});
    } else {
        SetVerticalGradient(cr, 0, height, {46, 47, 51}, {35, 36, 39});
    }
    cairo_fill(cr);
    HLine(cr, 0, width, 0, kWhite, open ? 0.10 : 0.06);
    if (open) {
        HLine(cr, 0, width, height - 2, kAccent);
        HLine(cr, 0, width, height - 1, kAccentDeep);
    } else {
        HLine(cr, 0, width, height - 1, {20, 21, 23});
        if (over) {
            cairo_rectangle(cr, 0, height - 1, width, 1);
            SetHorizontalGradient(cr, 0, width, kAccent, kAccent, 0.0, 0.9);
            cairo_fill(cr);
        }
    }
    const Rgb ink = open ? kWhite : (over ? kAccentLight : Rgb{128, 131, 138});
    Chevron(cr, width - 13.5, height / 2.0, 3.5, open, ink, 1.6);
}

// Section labels of the left column: a band with an accent underline.
void PaintSectionLabel(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool over = IsOver(args.look);
    // The band covers all but the bottom two rows. Row h-2 carries the full-width accent line and
    // row h-1 a weaker one over the first 60% of the width, both fading toward the right.
    cairo_rectangle(cr, 0, 0, width, height - 2);
    SetHorizontalGradient(cr, 0, width, kWhite, kWhite, over ? 0.07 : 0.045, 0.0);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, height - 2, width, 1);
    SetHorizontalGradient(cr, 0, width, kAccent, kAccent, 1.0, 0.0);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, height - 1, width, 1);
    SetHorizontalGradient(cr, 0, width * 0.6, kAccent, kAccent, over ? 0.45 : 0.25, 0.0);
    cairo_fill(cr);
}

// Profile tabs: normal, over, selected (Checked) and selected with the pointer.
void PaintProfileTab(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool selected = IsOn(args.look);
    const bool over = IsOver(args.look);
    const double r = 5;
    const double w = width;
    const double h = height;
    // Traces the tab outline up the left side, over two radius-5 corners and down the right side,
    // leaving the bottom open. The 0.5 inset puts 1 px strokes on pixel centres.
    auto tabPath = [&](double inset) {
        cairo_new_path(cr);
        cairo_move_to(cr, inset, h);
        cairo_line_to(cr, inset, r + inset);
        cairo_arc(cr, r + inset, r + inset, r, kPi, 1.5 * kPi);
        cairo_arc(cr, w - r - inset, r + inset, r, 1.5 * kPi, 2 * kPi);
        cairo_line_to(cr, w - inset, h);
    };
    tabPath(0.5);
    cairo_close_path(cr);
    if (selected) {
        SetVerticalGradient(cr, 0, h, over ? Rgb{62, 66, 73} : Rgb{54, 57, 63}, {34, 36, 40});
    } else if (over) {
        SetVerticalGradient(cr, 0, h, {54, 56, 61}, {38, 39, 43});
    } else {
        SetVerticalGradient(cr, 0, h, {42, 43, 47}, {30, 31, 34});
    }
    cairo_fill(cr);
    if (selected) {
        // Only the lower 65% of a selected tab gets the accent glow, strongest at the bottom edge
        // and gone at 35% of the height.
        cairo_rectangle(cr, 1, h * 0.35, w - 2, h * 0.65);
        SetLinear(cr, 0, h, 0, h * 0.35, {{0, kAccent, over ? 0.45 : 0.32}, {1, kAccent, 0}});
        cairo_fill(cr);
    }
    // The outline is traced again without closing the path, so the stroke draws no bottom edge.
    // The bottom is drawn afterwards either as the 3 px accent bar or as a 1 px grey line.
    tabPath(0.5);
    cairo_set_line_width(cr, 1);
    SetColor(cr, selected ? Rgb{96, 100, 108} : (over ? Rgb{88, 91, 98} : Rgb{62, 64, 69}));
    cairo_stroke(cr);
    HLine(cr, r, w - r, 1, kWhite, 0.08);
    if (selected) {
        cairo_rectangle(cr, 0, h - 3, w, 3);
        SetHorizontalGradient(cr, 0, w, kAccent, over ? kAccentLight : kAccent);
        cairo_fill(cr);
    } else {
        HLine(cr, 0, w, height - 1, {60, 62, 67});
    }
}

void PaintCheckBox(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const double w = width;
    const double h = height;
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
    // A checked box returns early, so pointer-over has no effect on it. The tick's points scale
    // with the size: on a 14 x 14 box they are (3.4, 7.3), (6.0, 10.1) and (10.9, 4.2).
    if (IsOn(args.look)) {
        SetVerticalGradient(cr, 0, h, {84, 184, 240}, {36, 128, 188});
        cairo_fill_preserve(cr);
        SetColor(cr, kAccentLight);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.24, h * 0.52);
        cairo_line_to(cr, w * 0.43, h * 0.72);
        cairo_line_to(cr, w * 0.78, h * 0.30);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColor(cr, kWhite);
        cairo_stroke(cr);
        return;
    }
    const bool over = IsOver(args.look);
    SetColor(cr, over ? Rgb{26, 38, 48} : kBoxFill);
    cairo_fill_preserve(cr);
    SetColor(cr, over ? kAccent : kBoxEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void PaintRadio(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // The radius leaves 1 px of margin so the stroke, up to 1.5 px wide, stays on the surface: a
    // 16 x 16 radio gets r 7, and the stroke reaches at most 7.75.
    const double r = std::min(width, height) / 2.0 - 1;
    const bool on = IsOn(args.look);
    const bool over = IsOver(args.look);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    SetColor(cr, over ? Rgb{26, 38, 48} : kBoxFill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, on ? 1.5 : 1);
    SetColor(cr, on || over ? kAccent : kBoxEdge);
    cairo_stroke(cr);
    // The inner dot is half the radius and shades from a white centre to the accent at its rim.
    if (on) {
        cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * kPi);
        SetRadial(cr, cx, cy, 0, r * 0.5, {{0, kWhite}, {1, kAccent}});
        cairo_fill(cr);
    }
}

// text: the rate in Hz, lettered on the button.
void PaintRateButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool on = IsOn(args.look);
    const bool over = IsOver(args.look);
    // On takes priority over pointer-over, and the accent glow is added only when the button is
    // over but not on.
    Bevel bevel{{44, 45, 49}, {34, 35, 38}, {74, 76, 82}, 0.06, 3};
    if (on) {
        bevel = {{62, 168, 228}, {30, 106, 156}, kAccentLight, 0.3, 3};
    } else if (over) {
        bevel = {{54, 58, 64}, {40, 43, 48}, kAccent, 0.12, 3};
    }
    DrawBevel(cr, 0, 0, width, height, bevel);
    if (over && !on) {
        AccentFloor(cr, 0, 0, width, height, 0.25);
    }
    const Rgb number = on || over ? kWhite : Rgb{196, 198, 204};
    const char* unit = on ? "#D8EEFB" : (over ? "#9FD3F2" : "#7E828A");
    // The rate text is spliced into Pango markup ahead of a smaller Hz span, coloured by look.
    // With text 125, the button reads 125 in the bold face followed by Hz.
    const std::string markup =
        std::string(args.text) + "<span font='DejaVu Sans 8px' foreground='" + unit + "'>Hz</span>";
    DrawText(cr, markup, 0, 0, width, height,
             {"DejaVu Sans Condensed Bold 12px", number, 1.0, Align::Center, 0.2, true});
}

// value 0: the neutral track; 1: a track ramping up into the accent.
void PaintSliderTrack(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const double h = height;
    // A radius of half the height gives fully round ends. Value 0 draws a dark vertical ramp, and
    // any other value draws a horizontal ramp into the accent.
    RoundedRect(cr, 0, 0, width, h, h / 2);
    if (args.value == 0) {
        SetVerticalGradient(cr, 0, h, {12, 12, 13}, {70, 72, 78});
    } else {
        SetHorizontalGradient(cr, 0, width, {34, 62, 80}, kAccent);
    }
    cairo_fill(cr);
    // The clip keeps the dark top line and the light bottom line inside the rounded ends.
    cairo_save(cr);
    RoundedRect(cr, 0, 0, width, h, h / 2);
    cairo_clip(cr);
    HLine(cr, 0, width, 0, kBlack, 0.55);
    HLine(cr, 0, width, height - 1, kWhite, args.value == 0 ? 0.10 : 0.25);
    cairo_restore(cr);
}

// Three discs are drawn: a shadow 0.4 px lower, an accent body 0.6 px smaller than the shadow, and
// a pale centre at half the radius. The look is ignored, so every state gets the same thumb.
void PaintSliderThumb(cairo_t* cr, int width, int height, const PaintArgs&) {
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double r = std::min(width, height) / 2.0;
    cairo_arc(cr, cx, cy + 0.4, r, 0, 2 * kPi);
    SetColor(cr, kBlack, 0.35);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 0.6, 0, 2 * kPi);
    SetVerticalGradient(cr, 0, height, kAccentLight, kAccentDeep);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * kPi);
    SetVerticalGradient(cr, cy - r * 0.5, cy + r * 0.5, kWhite, {200, 206, 214});
    cairo_fill(cr);
}

void PaintColorSlot(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool checked = IsOn(args.look);
    const double w = width;
    const double h = height;
    // The surface is filled in nested layers: an outer rounded rect in accent or grey, then a 1
    // px-inset layer that is light accent or dark, then kInk from 2 px in.
    RoundedRect(cr, 0, 0, w, h, 3);
    SetColor(cr, checked ? kAccent : Rgb{74, 77, 83});
    cairo_fill(cr);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 2);
    SetColor(cr, checked ? kAccentLight : Rgb{30, 31, 34});
    cairo_fill(cr);
    // The swatch covers everything 3 px in; a dark line frames it.
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    SetColor(cr, kInk);
    cairo_fill(cr);
    if (checked) {
        // A small corner tick.
        cairo_move_to(cr, w - 7, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w, 7);
        cairo_close_path(cr);
        SetColor(cr, kWhite);
        cairo_fill(cr);
    }
}

// value 0: up, 1: down.
void PaintDirection(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool on = IsOn(args.look);
    const bool over = IsOver(args.look);
    // The painter starts from the plain button bevel, with on winning over pointer-over. The
    // radius is then forced to 4 so that all looks share the same corners.
    Bevel bevel = kButton;
    if (on) {
        bevel = {{62, 168, 228}, {30, 106, 156}, kAccentLight, 0.3, 4};
    } else if (over) {
        bevel = kButtonOver;
    }
    bevel.radius = 4;
    DrawBevel(cr, 0, 0, width, height, bevel);
    // The arrow's direction flag is true only for value 0.
    Arrow(cr, width / 2.0, height / 2.0, 4.5, args.value == 0,
          on || over ? kWhite : Rgb{170, 173, 180});
}

void PaintRecordButton(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const bool recording = IsOn(args.look);
    const double h = height;
    // A radius of half the height makes a pill. The dot sits h/2+2 from the left edge, and the
    // white halo behind it is drawn only while recording.
    const Bevel bevel = recording ? Bevel{{128, 34, 34}, {78, 18, 18}, {240, 92, 92}, 0.2, h / 2}
                                  : Bevel{{56, 58, 63}, {38, 39, 43}, {84, 87, 93}, 0.1, h / 2};
    DrawBevel(cr, 0, 0, width, height, bevel);
    const double cx = h / 2 + 2;
    const double cy = h / 2;
    if (recording) {
        cairo_arc(cr, cx, cy, 4.5, 0, 2 * kPi);
        SetColor(cr, kWhite, 0.35);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, 3.5, 0, 2 * kPi);
    SetRadial(cr, cx - 0.8, cy - 0.8, 0, 3.8,
              {{0, recording ? Rgb{255, 200, 200} : Rgb{255, 140, 140}}, {1, kRecord}});
    cairo_fill(cr);
}

// value 0: delay, 1: key released, 2: key pressed.
void PaintActionIcon(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const double w = width;
    const double h = height;
    RoundedRect(cr, 0, 0, w, h, 3);
    SetVerticalGradient(cr, 0, h, {34, 35, 39}, {20, 21, 23});
    cairo_fill(cr);
    const double cx = w / 2;
    const double cy = h / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Value 0 draws the clock and returns. Any value other than 0 or 1 falls through to the
    // pressed form, which is an accent arrow pointing down.
    if (args.value == 0) {
        const Rgb amber{244, 184, 72};
        cairo_arc(cr, cx, cy, 4.6, 0, 2 * kPi);
        cairo_set_line_width(cr, 1.3);
        SetColor(cr, amber);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy - 2.8);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, cx + 2, cy + 1.2);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        return;
    }
    const bool up = args.value == 1;
    const Rgb ink = up ? Rgb{206, 208, 214} : kAccentLight;
    // With dir -1 (value 1) the shaft runs from cy+4.5 to cy-3.5 and the arrowhead's tip sits at
    // cy-4. With dir 1 every offset mirrors downward.
    const double dir = up ? -1 : 1;
    cairo_move_to(cr, cx, cy - dir * 4.5);
    cairo_line_to(cr, cx, cy + dir * 3.5);
    cairo_move_to(cr, cx - 3.5, cy + dir * 0.5);
    cairo_line_to(cr, cx, cy + dir * 4);
    cairo_line_to(cr, cx + 3.5, cy + dir * 0.5);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, ink);
    cairo_stroke(cr);
}

// value 0: closed, 1: open.
void PaintFolder(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // A 1.5 px border and 3 px top and bottom margins are kept inside the surface, so a 16 x 16
    // icon draws a 13 x 10 folder starting at (1.5, 3.5).
    const double x = 1.5;
    const double y = 3.5;
    const double w = width - 3;
    const double h = height - 6;
    const Rgb back{190, 138, 44};
    const Rgb front{246, 198, 96};
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Back with its tab.
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x, y + 1);
    cairo_line_to(cr, x + w * 0.38, y + 1);
    cairo_line_to(cr, x + w * 0.48, y + 3);
    cairo_line_to(cr, x + w, y + 3);
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
    SetVerticalGradient(cr, y, y + h, Lighter(back, 0.1), back);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, {96, 62, 10});
    cairo_stroke(cr);
    // The open front starts 3 px in at the bottom left and overhangs the back by 1 px on the
    // right, while the closed front is a plain rectangle from y+5 down.
    if (args.value == 1) {
        cairo_move_to(cr, x, y + h);
        cairo_line_to(cr, x + 3, y + 6);
        cairo_line_to(cr, x + w + 1, y + 6);
        cairo_line_to(cr, x + w - 2, y + h);
    } else {
        cairo_move_to(cr, x, y + h);
        cairo_line_to(cr, x, y + 5);
        cairo_line_to(cr, x + w, y + 5);
        cairo_line_to(cr, x + w, y + h);
    }
    cairo_close_path(cr);
    SetVerticalGradient(cr, y + 5, y + h, front, Mix(front, back, 0.5));
    cairo_fill_preserve(cr);
    SetColor(cr, {96, 62, 10});
    cairo_stroke(cr);
    HLine(cr, x + (args.value == 1 ? 3 : 1), x + w - 1, static_cast<int>(y + 6), kWhite, 0.45);
}

// Strips of three frames (normal, pointer over, pressed); value 0: up, 1: down.
void PaintScrollArrows(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // Integer division splits the strip into three equal frames. A 50 px strip gives 16 px frames
    // and leaves its last 2 px unpainted.
    const int frame = width / 3;
    const bool up = args.value == 0;
    for (int i = 0; i < 3; ++i) {
        const double x = frame * i;
        cairo_rectangle(cr, x, 0, frame, height);
        SetColor(cr, {16, 16, 16});
        cairo_fill(cr);
        // Frame 0 stays flat dark with a grey chevron. Frame 1 adds a grey rounded box with a
        // faint accent edge, and frame 2 adds an accent-filled box, both with white chevrons.
        if (i > 0) {
            RoundedRect(cr, x + 1.5, 1.5, frame - 3, height - 3, 2.5);
            if (i == 1) {
                SetVerticalGradient(cr, 0, height, {50, 53, 58}, {36, 38, 42});
            } else {
                SetVerticalGradient(cr, 0, height, kAccent, kAccentDeep);
            }
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColor(cr, i == 1 ? kAccent : kAccentLight, i == 1 ? 0.7 : 1.0);
            cairo_stroke(cr);
        }
        const Rgb ink = i == 0 ? Rgb{128, 131, 138} : kWhite;
        const double cx = x + frame / 2.0;
        // The chevron is nudged half a pixel toward the way it points, and its arms span 8 px
        // across and 4 px tall.
        const double cy = height / 2.0 + (up ? -0.5 : 0.5);
        cairo_move_to(cr, cx - 4, cy + (up ? 2 : -2));
        cairo_line_to(cr, cx, cy + (up ? -2 : 2));
        cairo_line_to(cr, cx + 4, cy + (up ? 2 : -2));
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColor(cr, ink);
        cairo_stroke(cr);
    }
}

} // namespace zelkor9::skins
