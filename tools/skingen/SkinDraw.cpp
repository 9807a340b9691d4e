/*
 * Shared drawing helpers for the skin painters: colour blending, solid and gradient sources, path
 * builders, bevelled boxes, glows, one-pixel rules, the hexagon emblem and Pango text. Each
 * gradient setter builds a pattern, adds its stops, installs it as the source and drops its own
 * reference, so callers only need to add a path and fill or stroke. RoundedRect only adds a path.
 * The other drawing helpers build and consume their own path, and StrokeGlow consumes the
 * caller's. Colours use 0..255 channels, scaled to cairo's 0..1. ReleaseTextResources tears down
 * the text stack and belongs after the last DrawText.
 */
#include "tools/skingen/SkinDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <numbers>
#include <pango/pangocairo.h>
#include <string>

namespace zelkor9::skins {

// Linear blend per channel, without rounding: t=0 gives a and t=1 gives b. For example, a red
// channel of 40 blended toward 200 at t=0.25 gives 80.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// amount is the fraction moved toward white.
Rgb Lighter(Rgb c, double amount) {
    return Mix(c, kWhite, amount);
}

// Channels are 0..255, divided by 255 for cairo's 0..1 range.
void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

namespace {

void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0,
                                      alpha);
}

// cairo_set_source takes its own reference to the pattern. Dropping ours here leaves the context
// as the only owner.
void SetPattern(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

} // namespace

// Stops are added in list order. Their offsets run from 0 to 1 along the line from (x0, y0) to
// (x1, y1).
void SetLinear(cairo_t* cr, double x0, double y0, double x1, double y1,
               std::initializer_list<Stop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const Stop& stop : stops) {
        AddStop(pattern, stop.offset, stop.color, stop.alpha);
    }
    SetPattern(cr, pattern);
}

void SetRadial(cairo_t* cr, double cx, double cy, double r0, double r1,
               std::initializer_list<Stop> stops) {
    // Both circles share one centre, so the colour depends only on distance: offset 0 lies at r0
    // and offset 1 at r1.
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    for (const Stop& stop : stops) {
        AddStop(pattern, stop.offset, stop.color, stop.alpha);
    }
    SetPattern(cr, pattern);
}

// The gradient runs along y only, so every pixel in a row gets the same colour. Both stops share
// one alpha.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(pattern, 0, top, alpha);
    AddStop(pattern, 1, bottom, alpha);
    SetPattern(cr, pattern);
}

void SetHorizontalGradient(cairo_t* cr, double x0, double x1, Rgb left, Rgb right, double alphaLeft,
                           double alphaRight) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, 0, x1, 0);
    AddStop(pattern, 0, left, alphaLeft);
    AddStop(pattern, 1, right, alphaRight);
    SetPattern(cr, pattern);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side so opposite arcs cannot overlap. For example,
    // w=10, h=30, r=8 gives r=5.
    r = std::min({r, w / 2, h / 2});
    constexpr double kQuarter = std::numbers::pi / 2;
    // Starting a new sub-path keeps the first arc from being joined by a line to the previous
    // current point.
    cairo_new_sub_path(cr);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Corners are added clockwise from the top right. cairo_arc joins each arc to the previous one
    // with a straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -kQuarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kQuarter);
    cairo_arc(cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

void DrawBevel(cairo_t* cr, double x, double y, double w, double h, const Bevel& bevel) {
    RoundedRect(cr, x, y, w, h, bevel.radius);
    SetVerticalGradient(cr, y, y + h, bevel.top, bevel.bottom);
    cairo_fill(cr);
    // The highlight is a one-pixel row at y+1, clipped to the inner rounded shape so it stays
    // within the rounded corners. Its alpha peaks at bevel.highlight in the middle and drops to
    // 30% of that at both ends.
    if (bevel.highlight > 0) {
        // The highlight hugs the top edge inside the border, fading out towards the sides.
        cairo_save(cr);
        RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, std::max(0.0, bevel.radius - 1));
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_linear(x, 0, x + w, 0);
        AddStop(pattern, 0, kWhite, bevel.highlight * 0.3);
        AddStop(pattern, 0.5, kWhite, bevel.highlight);
        AddStop(pattern, 1, kWhite, bevel.highlight * 0.3);
        SetPattern(cr, pattern);
        cairo_rectangle(cr, x, y + 1, w, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The border is stroked on half pixels with the radius reduced by 0.5. The 1-px line then sits
    // on the outer pixel ring and follows the fill's curve.
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, std::max(0.0, bevel.radius - 0.5));
    SetColor(cr, bevel.border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Strokes the current path six times, from wide and faint to narrow and strong. Each pass uses
// width*(1-t)+0.5 and alpha*(0.25+t*t), for t = 0, 1/6, … 5/6. With width 10 and alpha 0.25, the
// passes run from 10.5 px at 0.0625 down to about 2.2 px at 0.236.
void StrokeGlow(cairo_t* cr, Rgb c, double width, double alpha) {
    constexpr int kSteps = 6;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        cairo_set_line_width(cr, width * (1 - t) + 0.5);
        SetColor(cr, c, alpha * (0.25 + t * t));
        cairo_stroke_preserve(cr);
    }
    // cairo_save does not cover the path, so the path is cleared here. The caller's path is
    // consumed, as with a plain stroke.
    cairo_new_path(cr);
    cairo_restore(cr);
}

// A filled rectangle one pixel high on an integer row covers exactly one pixel row. A 1-px stroke
// on an integer coordinate would blur over two rows.
void HLine(cairo_t* cr, double x0, double x1, int y, Rgb c, double alpha) {
    cairo_rectangle(cr, x0, y, x1 - x0, 1);
    SetColor(cr, c, alpha);
    cairo_fill(cr);
}

void VLine(cairo_t* cr, int x, double y0, double y1, Rgb c, double alpha) {
    cairo_rectangle(cr, x, y0, 1, y1 - y0);
    SetColor(cr, c, alpha);
    cairo_fill(cr);
}

// down gives a V pointing down, 2*size wide and size tall. Otherwise the result is a > pointing
// right, size wide and 2*size tall. Save and restore keep the width, caps and joins local.
void Chevron(cairo_t* cr, double cx, double cy, double size, bool down, Rgb c, double width) {
    cairo_save(cr);
    if (down) {
        cairo_move_to(cr, cx - size, cy - size / 2);
        cairo_line_to(cr, cx, cy + size / 2);
        cairo_line_to(cr, cx + size, cy - size / 2);
    } else {
        cairo_move_to(cr, cx - size / 2, cy - size);
        cairo_line_to(cr, cx + size / 2, cy);
        cairo_line_to(cr, cx - size / 2, cy + size);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, c);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Filled triangle whose tip lies 0.6*size from cy in the pointing direction. Its base is 2*size
// wide and lies 0.5*size on the other side of cy.
void Arrow(cairo_t* cr, double cx, double cy, double size, bool up, Rgb c) {
    const double dir = up ? -1 : 1;
    cairo_move_to(cr, cx, cy + dir * size * 0.6);
    cairo_line_to(cr, cx + size, cy - dir * size * 0.5);
    cairo_line_to(cr, cx - size, cy - dir * size * 0.5);
    cairo_close_path(cr);
    SetColor(cr, c);
    cairo_fill(cr);
}

void Emblem(cairo_t* cr, double cx, double cy, double radius, Rgb line, Rgb fillTop,
            Rgb fillBottom) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Hexagon with a point at the top.
    for (int i = 0; i < 6; ++i) {
        // Vertices every 60 degrees, starting at -90, so the first vertex sits straight above the
        // centre.
        const double angle = std::numbers::pi / 3 * i - std::numbers::pi / 2;
        const double x = radius * std::cos(angle);
        const double y = radius * std::sin(angle);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    SetVerticalGradient(cr, -radius, radius, Mix(fillTop, kWhite, 0.02), fillBottom);
    cairo_fill_preserve(cr);
    // The outline is 9% of the radius but never thinner than 1 px. Miter joins keep the hexagon's
    // corners sharp.
    cairo_set_line_width(cr, std::max(1.0, radius * 0.09));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    SetColor(cr, line);
    cairo_stroke(cr);

    // A slanted Z: two bars joined by a diagonal, in unit coordinates of the hexagon.
    static constexpr std::array<std::array<double, 2>, 10> kZ{{{-0.40, -0.44},
                                                               {0.46, -0.44},
                                                               {0.46, -0.27},
                                                               {-0.06, 0.25},
                                                               {0.40, 0.25},
                                                               {0.40, 0.44},
                                                               {-0.46, 0.44},
                                                               {-0.46, 0.27},
                                                               {0.06, -0.25},
                                                               {-0.40, -0.25}}};
    // At 0.92 of the radius, the Z's widest points (±0.46) stay well inside the hexagon's flat
    // sides.
    const double scale = radius * 0.92;
    for (std::size_t i = 0; i < kZ.size(); ++i) {
        const double x = kZ[i][0] * scale;
        const double y = kZ[i][1] * scale;
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    // The fill fades from white at -radius/2 to the line colour at +radius/2, and holds each end
    // colour beyond those rows.
    SetVerticalGradient(cr, -radius * 0.5, radius * 0.5, kWhite, line);
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawText(cairo_t* cr, std::string_view text, double x, double y, double w, double h,
              const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Fixed rendering options, so the same text gives the same pixels on every run.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Needed after changing the context's font options, so the layout drops any metrics computed
    // with the old options.
    pango_layout_context_changed(layout);

    // Copied into a std::string so Pango receives a nul-terminated description.
    const std::string font(style.font);
    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (style.letterSpacing != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(
                                               std::lround(style.letterSpacing * PANGO_SCALE))));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    if (style.markup) {
        pango_layout_set_markup(layout, text.data(), static_cast<int>(text.size()));
    } else {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    }

    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // With centreInk, alignment uses the visible glyph box. Otherwise it uses the logical box,
    // which includes spacing around the glyphs.
    if (!style.centreInk) {
        ink = logical;
    }
    double left = x - ink.x;
    switch (style.align) {
    case Align::Left:
        break;
    case Align::Center:
        left = x + (w - ink.width) / 2.0 - ink.x;
        break;
    case Align::Right:
        left = x + w - ink.width - ink.x;
        break;
    }
    // The text is always centred vertically in h, and subtracting ink.y places the box rather than
    // the layout origin. As a horizontal example, Center with x 305, w 13, width 9 and ink.x 1
    // gives left 306.
    const double top = y + (h - ink.height) / 2.0 - ink.y;
    // Rounding to whole pixels keeps the glyphs on the pixel grid.
    cairo_move_to(cr, std::round(left), std::round(top));
    SetColor(cr, style.color, style.alpha);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Drops the default font map and the global caches of cairo and fontconfig. Call it only after the
// last DrawText, since later layouts would rely on the state torn down here.
void ReleaseTextResources() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace zelkor9::skins
