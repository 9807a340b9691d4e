/*
 * Paints the device-state skin images with cairo: link type, battery gauge and legend, power-down
 * dial, title and logo, top and side views of the mouse, button number badges, and the DPI bars
 * and level pills. Each public Paint function takes a context, the image size and PaintArgs, whose
 * value picks the variant. Most draw at fixed pixel positions, so they assume a particular image
 * size. The outline helpers only build a path, which the caller then fills, clips or strokes, so
 * they are called again for each use. Several helpers set line width, cap or join on the context
 * without restoring them, so each later step sets its own before stroking.
 */
#include "tools/skingen/Painters.h"
#include "tools/skingen/SkinDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

// Pictures of the device and its state: link, battery, power dial, name and logo, the
// mouse itself with its button numbers, and the DPI bars.

namespace zelkor9::skins {

namespace {

// fill_preserve keeps the circle so the 1px outline strokes the same path; callers pass a radius
// half a pixel under half the width so that stroke stays inside the image.
void StatusPlate(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    SetVerticalGradient(cr, cy - r, cy + r, {42, 44, 48}, {24, 25, 27});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, {74, 77, 83});
    cairo_stroke(cr);
}

// The gauge: the fill rows 7 to 56 lie inside a shell whose walls are the same in every
// image, so a partial copy of one image over another lines up.
constexpr double kBatteryFillTop = 7;
// BatteryCells and the bolt's vertical centre (7 + 50 / 2 = 32) both come from these two values,
// so changing them moves every battery image together.
constexpr double kBatteryFillRows = 50;

// Both rounded rects go into one path filled even-odd, so only the 2px band between them is
// painted. The inner rect (5, 6, w - 10, h - 8) is the same one PaintBattery fills dark, so the
// shell frames it exactly.
void BatteryShell(cairo_t* cr, int width, int height) {
    const double w = width;
    const double h = height;
    cairo_set_line_width(cr, 2);
    RoundedRect(cr, 3, 4, w - 6, h - 4, 3.5);
    RoundedRect(cr, 5, 6, w - 10, h - 8, 1.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetHorizontalGradient(cr, 3, w - 3, {150, 154, 162}, {96, 99, 106});
    cairo_fill(cr);
    // The fill rule is context state; leaving even-odd would change how the terminal cap below and
    // any later caller fill are painted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The terminal is 10px wide, centred on w / 2, and runs from y 0.5 to 5, overlapping the top
    // of the outer wall at y 4.
    RoundedRect(cr, w / 2 - 5, 0.5, 10, 4.5, 1.5);
    SetHorizontalGradient(cr, w / 2 - 5, w / 2 + 5, {150, 154, 162}, {96, 99, 106});
    cairo_fill(cr);
}

// Fills the whole gauge width from x 6 to width - 6 whatever the charge, with an edge-middle-edge
// gradient for a rounded look, then adds seams and a faint 2px stripe 3px in from the left.
void BatteryCells(cairo_t* cr, int width, Rgb edge, Rgb middle) {
    const double left = 6;
    const double right = width - 6;
    cairo_rectangle(cr, left, kBatteryFillTop, right - left, kBatteryFillRows);
    SetLinear(cr, left, 0, right, 0, {{0, edge}, {0.4, middle}, {1, edge}});
    cairo_fill(cr);
    // Cell seams every tenth of the charge.
    for (int i = 1; i < 5; ++i) {
        // With i from 1 to 4 the seams fall on rows 17, 27, 37 and 47, splitting the 50 rows into
        // five equal cells.
        HLine(cr, left, right, static_cast<int>(kBatteryFillTop + i * 10), kBlack, 0.22);
    }
    cairo_rectangle(cr, left + 3, kBatteryFillTop, 2, kBatteryFillRows);
    SetColor(cr, kWhite, 0.22);
    cairo_fill(cr);
}

// The bolt is drawn on a 26-unit grid from -13 to 13, so scaling by size / 26 makes it exactly
// size tall; with size 30 it spans cy - 15 to cy + 15, the same range as the gradient. The path
// survives cairo_restore, but the stroke width and gradient are in unscaled pixels.
void Bolt(cairo_t* cr, double cx, double cy, double size) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size / 26.0, size / 26.0);
    cairo_move_to(cr, 2.5, -13);
    cairo_line_to(cr, -7, 2);
    cairo_line_to(cr, -0.5, 2);
    cairo_line_to(cr, -3, 13);
    cairo_line_to(cr, 7, -2.5);
    cairo_line_to(cr, 0.5, -2.5);
    cairo_close_path(cr);
    cairo_restore(cr);
    SetVerticalGradient(cr, cy - size / 2, cy + size / 2, {255, 244, 170}, {255, 190, 30});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, {40, 28, 0}, 0.85);
    cairo_stroke(cr);
}

// The power-down dial: a half ring of eight sectors around the apex (70, 71); the sector
// edges follow the dial's hit triangles.
struct Point {
    double x;
    double y;
};

// Rim points 0 and 8 share the apex's y of 71, so the ring spans exactly a half turn above the
// baseline.
constexpr Point kDialApex{70, 71};

// Nine rim points bound eight sectors, with sector i between point i and point i + 1, so this
// array must stay one longer than kDialMinutes.
constexpr std::array<Point, 9> kDialRim{
    {{3, 71}, {7, 51}, {17, 32}, {40, 13}, {70, 5}, {100, 14}, {121, 31}, {131, 51}, {134, 71}}};

// Labels in sector order from left to right; the hub repeats the selected one.
constexpr std::array<std::string_view, 8> kDialMinutes{"1", "2", "3", "4", "5", "8", "10", "20"};

// Screen y grows downward, so points above the apex give negative atan2 results, which are shifted
// by 2π. Example: (70, 5) gives -π/2, becoming 3π/2; (134, 71) gives 0, becoming 2π; (3, 71) gives
// π. Angles then rise steadily from left to right, which cairo_arc needs.
double RimAngle(std::size_t i) {
    const double angle = std::atan2(kDialRim[i].y - kDialApex.y, kDialRim[i].x - kDialApex.x);
    return angle <= 0 ? angle + 2 * kPi : angle;
}

// A closed shape symmetric about cx, with the nose at y 38 and the tail at 364; each side is three
// mirrored curves. new_path drops any pending path first.
void MouseTopOutline(cairo_t* cr, double cx) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, 38);
    cairo_curve_to(cr, cx + 54, 38, cx + 90, 60, cx + 94, 114);
    cairo_curve_to(cr, cx + 98, 162, cx + 86, 196, cx + 90, 238);
    cairo_curve_to(cr, cx + 96, 302, cx + 64, 364, cx, 364);
    cairo_curve_to(cr, cx - 64, 364, cx - 96, 302, cx - 90, 238);
    cairo_curve_to(cr, cx - 86, 196, cx - 98, 162, cx - 94, 114);
    cairo_curve_to(cr, cx - 90, 60, cx - 54, 38, cx, 38);
    cairo_close_path(cr);
}

void SoftShadow(cairo_t* cr, void (*outline)(cairo_t*, double), double cx, double dy,
                double spread) {
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    outline(cr, cx);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 6; i >= 1; --i) {
        cairo_set_line_width(cr, spread * i / 3.0);
        SetColor(cr, kBlack, 0.07);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, kBlack, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Strokes whatever path the caller built: the first stroke keeps the path for the second, which
// consumes it. The round cap is set before cairo_save, so it stays on the context after return.
void Groove(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_save(cr);
    cairo_translate(cr, 0, 1);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kWhite, 0.10);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.8);
    SetColor(cr, {8, 8, 10});
    cairo_stroke(cr);
}

// Filling a rect one pixel larger with radius r + 1 first leaves a 1px dark rim around the key.
// The highlight runs along the top edge between the corner radii, on row y truncated to an int.
void SmallKey(cairo_t* cr, double x, double y, double w, double h, double r) {
    RoundedRect(cr, x - 1, y - 1, w + 2, h + 2, r + 1);
    SetColor(cr, {6, 6, 8});
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, r);
    SetVerticalGradient(cr, y, y + h, {84, 88, 96}, {40, 42, 47});
    cairo_fill(cr);
    HLine(cr, x + r, x + w - r, static_cast<int>(y), kWhite, 0.18);
}

// Paints the current source through a mask that fades in from y0 (nothing) to y1 (all).
void MaskVertical(cairo_t* cr, double y0, double y1) {
    // A cairo gradient pads past its ends, so rows above y0 get no paint and rows below y1 get
    // full paint.
    cairo_pattern_t* mask = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 1);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
}

// The unused double matches SoftShadow's outline pointer type; this shape has fixed coordinates, a
// flat base near y 290 and a top at y 128.
void MouseSideOutline(cairo_t* cr, double) {
    cairo_new_path(cr);
    cairo_move_to(cr, 50, 290);
    cairo_curve_to(cr, 150, 297, 282, 297, 344, 290);
    cairo_curve_to(cr, 374, 286, 384, 236, 366, 198);
    cairo_curve_to(cr, 344, 152, 288, 128, 228, 128);
    cairo_curve_to(cr, 162, 128, 92, 150, 54, 188);
    cairo_curve_to(cr, 28, 214, 26, 270, 50, 290);
    cairo_close_path(cr);
}

} // namespace

// value 0: cable, 1: receiver, 2: Bluetooth.
void PaintLinkStatus(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // The icons use a 24-unit grid; x and y are scaled separately, so a non-square image stretches
    // the icon.
    const double s = width / 24.0;
    StatusPlate(cr, width / 2.0, height / 2.0, width / 2.0 - 0.5);
    cairo_save(cr);
    cairo_scale(cr, s, height / 24.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, kAccentLight);
    // Any value other than 0 or 1 falls to the Bluetooth rune.
    switch (args.value) {
    case 0: // the USB trident
        cairo_set_line_width(cr, 1.4);
        cairo_move_to(cr, 12, 18.5);
        cairo_line_to(cr, 12, 6.5);
        cairo_move_to(cr, 12, 14.5);
        cairo_line_to(cr, 8, 11.5);
        cairo_line_to(cr, 8, 10);
        cairo_move_to(cr, 12, 16);
        cairo_line_to(cr, 16, 13);
        cairo_line_to(cr, 16, 11);
        // The stem and both arms are stroked as one path; the tips after it are separate filled
        // shapes, each fill consuming its own path.
        cairo_stroke(cr);
        cairo_move_to(cr, 12, 4);
        cairo_line_to(cr, 14.2, 7.2);
        cairo_line_to(cr, 9.8, 7.2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_arc(cr, 8, 9.2, 1.6, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_rectangle(cr, 14.5, 8.3, 3, 3);
        cairo_fill(cr);
        cairo_arc(cr, 12, 18.6, 1.7, 0, 2 * kPi);
        cairo_fill(cr);
        break;
    case 1: // radio waves over a dot
        cairo_arc(cr, 12, 16.5, 1.8, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.6);
        for (const double radius : {4.5, 8.0}) {
            // Without a new sub-path, cairo would join the end of the 4.5 arc to the start of the
            // 8.0 arc with a straight line. Each arc spans 90° centred straight up, since y grows
            // downward.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 12, 16.5, radius, -0.75 * kPi, -0.25 * kPi);
        }
        cairo_stroke(cr);
        break;
    default: // the Bluetooth rune
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, 8, 8.8);
        cairo_line_to(cr, 15.5, 15.3);
        cairo_line_to(cr, 12, 18.6);
        cairo_line_to(cr, 12, 5.4);
        cairo_line_to(cr, 15.5, 8.7);
        cairo_line_to(cr, 8, 15.2);
        cairo_stroke(cr);
        break;
    }
    // Drops the grid scale and the cap and join settings.
    cairo_restore(cr);
}

// value 0: empty, 1: full, 2: charging fill, 3: the charging bolt (with the shell, since
// it is drawn over the charging fill alone).
void PaintBattery(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // Value 3 leaves the gauge transparent, so the bolt image can be laid over the charging image.
    if (args.value != 3) {
        cairo_rectangle(cr, 5, 6, width - 10, height - 8);
        SetColor(cr, {16, 17, 19});
        cairo_fill(cr);
    }
    // Value 0, or any value outside 1 to 3, leaves only the dark background: the empty gauge.
    if (args.value == 1) {
        BatteryCells(cr, width, {34, 150, 78}, {104, 226, 140});
    } else if (args.value == 2) {
        BatteryCells(cr, width, {30, 110, 170}, {120, 200, 245});
    }
    BatteryShell(cr, width, height);
    if (args.value == 3) {
        // Centred on row 32, the middle of the fill rows; 30 tall, so it spans rows 17 to 47.
        Bolt(cr, width / 2.0, kBatteryFillTop + kBatteryFillRows / 2, 30);
    }
}

// The legend marks: value 0 green, 1 orange, 2 red; a small battery filled to match.
void PaintBatteryLegend(cairo_t* cr, int width, int height, const PaintArgs& args) {
    static constexpr std::array<Rgb, 3> kColours{{{64, 200, 110}, {240, 150, 40}, {228, 60, 60}}};
    static constexpr std::array<double, 3> kLevels{1.0, 0.55, 0.22};
    // Out-of-range values clamp: negatives give the full green mark, values above 2 the red one.
    const auto index = static_cast<std::size_t>(std::clamp(args.value, 0, 2));
    // Leaves 3px on the right for the terminal nub, drawn 2px wide at x = body.
    const double body = width - 3;
    RoundedRect(cr, 0.5, 0.5, body - 1, height - 1, 2);
    SetColor(cr, {16, 17, 19});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, {140, 144, 152});
    cairo_stroke(cr);
    cairo_rectangle(cr, body, height / 2.0 - 2, 2, 4);
    SetColor(cr, {140, 144, 152});
    cairo_fill(cr);
    const double inner = body - 5;
    // Example with width 20: body is 17 and inner is 12; orange gives round(6.6) = 7px and red
    // gives round(2.64) = 3px. The max keeps at least 1px showing.
    cairo_rectangle(cr, 2, 2, std::max(1.0, std::round(inner * kLevels[index])), height - 4);
    SetVerticalGradient(cr, 2, height - 2, Lighter(kColours[index], 0.3), kColours[index]);
    cairo_fill(cr);
}

// value: the selected sector 0 to 7.
void PaintPowerDial(cairo_t* cr, int width, int, const PaintArgs& args) {
    constexpr double kOuter = 61;
    constexpr double kInner = 29;
    constexpr double kGap = 1.4;
    // The clamp keeps selected + 1 at 8 or less, inside kDialRim for RimAngle.
    const auto selected = static_cast<std::size_t>(std::clamp(args.value, 0, 7));
    const double cx = kDialApex.x;
    const double cy = kDialApex.y;

    // Rim ring, lit up to the end of the selected sector.
    cairo_set_line_width(cr, 1);
    // The grey ring runs from π to 2π across the top; the accent arc over it ends at the far edge
    // of the selected sector, for example at the angle of (7, 51) when sector 0 is chosen.
    cairo_arc(cr, cx, cy, kOuter + 3.5, kPi, 2 * kPi);
    SetColor(cr, {64, 66, 72});
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, kOuter + 3.5, kPi, RimAngle(selected + 1));
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, kAccent, 0.9);
    cairo_stroke(cr);

    for (std::size_t i = 0; i < kDialMinutes.size(); ++i) {
        const double a0 = RimAngle(i);
        const double a1 = RimAngle(i + 1);
        cairo_new_path(cr);
        // Dividing the gap by each radius gives equal 1.4px gaps at both radii, about 0.023 rad
        // outside and 0.048 rad inside. arc_negative runs the inner edge backwards so the two arcs
        // close into one ring sector.
        cairo_arc(cr, cx, cy, kOuter, a0 + kGap / kOuter, a1 - kGap / kOuter);
        cairo_arc_negative(cr, cx, cy, kInner, a1 - kGap / kInner, a0 + kGap / kInner);
        cairo_close_path(cr);
        const bool lit = i <= selected;
        if (i == selected) {
            SetRadial(cr, cx, cy, kInner, kOuter, {{0, kAccent}, {1, kAccentLight}});
        } else if (lit) {
            // Earlier sectors brighten towards the selected one. With sector 3 selected, i 0 gives
            // t = 0.35 + 0.45 / 4 = 0.4625 (mix weight 0.37), and i 2 gives 0.6875 (weight 0.55).
            const double t =
                0.35 + 0.45 * static_cast<double>(i + 1) / static_cast<double>(selected + 1);
            SetColor(cr, Mix({30, 52, 68}, kAccent, t * 0.8));
        } else {
            SetVerticalGradient(cr, cy - kOuter, cy, {54, 56, 61}, {40, 42, 46});
        }
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColor(cr, kWhite, i == selected ? 0.5 : 0.06);
        cairo_stroke(cr);

        // Each label sits at the sector's middle angle at the mean radius 45, in a 20 by 12 box
        // centred there.
        const double middle = (a0 + a1) / 2;
        const double lx = cx + std::cos(middle) * (kInner + kOuter) / 2;
        const double ly = cy + std::sin(middle) * (kInner + kOuter) / 2;
        DrawText(cr, kDialMinutes[i], lx - 10, ly - 6, 20, 12,
                 {"DejaVu Sans Condensed Bold 9px",
                  i == selected ? kWhite : (lit ? Rgb{210, 232, 246} : Rgb{150, 153, 160})});
    }

    // Hub with the chosen time.
    cairo_new_path(cr);
    // A half disc of radius 25 above the baseline, leaving a 4px gap to the sectors' inner edge;
    // close_path adds the flat bottom.
    cairo_arc(cr, cx, cy, kInner - 4, kPi, 2 * kPi);
    cairo_close_path(cr);
    SetVerticalGradient(cr, cy - kInner, cy, {44, 46, 51}, {22, 23, 25});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, {80, 83, 90});
    cairo_stroke(cr);
    DrawText(cr, kDialMinutes[selected], cx - 20, cy - 22, 40, 13,
             {"DejaVu Sans Bold 13px", kAccentLight});
    DrawText(cr, "MIN", cx - 20, cy - 8, 40, 7,
             {"DejaVu Sans Bold 7px", {130, 134, 142}, 1.0, Align::Center, 1});
    // The baseline line runs along row 71 and closes the dial's flat side.
    HLine(cr, 2, width - 2, static_cast<int>(cy), {64, 66, 72});
}

void PaintDeviceName(cairo_t* cr, int width, int height, const PaintArgs&) {
    // The title takes the top 30 rows; the subtitle and its two accent rules sit 8 rows above the
    // bottom edge.
    DrawText(cr, "ZELKOR<span foreground='#35A0DE'>9</span>", 0, 0, width, 30,
             {"DejaVu Sans Bold 27px", {232, 234, 238}, 1.0, Align::Center, 5, true});
    const double y = height - 8;
    DrawText(cr, "GAMING MOUSE", 0, y - 5, width, 10,
             {"DejaVu Sans Bold 8px", {140, 144, 152}, 1.0, Align::Center, 4});
    // The rules run from x 40 to 92 and, mirrored, from width - 92 to width - 40. The last two
    // gradient arguments are 0.0 then 0.9 on the left and 0.9 then 0.0 on the right, so both ends
    // next to the text match.
    cairo_rectangle(cr, 40, y, 52, 1);
    SetHorizontalGradient(cr, 40, 92, kAccent, kAccent, 0.0, 0.9);
    cairo_fill(cr);
    cairo_rectangle(cr, width - 92, y, 52, 1);
    SetHorizontalGradient(cr, width - 92, width - 40, kAccent, kAccent, 0.9, 0.0);
    cairo_fill(cr);
}

void PaintLogo(cairo_t* cr, int width, int height, const PaintArgs&) {
    // r leaves a 2px margin. The ring at 0.8r is glowed before the emblem so the emblem paints
    // over its inner part.
    const double r = std::min(width, height) / 2.0 - 2;
    cairo_arc(cr, width / 2.0, height / 2.0, r * 0.8, 0, 2 * kPi);
    StrokeGlow(cr, kAccent, r * 0.3, 0.18);
    Emblem(cr, width / 2.0, height / 2.0, r, kAccent, {44, 48, 54}, {18, 20, 23});
}

void PaintMouseTop(cairo_t* cr, int width, int, const PaintArgs&) {
    const double cx = width / 2.0;
    // The shadow is painted first, 8px below the shell, so the shell covers all but its lower rim.
    SoftShadow(cr, MouseTopOutline, cx, 8, 6);

    // Shell.
    MouseTopOutline(cr, cx);
    SetVerticalGradient(cr, 38, 364, {62, 65, 72}, {26, 27, 31});
    cairo_fill(cr);
    // Clipping to the outline keeps the highlight and the wide dark strokes inside. Half of each
    // 30px and 12px stroke falls inside, so two overlapping bands, 15px and 6px wide, deepen the
    // edge.
    cairo_save(cr);
    MouseTopOutline(cr, cx);
    cairo_clip(cr);
    // Specular highlight on the palm and darkened edges for volume.
    SetRadial(cr, cx - 26, 250, 0, 120, {{0, kWhite, 0.12}, {1, kWhite, 0}});
    cairo_paint(cr);
    MouseTopOutline(cr, cx);
    cairo_set_line_width(cr, 30);
    SetColor(cr, kBlack, 0.30);
    cairo_stroke(cr);
    MouseTopOutline(cr, cx);
    cairo_set_line_width(cr, 12);
    SetColor(cr, kBlack, 0.25);
    cairo_stroke(cr);

    // Main buttons: a lighter cap over the front, split down the middle.
    cairo_new_path(cr);
    // The cap shape reaches past the outline on both sides and above the nose; the clip trims it
    // to the shell.
    cairo_move_to(cr, cx - 110, 30);
    cairo_line_to(cr, cx + 110, 30);
    cairo_line_to(cr, cx + 110, 170);
    cairo_curve_to(cr, cx + 40, 200, cx - 40, 200, cx - 110, 170);
    cairo_close_path(cr);
    SetLinear(cr, 0, 38, 0, 190, {{0, kWhite, 0.10}, {1, kWhite, 0.02}});
    cairo_fill(cr);
    // The cap's lower curve is rebuilt as an open path so Groove strokes only the seam, not the
    // whole cap outline.
    cairo_move_to(cr, cx - 110, 170);
    cairo_curve_to(cr, cx - 40, 200, cx + 40, 200, cx + 110, 170);
    Groove(cr);
    // Two centre slits, above and below the wheel, share one path and one Groove call.
    cairo_move_to(cr, cx, 40);
    cairo_line_to(cr, cx, 68);
    cairo_move_to(cr, cx, 176);
    cairo_line_to(cr, cx, 186);
    Groove(cr);

    // Removes the clip so the rim and glow can reach past the outline.
    cairo_restore(cr);

    // Edge: a faint rim towards the front, fading into the lit rear flanks.
    MouseTopOutline(cr, cx);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kWhite, 0.16);
    cairo_stroke(cr);
    // The glow and rim line are painted into a group so the mask can fade them as one image.
    // Nothing shows above row 190, and full strength is reached at row 270, so the accent lights
    // only the rear flanks.
    cairo_push_group(cr);
    MouseTopOutline(cr, cx);
    StrokeGlow(cr, kAccent, 14, 0.35);
    MouseTopOutline(cr, cx);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, kAccentLight);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    MaskVertical(cr, 190, 270);

    // Wheel in its lit slot.
    RoundedRect(cr, cx - 13, 66, 26, 64, 11);
    SetColor(cr, {6, 6, 8});
    cairo_fill_preserve(cr);
    StrokeGlow(cr, kAccent, 8, 0.45);
    RoundedRect(cr, cx - 13, 66, 26, 64, 11);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kAccent, 0.9);
    cairo_stroke(cr);
    RoundedRect(cr, cx - 8, 72, 16, 52, 7);
    SetHorizontalGradient(cr, cx - 8, cx + 8, {36, 38, 42}, {20, 21, 24});
    cairo_fill(cr);
    cairo_save(cr);
    RoundedRect(cr, cx - 8, 72, 16, 52, 7);
    cairo_clip(cr);
    // Ribs every 4 rows from 74 to 122. At y 98, sin((98 - 72) / 52 · π) = 1 gives alpha 0.20;
    // near the ends alpha falls towards 0.10, so the middle ribs catch the light.
    for (int y = 74; y < 124; y += 4) {
        HLine(cr, cx - 8, cx + 8, y, kWhite, 0.10 + 0.10 * std::sin((y - 72) / 52.0 * kPi));
    }
    cairo_rectangle(cr, cx - 8, 72, 16, 52);
    // Opaque black fading to clear at 45% and back again darkens both ends so the wheel looks
    // round; the clip keeps this inside the wheel.
    SetLinear(cr, 0, 72, 0, 124, {{0, kBlack, 0.6}, {0.45, kBlack, 0}, {1, kBlack, 0.6}});
    cairo_fill(cr);
    cairo_restore(cr);

    // Two keys behind the wheel and two on the left button's flank.
    SmallKey(cr, cx - 8, 140, 16, 11, 3);
    SmallKey(cr, cx - 8, 156, 16, 11, 3);
    cairo_save(cr);
    // The flank keys are placed in a frame rotated -0.10 rad about (cx - 76, 92), stacked 31
    // apart: 26 tall plus a 5px gap.
    cairo_translate(cr, cx - 76, 92);
    cairo_rotate(cr, -0.10);
    SmallKey(cr, -5, 0, 10, 26, 4);
    SmallKey(cr, -5, 31, 10, 26, 4);
    cairo_restore(cr);

    // Emblem on the palm.
    Emblem(cr, cx, 292, 17, kAccent, {40, 44, 50}, {20, 22, 25});
    // A faint glow ring of radius 14 drawn over the emblem of radius 17.
    cairo_arc(cr, cx, 292, 14, 0, 2 * kPi);
    StrokeGlow(cr, kAccent, 10, 0.12);
}

void PaintMouseSide(cairo_t* cr, int width, int, const PaintArgs&) {
    // The wheel just shows over the front of the shell.
    constexpr double kWheelX = 112;
    constexpr double kWheelY = 149;
    cairo_arc(cr, kWheelX, kWheelY, 16, 0, 2 * kPi);
    SetColor(cr, {6, 6, 8});
    cairo_fill(cr);
    cairo_arc(cr, kWheelX, kWheelY, 14, 0, 2 * kPi);
    SetRadial(cr, kWheelX - 3, kWheelY - 4, 0, 16, {{0, {58, 61, 67}}, {1, {18, 19, 22}}});
    cairo_fill(cr);
    // 24 ticks 15° apart between radii 10 and 14, gathered into one path and stroked once.
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * kPi * i / 24;
        cairo_move_to(cr, kWheelX + std::cos(a) * 10, kWheelY + std::sin(a) * 10);
        cairo_line_to(cr, kWheelX + std::cos(a) * 14, kWheelY + std::sin(a) * 14);
    }
    cairo_set_line_width(cr, 1);
    SetColor(cr, kBlack, 0.45);
    cairo_stroke(cr);
    // With y growing downward, 1.05π to 1.75π is the upper-left part of the rim, the part left
    // uncovered by the shell.
    cairo_arc(cr, kWheelX, kWheelY, 14.5, 1.05 * kPi, 1.75 * kPi);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, kAccentLight, 0.9);
    cairo_stroke(cr);

    // cx is 0 because the side outline ignores it.
    SoftShadow(cr, MouseSideOutline, 0, 6, 5);
    MouseSideOutline(cr, 0);
    SetVerticalGradient(cr, 128, 296, {66, 69, 76}, {24, 25, 29});
    cairo_fill(cr);
    // This clip lasts until the restore after the base band, so the highlight, edge darkening,
    // grip dots, seam and base all stay inside the shell.
    cairo_save(cr);
    MouseSideOutline(cr, 0);
    cairo_clip(cr);
    SetRadial(cr, 236, 160, 0, 170, {{0, kWhite, 0.13}, {1, kWhite, 0}});
    cairo_paint(cr);
    MouseSideOutline(cr, 0);
    cairo_set_line_width(cr, 26);
    SetColor(cr, kBlack, 0.30);
    cairo_stroke(cr);

    // Rubber grip: a field of fine dots over the rear flank.
    for (int y = 168; y < 268; y += 5) {
        // Alternate rows shift by 2px: y 168 gives 33, which is odd, so x starts at 274; y 173
        // gives 34, so x starts at 272. All dots form one path, filled once.
        for (int x = 272 + (y / 5 % 2) * 2; x < 372; x += 5) {
            cairo_rectangle(cr, x, y, 1.4, 1.4);
        }
    }
    // The gradient starts at x 262, so the dots fade in from the front of the grip.
    SetLinear(cr, 262, 0, 360, 0, {{0, kWhite, 0.0}, {0.4, kWhite, 0.07}, {1, kWhite, 0.04}});
    cairo_fill(cr);

    // Seam under the main button, and the dark base.
    cairo_move_to(cr, 40, 232);
    cairo_curve_to(cr, 80, 184, 160, 156, 250, 150);
    Groove(cr);
    // A band from row 276 down, clipped to the shell, darkens the base.
    cairo_rectangle(cr, 0, 276, width, 30);
    SetVerticalGradient(cr, 276, 296, {20, 21, 24}, {10, 10, 12});
    cairo_fill(cr);
    cairo_restore(cr);

    // Lit skirt along the base.
    const auto skirt = [cr] {
        cairo_move_to(cr, 66, 276.5);
        cairo_curve_to(cr, 150, 281, 282, 281, 350, 276.5);
    };
    skirt();
    StrokeGlow(cr, kAccent, 12, 0.4);
    skirt();
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, kAccentLight);
    cairo_stroke(cr);
    // The thin white outline comes last so it lies over the skirt and the shadow edge.
    MouseSideOutline(cr, 0);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kWhite, 0.15);
    cairo_stroke(cr);

    // The thumb panel: nine keys in a recessed, lit plate.
    constexpr double kLeft = 142;
    constexpr double kTop = 184;
    constexpr double kKeyW = 36;
    constexpr double kKeyH = 23;
    constexpr double kGap = 5;
    // 3 keys plus 2 gaps plus a 7px margin on each side gives 132 by 93; the plate starts 7px
    // above and left of the first key.
    constexpr double kPanelW = 3 * kKeyW + 2 * kGap + 14;
    constexpr double kPanelH = 3 * kKeyH + 2 * kGap + 14;
    RoundedRect(cr, kLeft - 7, kTop - 7, kPanelW, kPanelH, 10);
    SetVerticalGradient(cr, kTop - 7, kTop + kPanelH, {10, 10, 12}, {22, 23, 26});
    cairo_fill_preserve(cr);
    StrokeGlow(cr, kAccent, 6, 0.25);
    RoundedRect(cr, kLeft - 7, kTop - 7, kPanelW, kPanelH, 10);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kAccent, 0.75);
    cairo_stroke(cr);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Keys step 41 across and 28 down, each key size plus the gap.
            SmallKey(cr, kLeft + column * (kKeyW + kGap), kTop + row * (kKeyH + kGap), kKeyW, kKeyH,
                     5);
        }
    }
}

// value: the button number.
void PaintButtonNumber(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // The 1px margin keeps the 1.5px ring stroke inside the image.
    const double r = std::min(width, height) / 2.0 - 1;
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    SetVerticalGradient(cr, cy - r, cy + r, {30, 32, 36}, {12, 13, 15});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, kAccent);
    cairo_stroke(cr);
    // Two or more characters, that is 10 and above or any negative number, switch to the condensed
    // 9px font.
    const std::string number = std::to_string(args.value);
    DrawText(
        cr, number, 0, 0, width, height,
        {number.size() > 1 ? "DejaVu Sans Condensed Bold 9px" : "DejaVu Sans Bold 10px", kWhite});
}

// value 0: the empty bar, 1: its fill.
void PaintDpiBar(cairo_t* cr, int width, int height, const PaintArgs& args) {
    const double w = width;
    const double h = height;
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    // Only 0 draws the empty bar; any other value draws the fill.
    if (args.value == 0) {
        SetHorizontalGradient(cr, 0, w, {14, 15, 16}, {24, 25, 27});
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColor(cr, {62, 64, 70});
        cairo_stroke(cr);
        // Faint marks every 11 rows, stopping at least 4 rows above the bottom.
        for (int y = 11; y < height - 4; y += 11) {
            HLine(cr, 3, w - 3, y, kWhite, 0.05);
        }
        return;
    }
    SetVerticalGradient(cr, 0, h, kAccentLight, kAccentDeep);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kAccentLight, 0.8);
    cairo_stroke(cr);
    // Dark lines every 3 rows over the fill, then a 1px white line at x 2 as a highlight.
    for (int y = 3; y < height - 2; y += 3) {
        HLine(cr, 1, w - 1, y, kBlack, 0.18);
    }
    VLine(cr, 2, 2, h - 2, kWhite, 0.28);
}

// Three cells side by side: normal, pointer over, highlighted. The DPI number is drawn over
// the top 11 rows, so the indicator sits below them.
void PaintDpiLevel(cairo_t* cr, int width, int height, const PaintArgs&) {
    // cell can be fractional. Each pill is inset 5px from its cell sides and runs from row 14 to 4
    // rows above the bottom; radius h / 2 gives fully round ends. Example with width 90: pills at
    // x 5, 35 and 65, each 20 wide.
    const double cell = width / 3.0;
    for (int i = 0; i < 3; ++i) {
        const double x = cell * i + 5;
        const double y = 14;
        const double w = cell - 10;
        const double h = height - 18;
        RoundedRect(cr, x, y, w, h, h / 2);
        if (i == 2) {
            // The glow sits between save and restore so its settings do not leak, and the pill
            // path is rebuilt after it.
            cairo_save(cr);
            StrokeGlow(cr, kAccent, 7, 0.35);
            cairo_restore(cr);
            RoundedRect(cr, x, y, w, h, h / 2);
            SetVerticalGradient(cr, y, y + h, kAccentLight, kAccent);
            cairo_fill(cr);
        } else {
            // Cell 1, pointer over, uses a lighter grey with an accent outline at 0.8; cell 0 uses
            // darker grey with a grey outline.
            SetVerticalGradient(cr, y, y + h, i == 1 ? Rgb{92, 96, 104} : Rgb{56, 58, 63},
                                i == 1 ? Rgb{64, 67, 73} : Rgb{38, 40, 44});
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColor(cr, i == 1 ? kAccent : Rgb{74, 77, 83}, i == 1 ? 0.8 : 1.0);
            cairo_stroke(cr);
        }
    }
}

} // namespace zelkor9::skins
