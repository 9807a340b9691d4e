#pragma once

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zelkor9 {

class Region;

// An off-screen picture to paint into: 32-bit pixels with premultiplied alpha, a new canvas
// all black and transparent. Every operation takes device pixels with whole-pixel edges;
// rectangles have their right and bottom edges outside. Drawing composes over what is there
// (alpha blending) except Copy and StretchCopy, which replace the pixels as a block copy
// does.
//
// A canvas that could not be made (a side <= 0 or over 16384, or no memory) is null: it
// reports size 0 x 0 and every drawing call does nothing.
//
// Clipping nests: PushClip narrows what the following calls may touch to its rectangle
// within the current clip, PopClip undoes the last one (ClipScope pairs them). Nothing else
// changes state between calls.
//
// UI thread only (text goes through the thread's Pango font map). Move-only; Clone copies.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Canvas Clone() const;

    bool IsNull() const { return cr_ == nullptr; }
    int Width() const { return size_.width; }
    int Height() const { return size_.height; }
    Size GetSize() const { return size_; }
    Rect Bounds() const { return {0, 0, size_.width, size_.height}; }

    // Makes every pixel transparent black, inside the clip.
    void Clear();
    void Fill(const Rect& rect, Rgb colour);
    // Blends `colour` over the rectangle with `alpha` from 0 to 1.
    void Fill(const Rect& rect, Rgb colour, double alpha);

    // Block copies: the pixels of `source` (alpha included) replace those here. `sourceRect`
    // is clipped to the source; a copy of a canvas onto itself works as with overlapping
    // areas of a screen copy.
    void Copy(const Canvas& source, Point dest);
    void Copy(const Canvas& source, Point dest, const Rect& sourceRect);
    // `sourceRect` of `source` stretched to `dest`.
    void StretchCopy(const Canvas& source, const Rect& dest, const Rect& sourceRect,
                     Filter filter = Filter::Nearest);

    // The whole image (or `sourceRect` of it) stretched over `dest`, blended with its alpha
    // and `opacity`, sampled with `filter`. Edges stay sharp: pixels beyond the source
    // rectangle are never mixed in. A null image draws nothing.
    void DrawImage(const Image& image, const Rect& dest, double opacity = 1.0,
                   Filter filter = Filter::Good);
    void DrawImage(const Image& image, const Rect& dest, const Rect& sourceRect,
                   double opacity = 1.0, Filter filter = Filter::Good);
    // `image` unscaled with its top-left at `dest`: the cheap copy a ScaledImage ends in.
    void DrawImageAt(const Image& image, Point dest, double opacity = 1.0);

    // Text in one call: lays it out, draws it, forgets the layout. A control that draws the
    // same text every paint keeps a TextLayout instead.
    void DrawText(std::u16string_view text, const Rect& rect, const Font& font, Rgb colour,
                  unsigned format, TextMargins margins = {});
    void DrawText(std::string_view utf8, const Rect& rect, const Font& font, Rgb colour,
                  unsigned format, TextMargins margins = {});
    void DrawText(const TextLayout& layout, Rgb colour) { layout.Draw(*this, colour); }

    // Shapes, antialiased. Lines and outlines are `width` pixels wide and centred on the
    // pixel rows and columns they name: a 1 pixel line from (0,5) to (10,5) covers pixels 0
    // to 9 of row 5 (the end point is left out).
    void DrawLine(Point from, Point to, Rgb colour, int width = 1);
    void FrameRect(const Rect& rect, Rgb colour, int width = 1);
    void FillEllipse(const Rect& bounds, Rgb colour);
    void FrameEllipse(const Rect& bounds, Rgb colour, int width = 1);
    void FillRoundRect(const Rect& rect, int radius, Rgb colour);
    void FillPolygon(std::span<const Point> corners, Rgb colour);
    void FillRegion(const Region& region, Rgb colour);

    void PushClip(const Rect& rect);
    // The union of `rects` (nothing at all when empty).
    void PushClip(std::span<const Rect> rects);
    void PopClip();
    int ClipDepth() const { return clipDepth_; }
    // The clip's extent; the whole canvas without a clip.
    Rect ClipBounds() const;

    // The colour of a pixel with its alpha undone (black where transparent); empty outside.
    std::optional<Rgb> GetPixel(int x, int y) const;
    // The alpha of a pixel, 0 to 255; -1 outside.
    int Alpha(int x, int y) const;
    Rgb AverageColor() const;
    // Writes a PNG (for diagnostics and tests); false when it could not.
    bool SavePng(const std::string& path) const;

    // The cairo objects underneath, for the window layer and for measurements against raw
    // cairo. A caller that changes the context's state must restore it.
    cairo_t* Context() const { return cr_; }
    cairo_surface_t* Surface() const { return surface_; }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    Size size_;
    int clipDepth_ = 0;
};

// Narrows a canvas's clip for as long as it lives.
class ClipScope {
public:
    ClipScope(Canvas& canvas, const Rect& rect) : canvas_(canvas) { canvas_.PushClip(rect); }
    ~ClipScope() { canvas_.PopClip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Canvas& canvas_;
};

} // namespace zelkor9
