#pragma once

#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Declared as cairo does, so users of this header need no cairo include path.
typedef struct _cairo_surface cairo_surface_t;

namespace zelkor9 {

class Canvas;

// How a stretched image is sampled. Good is bilinear (a box filter when shrinking a lot),
// Best a wider kernel for a smoother result at several times the cost, Nearest repeats or
// drops pixels as a plain stretch copy does.
enum class Filter { Nearest, Good, Best };

// A decoded picture: premultiplied 32-bit pixels with alpha, immutable once loaded. Copies
// share the pixels. A null image (missing or unreadable file) has size 0 x 0 and draws as
// nothing.
//
// Any thread may load; an image is then used by one thread at a time.
class Image {
public:
    // Limits on what a file may ask for, so a forged header cannot make the program allocate
    // gigabytes: a side of at most kMaxSide pixels, kMaxPixels in all, files of kMaxFileBytes.
    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = int64_t{1} << 24;
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    Image() = default;
    ~Image();
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Loads a PNG or BMP file, recognised by its content. Anything else, a missing file, a
    // damaged or truncated one, or one over the limits gives a null image.
    static Image Load(const std::string& path);
    // The same from bytes in memory.
    static Image Decode(std::span<const uint8_t> bytes);
    // A copy of a canvas's pixels (alpha kept).
    static Image FromCanvas(const Canvas& canvas);

    bool IsNull() const { return surface_ == nullptr; }
    int Width() const { return size_.width; }
    int Height() const { return size_.height; }
    Size GetSize() const { return size_; }
    Rect Bounds() const { return {0, 0, size_.width, size_.height}; }

    // The colour of a pixel with its alpha undone; empty outside the image.
    std::optional<Rgb> GetPixel(int x, int y) const;
    // The alpha of a pixel, 0 (transparent) to 255; -1 outside the image.
    int Alpha(int x, int y) const;
    // Red, green and blue each summed over every pixel and divided by the pixel count
    // (integer division), alpha undone; black for a null image.
    Rgb AverageColor() const;

    // The pixels as a cairo image surface (ARGB32); null for a null image. Owned by the
    // image; must not be drawn into.
    cairo_surface_t* Surface() const { return surface_; }

private:
    explicit Image(cairo_surface_t* surface);
    cairo_surface_t* surface_ = nullptr;
    Size size_;
};

// An image kept pre-stretched at the size it was last drawn at, so a control drawn at the
// same place every paint pays for the filtering once and then only for a copy. Drawing at a
// new size scales again (once). With Filter::Best the one-time scaling uses the smoother
// kernel.
//
// UI thread only. Copies share the source and the scaled pixels until one of them rescales.
class ScaledImage {
public:
    ScaledImage() = default;
    // `source` is drawn from `sourceRect` (the whole image when absent), clipped to the image.
    explicit ScaledImage(Image source, std::optional<Rect> sourceRect = std::nullopt,
                         Filter filter = Filter::Good);

    void SetSource(Image source, std::optional<Rect> sourceRect = std::nullopt);
    const Image& Source() const { return source_; }
    bool IsNull() const { return source_.IsNull(); }

    // Stretches the source over `dest` (scaling first when the size differs from the kept
    // one), with `opacity` from 0 to 1. A null source or an empty rectangle draws nothing.
    void Draw(Canvas& canvas, const Rect& dest, double opacity = 1.0);
    // Scales for `size` now, so the first paint costs no more than the next ones.
    void Prepare(Size size);
    // The size the kept pixels have; 0 x 0 before the first draw.
    Size ScaledSize() const { return scaled_.GetSize(); }
    // Forgets the scaled pixels (the memory goes back).
    void Release();

private:
    Image source_;
    Rect sourceRect_;
    Filter filter_ = Filter::Good;
    Image scaled_;
};

} // namespace zelkor9
