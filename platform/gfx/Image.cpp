/*
 * Turns PNG and BMP bytes into cairo ARGB32 surfaces and keeps stretched copies of them. Decode
 * first reads the width and height from the header bytes itself and rejects anything over the
 * Image limits or, for uncompressed bitmaps, too short for its rows. Plain 24-bit bitmaps are then
 * copied straight into a surface, and everything else goes through a GdkPixbuf loader, whose
 * reported size is checked again while it decodes, before its pixels are premultiplied into
 * cairo's layout. Image copies share one surface by cairo reference count. ScaledImage renders its
 * source rectangle once into a canvas of the drawn size and keeps the result until the source or
 * the size changes.
 */
#include "platform/gfx/Image.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/GfxDetail.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zelkor9 {

namespace {

enum class Format { Unknown, Png, Bmp };

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Sizes of the bitmap info headers: core, info, the V2 and V3 extensions, OS/2 2.x, V4, V5.
constexpr std::array<uint32_t, 7> kBmpInfoSizes{12, 40, 52, 56, 64, 108, 124};
// Bits per pixel a bitmap header may give; any other count is refused before a decoder sees the
// file.
constexpr std::array<uint32_t, 6> kBmpBitCounts{1, 4, 8, 16, 24, 32};

// Reads four bytes at `at` as a big-endian value, as PNG stores numbers; the caller must already
// know they lie inside `b`.
uint32_t ReadBe32(std::span<const uint8_t> b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | static_cast<uint32_t>(b[at + 3]);
}

// Little-endian, as bitmap headers store their numbers.
uint32_t ReadLe32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t ReadLe16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Works in 64 bits so the product cannot overflow: 8192 x 2048 is exactly kMaxPixels and passes,
// while 8192 x 8192 has both sides within kMaxSide but fails on the pixel count. Zero or negative
// sides fail too.
bool WithinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
           width * height <= Image::kMaxPixels;
}

// What the header says, read before any decoder allocates for it.
struct Header {
    Format format = Format::Unknown;
    int64_t width = 0;
    int64_t height = 0;
};

// Returns Format::Unknown with zero sizes for anything it does not accept, which Decode treats as
// unreadable; the minimum sizes tested here cover every fixed offset read below.
Header ReadHeader(std::span<const uint8_t> bytes) {
    Header header;
    if (bytes.size() >= 24 &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        // The first chunk must be IHDR: width and height as big-endian 32-bit values.
        if (std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
            // Width sits at byte 16 and height at byte 20, after the signature and the chunk's
            // length and name.
            header = {Format::Png, ReadBe32(bytes, 16), ReadBe32(bytes, 20)};
        }
    } else if (bytes.size() >= 30 && bytes[0] == 'B' && bytes[1] == 'M') {
        // The info header's size follows the 14-byte file header; the pixel data's offset is at
        // byte 10.
        const uint32_t infoSize = ReadLe32(bytes, 14);
        const uint32_t dataOffset = ReadLe32(bytes, 10);
        // Only the header sizes bitmaps have: the decoder allocates whatever size the field
        // claims before reading it. The pixels must start after the headers, inside the file.
        if (std::find(kBmpInfoSizes.begin(), kBmpInfoSizes.end(), infoSize) ==
                kBmpInfoSizes.end() ||
            dataOffset < 14 + infoSize || dataOffset > bytes.size() ||
            bytes.size() < size_t{14} + infoSize) {
            return header;
        }
        // The palette, sized by the header, must fit before the pixels too.
        const uint32_t bitCount = ReadLe16(bytes, infoSize == 12 ? 24 : 28);
        // Kept in 64 bits so the palette sum below cannot wrap; counts above 256 are refused.
        const uint64_t colours = infoSize == 12 ? 0 : ReadLe32(bytes, 46);
        if (std::find(kBmpBitCounts.begin(), kBmpBitCounts.end(), bitCount) ==
                kBmpBitCounts.end() ||
            colours > 256 || 14 + infoSize + colours * 4 > dataOffset) {
            return header;
        }
        uint32_t compression = 0;
        if (infoSize == 12) {
            // The core header stores width and height as unsigned 16-bit values at bytes 18 and
            // 20.
            header = {Format::Bmp, ReadLe16(bytes, 18), ReadLe16(bytes, 20)};
        } else {
            // Signed: a negative height is a top-down bitmap.
            const auto width = static_cast<int32_t>(ReadLe32(bytes, 18));
            const auto height = static_cast<int32_t>(ReadLe32(bytes, 22));
            // Only the magnitude of the height is kept; DecodePlainBmp24 reads its sign again from
            // the bytes.
            header = {Format::Bmp, width,
                      height < 0 ? -static_cast<int64_t>(height) : static_cast<int64_t>(height)};
            compression = ReadLe32(bytes, 30);
        }
        // Uncompressed rows have a known size: a file too short for them is truncated (the
        // decoder would quietly leave the missing rows black).
        constexpr uint32_t kRgb = 0;
        constexpr uint32_t kBitFields = 3;
        if ((compression == kRgb || compression == kBitFields) &&
            WithinLimits(header.width, header.height)) {
            // Rows are padded to whole 32-bit words: a 10 pixel wide 24-bit row takes (240 + 31) /
            // 32 * 4 = 32 bytes.
            const int64_t stride = (header.width * bitCount + 31) / 32 * 4;
            // Only reached once the sides are within limits, so stride * height stays far inside
            // 64 bits.
            const int64_t needed = int64_t{dataOffset} + stride * header.height;
            if (static_cast<int64_t>(bytes.size()) < needed) {
                // Going back to Unknown makes Decode give a null image.
                header = {};
            }
        }
    }
    return header;
}

// Uncompressed 24-bit bitmaps (every bitmap of the skins) are read directly: a large window
// background decodes several times faster than through the general decoder. `header` has
// already checked that the rows fit in `bytes`. Returns null for any other kind of bitmap.
cairo_surface_t* DecodePlainBmp24(std::span<const uint8_t> bytes, const Header& header) {
    const uint32_t infoSize = ReadLe32(bytes, 14);
    // Requires an info header of at least 40 bytes, one plane (byte 26), 24 bits per pixel (byte
    // 28) and no compression (byte 30); anything else goes to the general decoder.
    if (header.format != Format::Bmp || infoSize < 40 || ReadLe16(bytes, 26) != 1 ||
        ReadLe16(bytes, 28) != 24 || ReadLe32(bytes, 30) != 0) {
        return nullptr;
    }
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    const bool topDown = static_cast<int32_t>(ReadLe32(bytes, 22)) < 0;
    // Rounds each row up to a multiple of four bytes: 10 pixels take 30 bytes, padded to 32.
    const size_t inStride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const size_t dataOffset = ReadLe32(bytes, 10);
    // Checks again that every row lies inside `bytes` before any of them is read.
    if (dataOffset + inStride * static_cast<size_t>(height) > bytes.size()) {
        return nullptr;
    }
    // A failed creation gives a surface in an error state rather than null, so the status is
    // checked and that surface destroyed.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Bitmaps are stored bottom row first unless the height was negative, so output row y
        // reads file row height - 1 - y.
        const size_t row = static_cast<size_t>(topDown ? y : height - 1 - y);
        const uint8_t* in = bytes.data() + dataOffset + row * inStride;
        auto* target = out + static_cast<ptrdiff_t>(y) * outStride;
        for (int x = 0; x < width; ++x, in += 3) {
            // The file holds blue, green, red; the value is written as a native 32-bit word with
            // opaque alpha in the top byte, cairo's ARGB32 layout, and opaque pixels need no
            // premultiplying.
            const uint32_t pixel =
                0xFF000000u | (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | uint32_t{in[0]};
            std::memcpy(target + static_cast<ptrdiff_t>(x) * 4, &pixel, sizeof pixel);
        }
    }
    // Tells cairo its pixels were written directly before the surface is used for drawing.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Reaches OnSizePrepared through the signal's user data; set when the decoder reports a size
// beyond the limits.
struct LoaderGuard {
    bool tooLarge = false;
};

// Checks the size the decoder itself reports, on top of the header check in Decode.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    if (!WithinLimits(width, height)) {
        // Decode to a single pixel instead of the size asked for; the result is dropped.
        static_cast<LoaderGuard*>(data)->tooLarge = true;
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

// Premultiplies with exact rounding: c * a / 255.
uint32_t Premultiply(uint32_t c, uint32_t a) {
    // Adds half for rounding, then divides by 255 as (t + t / 256) / 256: c = 255, a = 128 gives t
    // = 32768 and (32768 + 128) >> 8 = 128, as 255 * 128 / 255 = 128.
    const uint32_t t = c * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Returns null unless the pixbuf is 8-bit RGB with 3 channels, or 4 when it has alpha, and within
// the limits.
cairo_surface_t* SurfaceFromPixbuf(const GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return nullptr;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    if (!WithinLimits(width, height) || channels != (alpha ? 4 : 3)) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Flushes before writing the data directly and marks the surface dirty afterwards, as cairo
    // requires for direct access.
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    const guint8* in = gdk_pixbuf_read_pixels(pixbuf);
    const int inStride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
        const guint8* src = in + static_cast<ptrdiff_t>(y) * inStride;
        unsigned char* dst = out + static_cast<ptrdiff_t>(y) * outStride;
        for (int x = 0; x < width; ++x, src += channels, dst += 4) {
            // Pixbuf pixels are red, green, blue and optional alpha bytes, not premultiplied;
            // without alpha every pixel is opaque and premultiplying leaves it unchanged.
            const uint32_t a = alpha ? src[3] : 0xFFu;
            const uint32_t pixel = (a << 24) | (Premultiply(src[0], a) << 16) |
                                   (Premultiply(src[1], a) << 8) | Premultiply(src[2], a);
            std::memcpy(dst, &pixel, sizeof pixel);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

// Takes over the caller's reference to `surface`; a null surface leaves the image null with size 0
// x 0.
Image::Image(cairo_surface_t* surface) : surface_(surface) {
    if (surface_ != nullptr) {
        size_ = {cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_)};
    }
}

Image::~Image() {
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

// Adds a cairo reference so both images share the pixels; the last image destroyed releases them.
Image::Image(const Image& other) : surface_(other.surface_), size_(other.size_) {
    if (surface_ != nullptr) {
        cairo_surface_reference(surface_);
    }
}

// Copy and swap: the previous surface ends up in `copy` and loses its reference when `copy` goes.
Image& Image::operator=(const Image& other) {
    if (this != &other) {
        Image copy(other);
        std::swap(surface_, copy.surface_);
        std::swap(size_, copy.size_);
    }
    return *this;
}

Image::Image(Image&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), size_(std::exchange(other.size_, {})) {}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        // Moving the old state into `old` releases this image's surface when the block ends.
        Image old(std::move(*this));
        surface_ = std::exchange(other.surface_, nullptr);
        size_ = std::exchange(other.size_, {});
    }
    return *this;
}

// Only regular, non-empty files up to kMaxFileBytes are read; anything else leaves `bytes` empty,
// which Decode turns into a null image, and a short read keeps only what fread returned.
Image Image::Load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::vector<uint8_t> bytes;
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<uint64_t>(info.st_size) <= kMaxFileBytes) {
        bytes.resize(static_cast<size_t>(info.st_size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    return Decode(bytes);
}

Image Image::Decode(std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxFileBytes) {
        return {};
    }
    // The header is checked before any decoder runs, so an oversized file allocates nothing.
    const Header header = ReadHeader(bytes);
    if (header.format == Format::Unknown || !WithinLimits(header.width, header.height)) {
        return {};
    }
    // Null here only means the bitmap is not plain 24-bit, so decoding carries on.
    if (cairo_surface_t* plain = DecodePlainBmp24(bytes, header)) {
        return Image(plain);
    }
    // The loader is told the format the header showed rather than guessing it.
    GdkPixbufLoader* loader =
        gdk_pixbuf_loader_new_with_type(header.format == Format::Png ? "png" : "bmp", nullptr);
    if (loader == nullptr) {
        return {};
    }
    LoaderGuard guard;
    // Connected before the first write, since the loader reports the size while it is being fed.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &guard);
    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) != FALSE;
    // Close even after a failed write: the loader must be closed before it goes.
    ok = (gdk_pixbuf_loader_close(loader, nullptr) != FALSE) && ok;
    cairo_surface_t* surface = nullptr;
    // A pixbuf decoded after OnSizePrepared shrank it to 1 x 1 is dropped, giving a null image.
    if (ok && !guard.tooLarge) {
        // The loader owns this pixbuf, so it is only read here and goes with the loader's unref.
        const GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf != nullptr) {
            surface = SurfaceFromPixbuf(pixbuf);
        }
    }
    g_object_unref(loader);
    return Image(surface);
}

Image Image::FromCanvas(const Canvas& canvas) {
    if (canvas.IsNull()) {
        return {};
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas.Width(), canvas.Height());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces the new surface's pixels with the canvas's, alpha included, rather than
    // blending them over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, canvas.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Image(surface);
}

std::optional<Rgb> Image::GetPixel(int x, int y) const {
    return gfx_detail::ReadPixel(surface_, x, y);
}

int Image::Alpha(int x, int y) const {
    return gfx_detail::ReadAlpha(surface_, x, y);
}

Rgb Image::AverageColor() const {
    return gfx_detail::AverageColor(surface_);
}

ScaledImage::ScaledImage(Image source, std::optional<Rect> sourceRect, Filter filter)
    : filter_(filter) {
    SetSource(std::move(source), sourceRect);
}

void ScaledImage::SetSource(Image source, std::optional<Rect> sourceRect) {
    source_ = std::move(source);
    // Clipping can leave an empty rectangle (Intersect returns one at the top-left when nothing
    // overlaps), and Prepare then scales nothing.
    sourceRect_ = sourceRect ? sourceRect->Intersect(source_.Bounds()) : source_.Bounds();
    // Drops pixels scaled from the previous source so the next draw rescales.
    scaled_ = Image();
}

void ScaledImage::Prepare(Size size) {
    // The kept pixels are reused whenever their size matches; they are keyed on size only, since
    // SetSource is what clears them for a new source.
    if (source_.IsNull() || sourceRect_.IsEmpty() || size.width <= 0 || size.height <= 0 ||
        scaled_.GetSize() == size) {
        return;
    }
    Canvas canvas(size.width, size.height);
    // Without a canvas no scaled pixels are kept, so Draw shows nothing at this size.
    if (canvas.IsNull()) {
        scaled_ = Image();
        return;
    }
    cairo_t* cr = canvas.Context();
    const cairo_filter_t filter = filter_ == Filter::Best      ? CAIRO_FILTER_BEST
                                  : filter_ == Filter::Nearest ? CAIRO_FILTER_NEAREST
                                                               : CAIRO_FILTER_GOOD;
    // Maps sourceRect_ onto the whole canvas, so the scaled image is exactly `size`.
    cairo_pattern_t* pattern = gfx_detail::StretchPattern(
        source_.Surface(), {0, 0, size.width, size.height}, sourceRect_, filter);
    // SOURCE writes the sampled pixels, transparency included, instead of blending them over what
    // the canvas holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // Leaves the context with OVER and a black source, which also drops the context's hold on the
    // pattern before it is destroyed.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_destroy(pattern);
    // The canvas's pixels are copied out, so the canvas can go when this returns.
    scaled_ = Image::FromCanvas(canvas);
}

void ScaledImage::Draw(Canvas& canvas, const Rect& dest, double opacity) {
    if (source_.IsNull() || dest.IsEmpty()) {
        return;
    }
    // Only the whole image at exactly its own size skips scaling; a sub-rectangle or any other
    // size uses the kept copy.
    if (sourceRect_ == source_.Bounds() && dest.GetSize() == source_.GetSize()) {
        // Drawn at its own size: nothing to keep.
        canvas.DrawImageAt(source_, dest.TopLeft(), opacity);
        return;
    }
    // A no-op when scaled_ already has this size; scaled_ then covers `dest` exactly from its
    // top-left.
    Prepare(dest.GetSize());
    canvas.DrawImageAt(scaled_, dest.TopLeft(), opacity);
}

void ScaledImage::Release() {
    // The next Draw or Prepare scales again.
    scaled_ = Image();
}

} // namespace zelkor9
