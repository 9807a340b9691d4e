/*
 * Wraps a cairo ARGB32 image surface and a drawing context that are created together and freed
 * together; a canvas whose context is null does nothing when asked to draw. Most drawing methods
 * set a source, build a path and fill or stroke it, composing with the OVER operator. Copy and
 * StretchCopy switch to SOURCE so pixels are replaced, then switch back, and first snapshot the
 * pixels when a canvas copies onto itself. The helpers in gfx_detail read the premultiplied pixel
 * memory directly and undo the alpha. Clips are cairo save/restore pairs counted in clipDepth_, so
 * each PushClip needs its own PopClip.
 */
#include "platform/gfx/Canvas.h"

#include "platform/gfx/GfxDetail.h"
#include "platform/gfx/Region.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace zelkor9 {

namespace {

// Upper limit for each side: the constructor refuses larger canvases, and ClipBounds clamps its
// right and bottom edges to it.
constexpr int kMaxCanvasSide = 16384;

// Maps 0–255 channels to cairo's 0–1 range as an opaque source. For example, 128 becomes about
// 0.502.
void SetColour(cairo_t* cr, Rgb colour) {
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
}

// Rect edges are exclusive, so Width() is exactly right − left. Each call adds a separate
// rectangle to the current path, so several calls can be filled or clipped together.
void AddRect(cairo_t* cr, const Rect& r) {
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
}

// Good, and any value not listed, falls through to CAIRO_FILTER_GOOD.
cairo_filter_t CairoFilter(Filter filter) {
    switch (filter) {
    case Filter::Nearest:
        return CAIRO_FILTER_NEAREST;
    case Filter::Best:
        return CAIRO_FILTER_BEST;
    case Filter::Good:
        break;
    }
    return CAIRO_FILTER_GOOD;
}

// Keeps a rounded-up clip edge within 0 to kMaxCanvasSide.
int ClampSide(int value) {
    return std::clamp(value, 0, kMaxCanvasSide);
}

// `sourceRect` clipped to `bounds`, with `dest` moved by what was cut off the top-left.
bool ClipCopy(const Rect& bounds, Rect& sourceRect, Point& dest) {
    // Example: bounds 0,0,100,100, sourceRect −10,5,50,60 and dest (20,30) give the clip
    // 0,5,50,60, and dest moves to (30,30). On false, neither out-parameter is touched.
    const Rect clipped = sourceRect.Intersect(bounds);
    if (clipped.IsEmpty()) {
        return false;
    }
    dest.x += clipped.left - sourceRect.left;
    dest.y += clipped.top - sourceRect.top;
    sourceRect = clipped;
    return true;
}

} // namespace

namespace gfx_detail {

// Returns nothing for a null surface or a point outside it. Otherwise it reads the native-endian
// 32-bit ARGB word, with alpha in the top byte and then red, green and blue.
std::optional<Rgb> ReadPixel(cairo_surface_t* surface, int x, int y) {
    if (surface == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface)) {
        return std::nullopt;
    }
    // Cairo may still hold drawing it has not written to memory; flushing first makes the raw
    // bytes current.
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    uint32_t pixel = 0;
    // memcpy reads the four bytes without relying on pointer alignment or type punning.
    std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
    const uint32_t a = pixel >> 24;
    if (a == 0) {
        return Rgb{};
    }
    // Divides the premultiplied channel by alpha, rounding to nearest. For example, a=128 and c=64
    // give (16320+64)/128 = 128.
    const auto undo = [a](uint32_t c) { return static_cast<uint8_t>((c * 255 + a / 2) / a); };
    return Rgb{undo((pixel >> 16) & 0xFF), undo((pixel >> 8) & 0xFF), undo(pixel & 0xFF)};
}

// Uses the same bounds check and addressing as ReadPixel, but returns only the top byte, or −1 for
// a null surface or an outside point.
int ReadAlpha(cairo_surface_t* surface, int x, int y) {
    if (surface == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface)) {
        return -1;
    }
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
    return static_cast<int>(pixel >> 24);
}

// Averages the unpremultiplied colour over every pixel. A zero-sized or null surface yields the
// default Rgb.
Rgb AverageColor(cairo_surface_t* surface) {
    if (surface == nullptr) {
        return {};
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0) {
        return {};
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint64_t sums[3] = {0, 0, 0};
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
            const uint32_t a = pixel >> 24;
            // Transparent pixels add nothing but still count in the divisor, so they darken the
            // mean.
            if (a == 0) {
                continue;
            }
            if (a == 0xFF) {
                // Opaque, as most pixels are: no unpremultiplying, no divisions.
                sums[0] += (pixel >> 16) & 0xFF;
                sums[1] += (pixel >> 8) & 0xFF;
                sums[2] += pixel & 0xFF;
                continue;
            }
            // Partly transparent pixels are unpremultiplied with the same rounding as ReadPixel.
            sums[0] += (((pixel >> 16) & 0xFF) * 255 + a / 2) / a;
            sums[1] += (((pixel >> 8) & 0xFF) * 255 + a / 2) / a;
            sums[2] += ((pixel & 0xFF) * 255 + a / 2) / a;
        }
    }
    // The divisor is the full pixel count. For example, one opaque white pixel beside one
    // transparent pixel averages 255/2 = 127 per channel. 64-bit sums cannot overflow: 16384² ×
    // 255 fits easily.
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return {static_cast<uint8_t>(sums[0] / count), static_cast<uint8_t>(sums[1] / count),
            static_cast<uint8_t>(sums[2] / count)};
}

// Returns a pattern the caller must destroy, mapping dest onto sourceRect. Both rectangles must be
// non-empty, because dest's width and height are divisors.
cairo_pattern_t* StretchPattern(cairo_surface_t* surface, const Rect& dest, const Rect& sourceRect,
                                cairo_filter_t filter) {
    const Rect whole{0, 0, cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface)};
    cairo_pattern_t* pattern = nullptr;
    if (sourceRect == whole) {
        pattern = cairo_pattern_create_for_surface(surface);
    } else {
        // A surface of just the source rectangle, so the padding repeats its edge pixels and
        // never those of the neighbouring area.
        cairo_surface_t* part = cairo_surface_create_for_rectangle(
            surface, sourceRect.left, sourceRect.top, sourceRect.Width(), sourceRect.Height());
        pattern = cairo_pattern_create_for_surface(part);
        // The pattern keeps its own reference to the subsurface, so the local reference can be
        // dropped here.
        cairo_surface_destroy(part);
    }
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, static_cast<double>(sourceRect.Width()) / dest.Width(),
                            static_cast<double>(sourceRect.Height()) / dest.Height());
    // Cairo applies this translation before the scale, so a user point p maps to (p −
    // dest.topLeft) × scale. For example, with source width 50, dest width 100 and dest.left 10,
    // user x=30 samples source x=10.
    cairo_matrix_translate(&matrix, -dest.left, -dest.top);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, filter);
    // Padding repeats edge pixels where the filter reaches past the source, instead of fading
    // toward transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

} // namespace gfx_detail

// Any failure leaves the canvas null and 0 × 0. Objects made before the failure are freed here.
Canvas::Canvas(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return;
    }
    // Members are set only after both objects are valid, so a non-null cr_ always implies a
    // non-null surface_.
    surface_ = surface;
    cr_ = cr;
    size_ = {width, height};
}

Canvas::~Canvas() {
    if (cr_ != nullptr) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
}

// Leaves the moved-from canvas null, with size 0 × 0 and no clips counted.
Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), cr_(std::exchange(other.cr_, nullptr)),
      size_(std::exchange(other.size_, {})), clipDepth_(std::exchange(other.clipDepth_, 0)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        // Moving the current contents into a local frees the old surface and context when this
        // block ends, after the new ones have been taken.
        Canvas old(std::move(*this));
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
        size_ = std::exchange(other.size_, {});
        clipDepth_ = std::exchange(other.clipDepth_, 0);
    }
    return *this;
}

// Block-copies into a fresh canvas of the same size, so alpha carries over. The clone starts with
// no clips, and a null canvas clones to a null one.
Canvas Canvas::Clone() const {
    Canvas copy(size_.width, size_.height);
    copy.Copy(*this, {0, 0});
    return copy;
}

void Canvas::Clear() {
    if (cr_ == nullptr) {
        return;
    }
    // CLEAR zeroes every pixel inside the clip. OVER is then restored, because the other drawing
    // methods expect it.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void Canvas::Fill(const Rect& rect, Rgb colour) {
    if (cr_ == nullptr || rect.IsEmpty()) {
        return;
    }
    SetColour(cr_, colour);
    AddRect(cr_, rect);
    cairo_fill(cr_);
}

void Canvas::Fill(const Rect& rect, Rgb colour, double alpha) {
    // Writing !(alpha > 0.0) also rejects NaN. Values above 1 are capped.
    if (cr_ == nullptr || rect.IsEmpty() || !(alpha > 0.0)) {
        return;
    }
    cairo_set_source_rgba(cr_, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0,
                          std::min(alpha, 1.0));
    AddRect(cr_, rect);
    cairo_fill(cr_);
}

void Canvas::Copy(const Canvas& source, Point dest) {
    Copy(source, dest, source.Bounds());
}

void Canvas::Copy(const Canvas& source, Point dest, const Rect& sourceRect) {
    if (cr_ == nullptr || source.cr_ == nullptr) {
        return;
    }
    // Copied so that ClipCopy can shrink it. dest is a by-value parameter that ClipCopy may shift.
    Rect from = sourceRect;
    if (!ClipCopy(source.Bounds(), from, dest)) {
        return;
    }
    cairo_surface_t* pixels = source.surface_;
    Point origin{from.left, from.top};
    cairo_surface_t* snapshot = nullptr;
    // The snapshot holds only the clipped area, which is why origin resets to (0,0).
    if (&source == this) {
        // Overlapping areas of one surface: copy out first, as a screen copy behaves.
        snapshot = cairo_surface_create_similar_image(surface_, CAIRO_FORMAT_ARGB32, from.Width(),
                                                      from.Height());
        cairo_t* cr = cairo_create(snapshot);
        // An offset of −from.left/−from.top puts from's top-left pixel at the snapshot's origin.
        cairo_set_source_surface(cr, surface_, -from.left, -from.top);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        pixels = snapshot;
        origin = {0, 0};
    }
    // SOURCE replaces colour and alpha inside the rectangle and the current clip, instead of
    // blending.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    // Positions the pixel source so that origin lands on dest. For example, from.left=30 and
    // dest.x=5 place the surface at −25.
    cairo_set_source_surface(cr_, pixels, dest.x - origin.x, dest.y - origin.y);
    cairo_rectangle(cr_, dest.x, dest.y, from.Width(), from.Height());
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    if (snapshot != nullptr) {
        // Drop the context's hold on the snapshot before freeing it.
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_surface_destroy(snapshot);
    }
}

// Unlike Copy, a sourceRect that is not wholly inside the source draws nothing rather than being
// clipped.
void Canvas::StretchCopy(const Canvas& source, const Rect& dest, const Rect& sourceRect,
                         Filter filter) {
    if (cr_ == nullptr || source.cr_ == nullptr || dest.IsEmpty() ||
        !source.Bounds().Contains(sourceRect) || sourceRect.IsEmpty()) {
        return;
    }
    // Stays null unless the source is this canvas. It is freed at the end of the method, after the
    // pattern.
    Canvas snapshot;
    cairo_surface_t* pixels = source.surface_;
    Rect from = sourceRect;
    if (&source == this) {
        // The snapshot is exactly sourceRect's size, so `from` becomes its whole bounds and
        // StretchPattern takes its unclipped path.
        snapshot = Canvas(sourceRect.Width(), sourceRect.Height());
        snapshot.Copy(*this, {0, 0}, sourceRect);
        pixels = snapshot.surface_;
        from = snapshot.Bounds();
    }
    cairo_pattern_t* pattern = gfx_detail::StretchPattern(pixels, dest, from, CairoFilter(filter));
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr_, pattern);
    AddRect(cr_, dest);
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    // Replacing the source releases the context's reference to the pattern before the pattern is
    // destroyed.
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_pattern_destroy(pattern);
}

void Canvas::DrawImage(const Image& image, const Rect& dest, double opacity, Filter filter) {
    DrawImage(image, dest, image.Bounds(), opacity, filter);
}

void Canvas::DrawImage(const Image& image, const Rect& dest, const Rect& sourceRect, double opacity,
                       Filter filter) {
    if (cr_ == nullptr || image.IsNull() || dest.IsEmpty() || !(opacity > 0.0)) {
        return;
    }
    // The request is clipped to the image rather than rejected, unlike StretchCopy.
    const Rect from = sourceRect.Intersect(image.Bounds());
    if (from.IsEmpty()) {
        return;
    }
    // Only the whole image at its own size takes the cheaper unscaled path. A same-sized
    // sub-rectangle still goes through a pattern.
    if (from.GetSize() == dest.GetSize() && from == image.Bounds()) {
        DrawImageAt(image, dest.TopLeft(), opacity);
        return;
    }
    cairo_pattern_t* pattern =
        gfx_detail::StretchPattern(image.Surface(), dest, from, CairoFilter(filter));
    cairo_set_source(cr_, pattern);
    // cairo_fill has no alpha parameter, so partial opacity clips to dest and paints with alpha.
    // save/restore removes that clip without touching clipDepth_.
    if (opacity >= 1.0) {
        AddRect(cr_, dest);
        cairo_fill(cr_);
    } else {
        cairo_save(cr_);
        AddRect(cr_, dest);
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, opacity);
        cairo_restore(cr_);
    }
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_pattern_destroy(pattern);
}

void Canvas::DrawImageAt(const Image& image, Point dest, double opacity) {
    if (cr_ == nullptr || image.IsNull() || !(opacity > 0.0)) {
        return;
    }
    // Composes the image over the canvas at its own size, with no pattern filter or matrix.
    cairo_set_source_surface(cr_, image.Surface(), dest.x, dest.y);
    if (opacity >= 1.0) {
        cairo_rectangle(cr_, dest.x, dest.y, image.Width(), image.Height());
        cairo_fill(cr_);
    } else {
        cairo_save(cr_);
        cairo_rectangle(cr_, dest.x, dest.y, image.Width(), image.Height());
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, opacity);
        cairo_restore(cr_);
    }
    // Drops the context's reference to the image surface.
    cairo_set_source_rgb(cr_, 0, 0, 0);
}

void Canvas::DrawText(std::u16string_view text, const Rect& rect, const Font& font, Rgb colour,
                      unsigned format, TextMargins margins) {
    // Builds and discards a TextLayout on each call. Empty text returns before any layout is made.
    if (cr_ == nullptr || text.empty()) {
        return;
    }
    TextLayout layout;
    layout.Set(text, font, rect, format, margins);
    layout.Draw(*this, colour);
}

void Canvas::DrawText(std::string_view utf8, const Rect& rect, const Font& font, Rgb colour,
                      unsigned format, TextMargins margins) {
    // The UTF-8 twin of the overload above, with the same early return on empty input.
    if (cr_ == nullptr || utf8.empty()) {
        return;
    }
    TextLayout layout;
    layout.Set(utf8, font, rect, format, margins);
    layout.Draw(*this, colour);
}

void Canvas::DrawLine(Point from, Point to, Rgb colour, int width) {
    if (cr_ == nullptr || width <= 0) {
        return;
    }
    // Odd widths sit on pixel centres, even ones on pixel edges, so both stay sharp. A
    // horizontal or vertical line runs from the first pixel up to the last one, leaving it
    // out, as window lines do.
    const double shift = (width % 2 == 1) ? 0.5 : 0.0;
    // Example: a width of 1 from (0,5) to (10,5) gives dx=0 and dy=0.5, stroking y=5.5 from x=0 to
    // x=10. That covers row 5, pixels 0–9. With a width of 2 there is no shift, so rows 4 and 5
    // are covered. Diagonal lines shift on both axes.
    const double dx = from.y == to.y ? 0.0 : shift;
    const double dy = from.x == to.x ? 0.0 : shift;
    SetColour(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, from.x + dx, from.y + dy);
    cairo_line_to(cr_, to.x + dx, to.y + dy);
    cairo_stroke(cr_);
}

void Canvas::FrameRect(const Rect& rect, Rgb colour, int width) {
    if (cr_ == nullptr || rect.IsEmpty() || width <= 0) {
        return;
    }
    // If the two borders would meet, the frame becomes a solid fill. For example, a width of 3 on
    // a rect 6 wide fills it.
    if (width * 2 >= rect.Width() || width * 2 >= rect.Height()) {
        Fill(rect, colour);
        return;
    }
    SetColour(cr_, colour);
    // Four bands that do not overlap (top, bottom, then the sides between them) are filled in one
    // pass.
    AddRect(cr_, {rect.left, rect.top, rect.right, rect.top + width});
    AddRect(cr_, {rect.left, rect.bottom - width, rect.right, rect.bottom});
    AddRect(cr_, {rect.left, rect.top + width, rect.left + width, rect.bottom - width});
    AddRect(cr_, {rect.right - width, rect.top + width, rect.right, rect.bottom - width});
    cairo_fill(cr_);
}

namespace {

// Draws a unit circle under a translate and scale. Cairo keeps path points in device space, so the
// path stays an ellipse after restore brings back the matrix. new_sub_path avoids joining it to an
// earlier point.
void AddEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
}

} // namespace

void Canvas::FillEllipse(const Rect& bounds, Rgb colour) {
    if (cr_ == nullptr || bounds.IsEmpty()) {
        return;
    }
    SetColour(cr_, colour);
    // For example, bounds 10,10,30,20 give centre (20,15) with radii 10 and 5.
    AddEllipse(cr_, bounds.left + bounds.Width() / 2.0, bounds.top + bounds.Height() / 2.0,
               bounds.Width() / 2.0, bounds.Height() / 2.0);
    cairo_fill(cr_);
}

void Canvas::FrameEllipse(const Rect& bounds, Rgb colour, int width) {
    if (cr_ == nullptr || bounds.IsEmpty() || width <= 0) {
        return;
    }
    // Radii shrink by half the stroke width so the stroke stays inside bounds. For example, a
    // width of 20 with a stroke of 4 gives rx=8, stroking 6 to 10 from the centre. When nothing
    // would be left inside, it fills instead.
    const double half = width / 2.0;
    const double rx = bounds.Width() / 2.0 - half;
    const double ry = bounds.Height() / 2.0 - half;
    if (rx <= 0 || ry <= 0) {
        FillEllipse(bounds, colour);
        return;
    }
    SetColour(cr_, colour);
    AddEllipse(cr_, bounds.left + bounds.Width() / 2.0, bounds.top + bounds.Height() / 2.0, rx, ry);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::FillRoundRect(const Rect& rect, int radius, Rgb colour) {
    if (cr_ == nullptr || rect.IsEmpty()) {
        return;
    }
    // The radius is clamped to half the shorter side, using integer division. For example, a 10 ×
    // 7 rect with radius 9 uses 3. A negative radius becomes 0, which gives a plain Fill.
    const double r = std::clamp(radius, 0, std::min(rect.Width(), rect.Height()) / 2);
    if (r <= 0) {
        Fill(rect, colour);
        return;
    }
    constexpr double kQuarter = std::numbers::pi / 2;
    SetColour(cr_, colour);
    cairo_new_sub_path(cr_);
    // Corners go clockwise from the top-right. cairo_arc joins each arc to the previous one with a
    // straight edge, and close_path adds the final left edge.
    cairo_arc(cr_, rect.right - r, rect.top + r, r, -kQuarter, 0);
    cairo_arc(cr_, rect.right - r, rect.bottom - r, r, 0, kQuarter);
    cairo_arc(cr_, rect.left + r, rect.bottom - r, r, kQuarter, 2 * kQuarter);
    cairo_arc(cr_, rect.left + r, rect.top + r, r, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

void Canvas::FillPolygon(std::span<const Point> corners, Rgb colour) {
    // Fewer than three corners enclose no area, so nothing is drawn.
    if (cr_ == nullptr || corners.size() < 3) {
        return;
    }
    SetColour(cr_, colour);
    cairo_move_to(cr_, corners[0].x, corners[0].y);
    for (size_t i = 1; i < corners.size(); ++i) {
        cairo_line_to(cr_, corners[i].x, corners[i].y);
    }
    cairo_close_path(cr_);
    // Even-odd leaves the overlapping parts of a self-crossing outline as holes. The winding rule
    // is restored afterwards because the other fills use cairo's default.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Canvas::FillRegion(const Region& region, Rgb colour) {
    // Each polygon is filled on its own, so areas where polygons overlap are painted again rather
    // than cancelling.
    for (const std::vector<Point>& polygon : region.Polygons()) {
        FillPolygon(polygon, colour);
    }
}

void Canvas::PushClip(const Rect& rect) {
    if (cr_ == nullptr) {
        return;
    }
    // The save comes before the clip so that PopClip's restore returns exactly the previous clip.
    cairo_save(cr_);
    // An empty rect becomes a zero-area one, so the new clip admits no pixels.
    const Rect r = rect.IsEmpty() ? Rect{} : rect;
    AddRect(cr_, r);
    cairo_clip(cr_);
    ++clipDepth_;
}

void Canvas::PushClip(std::span<const Rect> rects) {
    if (cr_ == nullptr) {
        return;
    }
    cairo_save(cr_);
    // Discards any leftover path, so only these rectangles form the clip. With none, the clip is
    // empty.
    cairo_new_path(cr_);
    for (const Rect& r : rects) {
        if (!r.IsEmpty()) {
            AddRect(cr_, r);
        }
    }
    // Cairo's rectangles all run the same way, so under the default winding rule the clip is their
    // union.
    cairo_clip(cr_);
    ++clipDepth_;
}

void Canvas::PopClip() {
    // Extra pops at depth 0 are ignored, so a save made elsewhere on the context is never undone.
    if (cr_ == nullptr || clipDepth_ == 0) {
        return;
    }
    cairo_restore(cr_);
    --clipDepth_;
}

Rect Canvas::ClipBounds() const {
    if (cr_ == nullptr) {
        return {};
    }
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    // The extents come back as doubles in user space. They are rounded outward to whole pixels,
    // and the right and bottom edges are clamped.
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    return {static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
            ClampSide(static_cast<int>(std::ceil(x2))), ClampSide(static_cast<int>(std::ceil(y2)))};
}

std::optional<Rgb> Canvas::GetPixel(int x, int y) const {
    // Reads the surface directly, so a null canvas gives an empty result and Alpha gives −1.
    return gfx_detail::ReadPixel(surface_, x, y);
}

int Canvas::Alpha(int x, int y) const {
    return gfx_detail::ReadAlpha(surface_, x, y);
}

Rgb Canvas::AverageColor() const {
    return gfx_detail::AverageColor(surface_);
}

bool Canvas::SavePng(const std::string& path) const {
    // Returns false for a null canvas or any cairo write error.
    return surface_ != nullptr &&
           cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace zelkor9
