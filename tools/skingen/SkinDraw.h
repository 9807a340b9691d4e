#pragma once

// Drawing vocabulary shared by the skin painters: the colours of the look, rounded shapes,
// gradients, glyphs and lettering. Everything works on a cairo context in image pixels.

#include <cairo.h>
#include <initializer_list>
#include <string_view>

namespace zelkor9::skins {

struct Rgb {
    double r;
    double g;
    double b;
};

// The palette of the look. Surfaces go from kInk (deepest) to kHigh; kText is the normal text
// grey of the controls; kAccent is the one accent colour.
inline constexpr Rgb kInk{15, 15, 15};
inline constexpr Rgb kWell{22, 23, 25};
inline constexpr Rgb kSurface{31, 31, 31};
inline constexpr Rgb kRaised{50, 50, 50};
inline constexpr Rgb kHigh{75, 75, 75};
inline constexpr Rgb kText{180, 180, 180};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kAccent{53, 160, 222};
inline constexpr Rgb kAccentLight{130, 203, 245};
inline constexpr Rgb kAccentDeep{24, 86, 124};
inline constexpr Rgb kEdge{78, 80, 85};
inline constexpr Rgb kRecord{226, 58, 58};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double amount);

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);

struct Stop {
    double offset;
    Rgb color;
    double alpha = 1.0;
};

// Gradients through any number of stops as the source.
void SetLinear(cairo_t* cr, double x0, double y0, double x1, double y1,
               std::initializer_list<Stop> stops);
void SetRadial(cairo_t* cr, double cx, double cy, double r0, double r1,
               std::initializer_list<Stop> stops);

// Vertical linear gradient from y0 (top colour) to y1 (bottom colour) as the source.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom,
                         double alpha = 1.0);
void SetHorizontalGradient(cairo_t* cr, double x0, double x1, Rgb left, Rgb right,
                           double alphaLeft = 1.0, double alphaRight = 1.0);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// A surface with a soft top highlight and a crisp border, the body of buttons and fields.
struct Bevel {
    Rgb top;
    Rgb bottom;
    Rgb border;
    double highlight; // alpha of the 1-px inner line along the top
    double radius;
};
void DrawBevel(cairo_t* cr, double x, double y, double w, double h, const Bevel& bevel);

// A soft glow: the current path stroked several times, wide and faint to narrow.
void StrokeGlow(cairo_t* cr, Rgb c, double width, double alpha);

// Crisp 1-px lines on the pixel grid.
void HLine(cairo_t* cr, double x0, double x1, int y, Rgb c, double alpha = 1.0);
void VLine(cairo_t* cr, int x, double y0, double y1, Rgb c, double alpha = 1.0);

// Chevron pointing down (or right) centred at (cx, cy), half-width `size`.
void Chevron(cairo_t* cr, double cx, double cy, double size, bool down, Rgb c, double width);
// Solid triangle arrow pointing up or down, centred at (cx, cy).
void Arrow(cairo_t* cr, double cx, double cy, double size, bool up, Rgb c);

// The product emblem (a hexagon holding a Z) centred at (cx, cy), `radius` to the corners.
void Emblem(cairo_t* cr, double cx, double cy, double radius, Rgb line, Rgb fillTop,
            Rgb fillBottom);

enum class Align { Left, Center, Right };

struct TextStyle {
    std::string_view font; // a Pango font description, e.g. "DejaVu Sans Bold 9px"
    Rgb color;
    double alpha = 1.0;
    Align align = Align::Center;
    double letterSpacing = 0; // extra pixels between letters
    bool markup = false;      // the text is Pango markup (spans with their own colours)
    bool centreInk = true;    // centre the glyphs' ink, not the line box (for lettering)
};

// Lays `text` out in one line, centred vertically in the box (x, y, w, h) and aligned
// horizontally as the style says, on whole pixels.
void DrawText(cairo_t* cr, std::string_view text, double x, double y, double w, double h,
              const TextStyle& style);

// Frees the font caches that Pango, fontconfig and cairo keep for the whole process, so that
// a leak checker sees a clean exit. Call when nothing is being drawn; drawing text later sets
// them up again.
void ReleaseTextResources();

} // namespace zelkor9::skins
