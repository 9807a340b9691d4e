/*
 * Turns a Cairo image surface into the bytes of an uncompressed 24-bit BMP, or writes those bytes
 * to a file. EncodeBmp24 first rejects surfaces it cannot read. It then writes the 14-byte file
 * header and the 40-byte info header through the little-endian helpers Put16 and Put32. After that
 * it emits the pixel rows bottom-up as blue, green and red bytes, each row padded to four bytes.
 * WriteBmp24 only adds the file output on top of it, so every format rule lives in the encoder.
 */
#include "tools/skingen/BmpWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace zelkor9::skins {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kPixelsPerMetre = 2835; // 72 dpi

// Appends the low 16 bits, least significant byte first, as every BMP header field is stored;
// Put32 is two Put16 calls with the low half first, so 54 becomes 36 00 00 00.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::vector<uint8_t> EncodeBmp24(cairo_surface_t* surface) {
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return {};
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        return {};
    }
    // Flushing makes any pending drawing reach the pixel memory before it is read below.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (width <= 0 || height <= 0 || data == nullptr) {
        return {};
    }

    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    // Each row is rounded up to a multiple of four bytes. A width of 5 needs 15 bytes and is
    // padded to 16, while a width of 4 needs exactly 12 and gets no padding.
    const uint32_t rowBytes = (w * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowBytes * h;
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

    std::vector<uint8_t> out;
    out.reserve(offset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + pixelBytes);
    Put32(out, 0); // reserved
    Put32(out, offset);

    Put32(out, kInfoHeaderSize);
    Put32(out, w);
    Put32(out, h); // positive height: bottom-up rows
    Put16(out, 1); // planes
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, static_cast<uint32_t>(kPixelsPerMetre));
    Put32(out, static_cast<uint32_t>(kPixelsPerMetre));
    Put32(out, 0); // colours used
    Put32(out, 0); // important colours

    // `row-- > 0` counts from h-1 down to 0 without unsigned wrap-around. The surface's top row is
    // therefore written last, which is what a positive height in the info header means.
    for (uint32_t row = h; row-- > 0;) {
        const unsigned char* line = data + static_cast<std::ptrdiff_t>(row) * stride;
        for (uint32_t x = 0; x < w; ++x) {
            // Cairo keeps a pixel as one native-endian 32-bit word 0xAARRGGBB.
            const unsigned char* p = line + static_cast<std::size_t>(x) * 4;
            uint32_t pixel = 0;
            static_assert(sizeof pixel == 4);
            // memcpy loads the pixel as a native-endian word, so the shifts pick out blue (bits
            // 0-7), green (8-15) and red (16-23) on any byte order. The alpha byte is never
            // written.
            std::memcpy(&pixel, p, 4);
            out.push_back(static_cast<uint8_t>(pixel & 0xFF));
            out.push_back(static_cast<uint8_t>((pixel >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>((pixel >> 16) & 0xFF));
        }
        // Zero bytes fill the row from its pixel end up to rowBytes. Width 5 gives one pad byte
        // here, width 4 gives none.
        for (uint32_t pad = w * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

bool WriteBmp24(cairo_surface_t* surface, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = EncodeBmp24(surface);
    if (bytes.empty()) {
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // release() hands the FILE to an explicit fclose so that a failing close also yields false.
    // The early return above still closes the file through the unique_ptr deleter.
    return std::fclose(file.release()) == 0 && written;
}

} // namespace zelkor9::skins
