/*
 * Paints the window-level skin images: dialog and progress frames, the stretchable panel box, the
 * main window background, the colour palette and the application icon. The public painters stack
 * private pieces back to front: body or background first, then title bar, then optional footer,
 * and WindowBorder last so the outer edge stays on top. Most drawing goes through cairo paths and
 * the SkinDraw helpers. PaintPalette also writes pixels straight into the target image surface for
 * its hue field and swatch grid. Those writes sit between a flush and a mark-dirty call.
 */
#include "tools/skingen/Painters.h"
#include "tools/skingen/SkinDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// Window backgrounds, dialog frames, the colour palette and the application icon.

namespace zelkor9::skins {

namespace {

// Height of the title bar band. TitleBar also paints a one-pixel accent rule and a six-row glow
// below this height, so both land on whatever was drawn under the bar.
constexpr int kTitleBar = 28;

// Fills rows 0 to height with a faint highlight on row 0. The rule and glow drawn at the end lie
// below that band, which is why callers paint the body before calling this.
void TitleBar(cairo_t* cr, int width, int height) {
    cairo_rectangle(cr, 0, 0, width, height);
    SetVerticalGradient(cr, 0, height, {50, 52, 57}, {36, 37, 41});
    cairo_fill(cr);
    HLine(cr, 0, width, 0, kWhite, 0.07);

    // A few slanted strokes towards the right end: texture, kept clear of the close button.
    cairo_save(cr);
    // The clip keeps the slanted strokes inside the bar. Each stroke rises from the bottom edge
    // and runs right by height pixels, and without the clip they would spill onto the rule below.
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_set_line_width(cr, 2);
    // Fourteen strokes, at x = width-150, width-143, … width-59. With height 28 the last one ends
    // at width-31 on row 0.
    for (int x = width - 150; x < width - 58; x += 7) {
        cairo_move_to(cr, x, height);
        cairo_line_to(cr, x + height, 0);
    }
    // The stroke colour fades from transparent at width-150 to alpha 0.06 at width-30, so the
    // texture strengthens towards the right.
    SetHorizontalGradient(cr, width - 150, width - 30, kWhite, kWhite, 0.0, 0.06);
    cairo_stroke(cr);
    cairo_restore(cr);

    // An accent tab at the left end, before the title text.
    cairo_rectangle(cr, 1, 7, 3, height - 14);
    SetVerticalGradient(cr, 7, height - 7, kAccentLight, kAccent);
    cairo_fill(cr);

    // Accent rule under the bar, strong on the left, and its faint glow.
    cairo_rectangle(cr, 0, height, width, 1);
    // Alpha falls from 1 at x=0 to 0.12 at the right edge.
    SetHorizontalGradient(cr, 0, width, kAccent, kAccent, 1.0, 0.12);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, height + 1, width, 6);
    // Six rows whose accent alpha drops from 0.10 to 0 going down.
    SetLinear(cr, 0, height + 1, 0, height + 7, {{0, kAccent, 0.10}, {1, kAccent, 0.0}});
    cairo_fill(cr);
}

// Fills rows top to height, then draws a dark line on row top and a faint light line under it.
// Both lines are inset one pixel at each side, clear of the window border.
void Footer(cairo_t* cr, int width, int height, int top) {
    cairo_rectangle(cr, 0, top, width, height - top);
    SetVerticalGradient(cr, top, height, {28, 29, 31}, {22, 23, 25});
    cairo_fill(cr);
    HLine(cr, 1, width - 1, top, {17, 17, 19});
    HLine(cr, 1, width - 1, top + 1, kWhite, 0.04);
}

// Two one-pixel strokes on half-pixel coordinates, so each lights exactly one ring of pixels. The
// outer ring is at 0 and width-1, and a faint highlight sits one pixel further in. Painters call
// this last so nothing covers it.
void WindowBorder(cairo_t* cr, int width, int height) {
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    SetColor(cr, {78, 81, 87});
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, 1.5, width - 3, height - 3);
    SetColor(cr, kWhite, 0.035);
    cairo_stroke(cr);
}

void DialogBody(cairo_t* cr, int width, int height) {
    cairo_rectangle(cr, 0, 0, width, height);
    SetVerticalGradient(cr, 0, height, {35, 36, 39}, {26, 27, 29});
    cairo_fill(cr);
}

// The progress dialog copies rows 66 to 77 of the full frame over the empty one.
constexpr int kProgressTop = 66;
constexpr int kProgressRows = 12;

// The mouse picture's area of the main window.
constexpr double kPictureLeft = 437;
constexpr double kPictureTop = 171;
constexpr double kPictureSize = 400;

// Strokes an L at each corner of the box. Each corners entry holds a corner point and the signs
// that turn its two arms inward; for example, {x+w, y, -1, 1} draws arms going left and down. All
// four Ls share one path and one stroke.
void HudBrackets(cairo_t* cr, double x, double y, double w, double h, double arm) {
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    const std::array<std::array<double, 4>, 4> corners{
        {{x, y, 1, 1}, {x + w, y, -1, 1}, {x, y + h, 1, -1}, {x + w, y + h, -1, -1}}};
    for (const auto& c : corners) {
        cairo_move_to(cr, c[0] + c[2] * arm, c[1]);
        cairo_line_to(cr, c[0], c[1]);
        cairo_line_to(cr, c[0], c[1] + c[3] * arm);
    }
    SetColor(cr, kAccent, 0.45);
    cairo_stroke(cr);
}

// The colour palette: a hue/saturation field and a grid of ready colours on the frame colour
// RGB(15,15,15), which the dialog ignores when it is picked.
struct PickArea {
    int left;
    int top;
    int right; // exclusive
    // Also exclusive: sizes are right - left and bottom - top, and the fill loops stop short of
    // both.
    int bottom;
};

constexpr PickArea kHueField{18, 26, 222, 270};
constexpr PickArea kSwatchGrid{244, 26, 473, 190};
constexpr PickArea kCurrentSwatch{245, 212, 303, 270};

struct Rgb8 {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// Writes one opaque pixel as a native-endian 0xAARRGGBB word, the layout of cairo's ARGB32 and
// RGB24 image formats. The surface must be such an image surface and x, y must lie inside it;
// nothing is checked. With alpha 255, premultiplied and straight values are the same.
void PutPixel(cairo_surface_t* surface, int x, int y, Rgb8 c) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t pixel =
        0xFF000000U | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
    std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4,
                &pixel, 4);
}

// Maps 0..1 to 0..255 with rounding and clamps anything outside that range. For example, 0.5 gives
// lround(127.5) = 128.
uint8_t Channel(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

// Hue in degrees, saturation 0..1, full value.
Rgb8 HueSaturation(double hue, double saturation) {
    // HSV-to-RGB with value fixed at 1. h picks one of six 60-degree sectors, and f is the
    // position inside that sector. Example: hue 90, saturation 1 gives h=1.5, sector 1, f=0.5,
    // q=0.5, p=0, so the result is {128, 255, 0}.
    const double h = std::fmod(hue, 360.0) / 60.0;
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    const double p = 1 - saturation;
    const double q = 1 - saturation * f;
    const double t = 1 - saturation * (1 - f);
    switch (sector) {
    case 0:
        return {Channel(1), Channel(t), Channel(p)};
    case 1:
        return {Channel(q), Channel(1), Channel(p)};
    case 2:
        return {Channel(p), Channel(1), Channel(t)};
    case 3:
        return {Channel(p), Channel(q), Channel(1)};
    case 4:
        return {Channel(t), Channel(p), Channel(1)};
    default:
        return {Channel(1), Channel(p), Channel(q)};
    }
}

// Moves each channel the fraction t of the way toward the grey level other: t=0 keeps c and t=1
// gives other. Pure red mixed with 255 at 0.5 gives {255, 128, 128}.
Rgb8 MixWith(Rgb8 c, uint8_t other, double t) {
    const auto mix = [&](uint8_t v) {
        return static_cast<uint8_t>(std::lround(v + (other - v) * t));
    };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

// Row 0 of the swatch grid and the base for rows 1, 2 and 4, with one entry per column.
constexpr std::array<Rgb8, 8> kPureColours{{{255, 0, 0},
                                            {255, 128, 0},
                                            {255, 255, 0},
                                            {0, 255, 0},
                                            {0, 255, 255},
                                            {0, 0, 255},
                                            {128, 0, 255},
                                            {255, 0, 255}}};

// Row 3 of the grid, used as stored.
constexpr std::array<Rgb8, 8> kFavourites{{{255, 0, 128},
                                           {255, 191, 0},
                                           {128, 255, 0},
                                           {0, 255, 128},
                                           {0, 128, 255},
                                           {53, 160, 222},
                                           {191, 0, 255},
                                           {255, 105, 180}}};

constexpr int kGridColumns = 8;
constexpr int kGridRows = 6;
constexpr int kGridGap = 3;

// Six rows by eight columns: pure colours, half toward white, half toward black, favourites, 78%
// toward white, and a grey ramp. column must be 0..7, because it indexes the eight-entry tables
// unchecked.
Rgb8 GridColour(int row, int column) {
    const auto i = static_cast<std::size_t>(column);
    switch (row) {
    case 0:
        return kPureColours[i];
    case 1:
        return MixWith(kPureColours[i], 255, 0.5);
    case 2:
        return MixWith(kPureColours[i], 0, 0.5);
    case 3:
        return kFavourites[i];
    case 4:
        return MixWith(kPureColours[i], 255, 0.78);
    default: {
        // Grey ramp from 255 at column 0 to 0 at column 7. The +3 rounds the division by 7; for
        // example, column 1 gives 255 - 258/7 = 219.
        const auto grey = static_cast<uint8_t>(255 - (column * 255 + 3) / 7);
        return {grey, grey, grey};
    }
    }
}

// Strokes half a pixel outside the area, lighting columns left-1 and right and rows top-1 and
// bottom. The frame therefore surrounds the pixels PaintPalette writes later without touching
// them.
void OutlineArea(cairo_t* cr, PickArea area, Rgb c) {
    cairo_rectangle(cr, area.left - 0.5, area.top - 0.5, area.right - area.left + 1,
                    area.bottom - area.top + 1);
    cairo_set_line_width(cr, 1);
    SetColor(cr, c);
    cairo_stroke(cr);
}

} // namespace

// value: top of the footer band that holds the dialog's buttons (0: no footer).
void PaintDialogFrame(cairo_t* cr, int width, int height, const PaintArgs& args) {
    // Back to front: body, then the bar (whose under-rule spills onto the body), then the footer,
    // then the border.
    DialogBody(cr, width, height);
    TitleBar(cr, width, kTitleBar);
    // A value of 0 or less skips the footer; a positive value is the row where the footer band
    // starts.
    if (args.value > 0) {
        Footer(cr, width, height, args.value);
    }
    WindowBorder(cr, width, height);
}

void PaintProgressFrame(cairo_t* cr, int width, int height, const PaintArgs& args) {
    DialogBody(cr, width, height);
    TitleBar(cr, width, kTitleBar);
    // A dark line on row 65, just above the copied band, and a lighter one on row 78, just below
    // it.
    HLine(cr, 0, width, kProgressTop - 1, {10, 10, 11});
    HLine(cr, 0, width, kProgressTop + kProgressRows, {60, 62, 67});
    cairo_rectangle(cr, 0, kProgressTop, width, kProgressRows);
    // Look::Normal gives the empty trough. Every other look gives the filled band that the dialog
    // copies over it.
    if (args.look == Look::Normal) {
        SetVerticalGradient(cr, kProgressTop, kProgressTop + kProgressRows, {11, 12, 13},
                            {20, 21, 23});
        cairo_fill(cr);
    } else {
        SetVerticalGradient(cr, kProgressTop, kProgressTop + kProgressRows, kAccentLight,
                            kAccentDeep);
        cairo_fill(cr);
        // Diagonal bands and a sheen along the top.
        cairo_save(cr);
        cairo_rectangle(cr, 0, kProgressTop, width, kProgressRows);
        cairo_clip(cr);
        // Parallelograms 8 px wide every 16 px, each leaning right by kProgressRows pixels across
        // the band. Starting at -kProgressRows lets the first one already cross the left edge.
        for (int x = -kProgressRows; x < width; x += 16) {
            cairo_move_to(cr, x, kProgressTop + kProgressRows);
            cairo_line_to(cr, x + 8, kProgressTop + kProgressRows);
            cairo_line_to(cr, x + 8 + kProgressRows, kProgressTop);
            cairo_line_to(cr, x + kProgressRows, kProgressTop);
            cairo_close_path(cr);
        }
        SetColor(cr, kWhite, 0.10);
        cairo_fill(cr);
        cairo_restore(cr);
        // A bright line on the first row of the filled band, drawn after the clip is restored.
        HLine(cr, 0, width, kProgressTop, kWhite, 0.35);
    }
    WindowBorder(cr, width, height);
}

// The panel boxes of the main window: stretched to boxes of many shapes, so it has square
// corners and a soft border that survives the stretch.
void PaintPanelFrame(cairo_t* cr, int width, int height, const PaintArgs&) {
    cairo_rectangle(cr, 0, 0, width, height);
    SetVerticalGradient(cr, 0, height, {38, 39, 43}, {30, 31, 34});
    cairo_fill(cr);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_set_line_width(cr, 1);
    SetColor(cr, {60, 62, 67});
    cairo_stroke(cr);
    // Highlight on row 1, inset to stay inside the one-pixel border.
    HLine(cr, 1, width - 1, 1, kWhite, 0.05);
}

void PaintMainBackground(cairo_t* cr, int width, int height, const PaintArgs&) {
    cairo_rectangle(cr, 0, 0, width, height);
    SetVerticalGradient(cr, 0, height, {27, 28, 31}, {14, 15, 17});
    cairo_fill(cr);

    // A fine dot grid for depth.
    for (int y = 60; y < height - 24; y += 8) {
        for (int x = 4; x < width; x += 8) {
            cairo_rectangle(cr, x, y, 1, 1);
        }
    }
    // All the dots form one path and are filled once with near-transparent white.
    SetColor(cr, kWhite, 0.022);
    cairo_fill(cr);

    // Light behind the mouse picture.
    const double cx = kPictureLeft + kPictureSize / 2;
    // The centre of the picture square, (637, 371), around which both lights are placed.
    const double cy = kPictureTop + kPictureSize / 2;
    // Radius 320 reaches past the square's corners, which are about 283 px from the centre. The
    // fill covers the whole image so no path edge cuts the glow.
    SetRadial(cr, cx, cy, 0, 320, {{0, kAccent, 0.16}, {0.55, kAccent, 0.05}, {1, kAccent, 0}});
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    // A lit floor under the mouse.
    cairo_save(cr);
    // The floor sits 34 px above the picture's bottom edge, at y 537. Scaling y by 0.15 flattens
    // the 180-px circle into a 360 by 54 ellipse.
    cairo_translate(cr, cx, kPictureTop + kPictureSize - 34);
    cairo_scale(cr, 1, 0.15);
    cairo_arc(cr, 0, 0, 180, 0, 2 * kPi);
    SetRadial(cr, 0, 0, 0, 180, {{0, kAccent, 0.18}, {0.7, kAccent, 0.06}, {1, kAccent, 0.0}});
    cairo_fill(cr);
    // The ring path is built in scaled space but stroked after restore. It keeps its ellipse
    // shape, while its 1-px line width is not squashed.
    cairo_arc(cr, 0, 0, 150, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, kAccent, 0.22);
    cairo_stroke(cr);
    // The half-pixel inset puts the 18-px bracket arms on the square's outermost pixels.
    HudBrackets(cr, kPictureLeft + 0.5, kPictureTop + 0.5, kPictureSize - 1, kPictureSize - 1, 18);

    // Top bar.
    constexpr int kTopBar = 54;
    cairo_rectangle(cr, 0, 0, width, kTopBar);
    SetVerticalGradient(cr, 0, kTopBar, {40, 42, 46}, {27, 28, 31});
    cairo_fill(cr);
    HLine(cr, 0, width, 0, kWhite, 0.07);
    cairo_rectangle(cr, 0, kTopBar, width, 1);
    // Rule under the 54-px bar, brightest at the centre and fading to 0.15 alpha at both ends.
    SetLinear(cr, 0, 0, width, 0, {{0, kAccent, 0.15}, {0.5, kAccent, 1}, {1, kAccent, 0.15}});
    cairo_fill(cr);
    HLine(cr, 0, width, kTopBar + 1, {8, 8, 9}, 0.6);

    // Footer band.
    constexpr int kFooter = 22;
    // The footer takes the bottom 22 rows.
    Footer(cr, width, height, height - kFooter);
    WindowBorder(cr, width, height);
}

void PaintPalette(cairo_t* cr, int width, int height, const PaintArgs&) {
    cairo_rectangle(cr, 0, 0, width, height);
    SetColor(cr, kInk);
    cairo_fill(cr);
    constexpr int kBar = 21;
    cairo_rectangle(cr, 0, 0, width, kBar);
    SetVerticalGradient(cr, 0, kBar, {50, 52, 57}, {36, 37, 41});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, kBar, width, 1);
    SetHorizontalGradient(cr, 0, width, kAccent, kAccent, 1.0, 0.12);
    cairo_fill(cr);
    // Emblem of radius 7, centred vertically in the 21-px bar at 10.5.
    Emblem(cr, 13, 10.5, 7, kAccent, {40, 44, 50}, {20, 22, 25});

    OutlineArea(cr, kHueField, {64, 66, 71});
    OutlineArea(cr, kSwatchGrid, {64, 66, 71});
    OutlineArea(cr, kCurrentSwatch, {64, 66, 71});
    const TextStyle letters{"DejaVu Sans Bold 11px", {140, 143, 150}};
    // R, G and B labels just right of the current-colour swatch, which ends at x 303.
    DrawText(cr, "R", 305, 212, 13, 18, letters);
    DrawText(cr, "G", 305, 235, 13, 18, letters);
    DrawText(cr, "B", 305, 258, 13, 18, letters);
    WindowBorder(cr, width, height);

    // The next loops write straight into image memory. Flushing first makes pending cairo drawing
    // land before those writes.
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_flush(surface);
    const int fieldWidth = kHueField.right - kHueField.left;
    const int fieldHeight = kHueField.bottom - kHueField.top;
    for (int y = 0; y < fieldHeight; ++y) {
        // Saturation runs from 1 on the top row to 0 on row 243. Hue runs across the 204 columns
        // and never reaches 360.
        const double saturation = 1.0 - static_cast<double>(y) / (fieldHeight - 1);
        for (int x = 0; x < fieldWidth; ++x) {
            const double hue = 360.0 * x / fieldWidth;
            PutPixel(surface, kHueField.left + x, kHueField.top + y,
                     HueSaturation(hue, saturation));
        }
    }
    // Adding one gap lets each cell take an equal share and then give the gap back, so the last
    // cell ends exactly at right. With a width of 232, cells are 26 px wide from x 244, and column
    // 7 spans 447 to 473.
    const int gridWidth = kSwatchGrid.right - kSwatchGrid.left + kGridGap;
    const int gridHeight = kSwatchGrid.bottom - kSwatchGrid.top + kGridGap;
    for (int row = 0; row < kGridRows; ++row) {
        // Integer division spreads the rounding across rows: row 0 covers rows 26 to 50 and row 5
        // covers 165 to 190.
        const int top = kSwatchGrid.top + row * gridHeight / kGridRows;
        const int bottom = kSwatchGrid.top + (row + 1) * gridHeight / kGridRows - kGridGap;
        for (int column = 0; column < kGridColumns; ++column) {
            const int left = kSwatchGrid.left + column * gridWidth / kGridColumns;
            const int right = kSwatchGrid.left + (column + 1) * gridWidth / kGridColumns - kGridGap;
            const Rgb8 colour = GridColour(row, column);
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    PutPixel(surface, x, y, colour);
                }
            }
        }
    }
    // Tells cairo the pixels changed outside its own drawing calls.
    cairo_surface_mark_dirty(surface);
}

void PaintAppIcon(cairo_t* cr, int width, int height, const PaintArgs&) {
    const double w = width;
    const double h = height;
    // The corner radius is 20% of the width. The 1-px inset keeps the 1.5-px outline from being
    // cut at the image edge.
    RoundedRect(cr, 1, 1, w - 2, h - 2, w * 0.2);
    SetVerticalGradient(cr, 0, h, {48, 51, 56}, {16, 17, 19});
    // fill_preserve keeps the rounded path so the outline strokes the same shape.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, kAccent, 0.8);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2, w * 0.30, 0, 2 * kPi);
    // A glow ring at 30% of the width, beneath the emblem of radius 36%. A 32-px icon, for
    // example, gets a 9.6-px ring and an 11.5-px emblem.
    StrokeGlow(cr, kAccent, w * 0.16, 0.25);
    Emblem(cr, w / 2, h / 2, w * 0.36, kAccent, {44, 48, 54}, {18, 20, 23});
}

} // namespace zelkor9::skins
