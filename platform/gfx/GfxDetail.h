#pragma once

// Inside the graphics layer only.

#include "platform/gfx/Geometry.h"

#include <cairo.h>
#include <optional>
#include <pango/pango.h>

namespace zelkor9::gfx_detail {

// The calling thread's context on the cairo font map: grey antialiasing, slight hinting and
// whole-pixel metrics, so text sits on pixel rows as window text does. Created on first use,
// kept for the thread's life.
PangoContext* SharedPangoContext();

// Pixel reads of an ARGB32 image surface, alpha undone.
std::optional<Rgb> ReadPixel(cairo_surface_t* surface, int x, int y);
int ReadAlpha(cairo_surface_t* surface, int x, int y);
Rgb AverageColor(cairo_surface_t* surface);

// Sets up `pattern` so that `sourceRect` of its surface covers `dest`, sampled with `filter`
// and never reading beyond the source rectangle.
cairo_pattern_t* StretchPattern(cairo_surface_t* surface, const Rect& dest, const Rect& sourceRect,
                                cairo_filter_t filter);

} // namespace zelkor9::gfx_detail
