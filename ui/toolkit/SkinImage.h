#pragma once

#include "platform/gfx/Image.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

class Canvas;

// One skin picture of a control, loaded from the program's data folder, drawn stretched with
// high-quality filtering.
//
// Pictures are shared: controls that load the same file hold one decoded copy, and each size
// a picture is drawn at is stretched once and kept for all of them, so a dialog of two
// hundred controls decodes and filters each of its few distinct pictures once. The pixels go
// when the last control holding them releases its images.
//
// A missing or broken file leaves it null: drawing it does nothing. UI thread only.
class SkinImage {
public:
    // The folder the names are relative to (the program's AppDir, which holds skins/).
    static void SetRoot(std::filesystem::path appDir);
    static const std::filesystem::path& Root();

    // Decodes the pictures `names` (relative to the root) on a thread of its own, so that a
    // window being built finds them ready instead of decoding them one by one. A Load or
    // ReadImage of one of them takes the decoded picture (waiting for it if the thread has
    // not reached it yet). Call once, after SetRoot and before the loads; any thread may
    // build windows meanwhile. EndPreload stops the thread and frees what nobody took.
    static void Preload(std::vector<std::string> names);
    static void EndPreload();
    // The picture `name` (relative to the root), preloaded or decoded now; null when it
    // cannot be read.
    static Image ReadImage(std::string_view name);

    SkinImage();
    ~SkinImage();
    SkinImage(const SkinImage&);
    SkinImage& operator=(const SkinImage&);
    SkinImage(SkinImage&&) noexcept;
    SkinImage& operator=(SkinImage&&) noexcept;

    // Loads `name` ("skins/check_nr.png"); false (and null) when it cannot.
    bool Load(std::string_view name);
    // A picture of one's own (not shared with other loads).
    void Set(Image image);
    // Lets the pixels go; the image is null afterwards.
    void Release();

    bool IsNull() const;
    int Width() const;
    int Height() const;
    const Image& Source() const;

    // The whole image stretched over `dest`.
    void Draw(Canvas& canvas, const Rect& dest) const;
    // `source` (image pixels, clipped to the image) stretched over `dest`.
    void Draw(Canvas& canvas, const Rect& dest, const Rect& source) const;

    class Picture;

private:
    std::shared_ptr<Picture> picture_;
};

} // namespace zelkor9
