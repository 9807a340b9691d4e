#pragma once

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zelkor9::skins {

// The bytes of an uncompressed 24-bit Windows bitmap (BITMAPINFOHEADER, rows bottom-up,
// each padded to four bytes) of an image surface. Alpha is dropped, so the surface should
// be opaque. Empty when the surface is not an ARGB32 or RGB24 image surface.
std::vector<uint8_t> EncodeBmp24(cairo_surface_t* surface);

// Writes EncodeBmp24 to `path`; false when nothing could be encoded or written.
bool WriteBmp24(cairo_surface_t* surface, const std::filesystem::path& path);

} // namespace zelkor9::skins
