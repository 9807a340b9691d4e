// Any bytes as a skin image file: loading must return, give a null image or one within the
// size limits, read the same from the file as from memory, and draw without harm.
#include "fuzz/FuzzFiles.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

#include <cstdlib>
#include <span>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zelkor9::Image;
    const Image image = Image::Decode(std::span<const uint8_t>(data, size));
    const auto path = zelkor9::fuzz::ScratchDir() / "skin.img";
    zelkor9::fuzz::WriteFile(path, data, size);
    const Image loaded = Image::Load(path.string());
    if (image.IsNull() != loaded.IsNull() || image.GetSize() != loaded.GetSize()) {
        std::abort();
    }
    if (image.IsNull()) {
        if (image.Width() != 0 || image.Height() != 0 || image.GetPixel(0, 0).has_value()) {
            std::abort();
        }
        return 0;
    }
    const int w = image.Width();
    const int h = image.Height();
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide ||
        static_cast<int64_t>(w) * h > Image::kMaxPixels) {
        std::abort();
    }
    // Premultiplied pixels: every corner reads back, the same from both copies.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{w / 2, h / 2}}) {
        const int alpha = image.Alpha(x, y);
        if (alpha < 0 || alpha > 255 || !image.GetPixel(x, y) ||
            image.GetPixel(x, y) != loaded.GetPixel(x, y) || alpha != loaded.Alpha(x, y)) {
            std::abort();
        }
    }
    if (image.GetPixel(w, 0) || image.Alpha(0, h) != -1) {
        std::abort();
    }
    zelkor9::Canvas canvas(16, 16);
    canvas.DrawImage(image, {1, 1, 15, 15});
    zelkor9::ScaledImage scaled(image, zelkor9::Rect{0, 0, w / 2 + 1, h});
    scaled.Draw(canvas, {0, 0, 7, 9}, 0.5);
    return 0;
}
