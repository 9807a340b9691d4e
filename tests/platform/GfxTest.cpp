// The drawing layer on in-memory canvases: pixels read back after each operation.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/TextLayout.h"
#include "tests/platform/GfxPrinters.h"
#include "tests/support/TempDir.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zelkor9 {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

// Opaque colours used as backgrounds and inks; InkBounds compares against one of them exactly.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};

// The smallest rectangle holding every pixel of `canvas` inside `area` that differs from
// `background`; empty when none does.
Rect InkBounds(const Canvas& canvas, Rgb background, Rect area) {
    // Starts empty and grows by one 1 x 1 rectangle per differing pixel; expected bounds such as
    // {2, 2, 6, 6} need Union with an empty rectangle to give the other one.
    Rect ink;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (canvas.GetPixel(x, y) != background) {
                ink = ink.Union({x, y, x + 1, y + 1});
            }
        }
    }
    return ink;
}

Rect InkBounds(const Canvas& canvas, Rgb background) {
    return InkBounds(canvas, background, canvas.Bounds());
}

// A new canvas is transparent black, so tests start from this opaque fill when they read colours
// or ink back.
Canvas Filled(int width, int height, Rgb colour) {
    Canvas canvas(width, height);
    canvas.Fill(canvas.Bounds(), colour);
    return canvas;
}

// Writes the low 16 bits of v, low byte first; PutLe32 writes the low half then the high half,
// giving the little-endian order bitmap headers use.
void PutLe16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(Bytes& b, uint32_t v) {
    PutLe16(b, v & 0xFFFF);
    PutLe16(b, v >> 16);
}

// A 24-bit bitmap file of `rows` (top row first), stored bottom-up unless `topDown`.
Bytes Bmp24(const std::vector<std::vector<Rgb>>& rows, bool topDown = false) {
    // rows must be non-empty and every row as wide as the first; rows[0] is read without a check.
    const auto width = static_cast<uint32_t>(rows[0].size());
    const auto height = static_cast<uint32_t>(rows.size());
    // Each stored row is padded to a multiple of four bytes: width 3 gives 9 bytes rounded to 12,
    // width 1 gives 3 rounded to 4.
    const uint32_t stride = (width * 3 + 3) & ~3u;
    Bytes b{'B', 'M'};
    // File size: the 14-byte file header and the 40-byte info header make 54, plus the padded
    // pixel rows.
    PutLe32(b, 54 + stride * height);
    PutLe32(b, 0);
    PutLe32(b, 54);
    PutLe32(b, 40);
    PutLe32(b, width);
    // A negative height marks a top-down bitmap.
    PutLe32(b, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
    PutLe16(b, 1);
    PutLe16(b, 24);
    // Compression, image size, both resolutions, colours used and important colours are all zero.
    for (int i = 0; i < 6; ++i) {
        PutLe32(b, 0);
    }
    for (uint32_t i = 0; i < height; ++i) {
        // Bottom-up files store the last row first, so i counts from the bottom of rows unless
        // topDown.
        const auto& row = rows[topDown ? i : height - 1 - i];
        for (const Rgb& c : row) {
            // Pixels are stored blue, green, red.
            b.insert(b.end(), {c.b, c.g, c.r});
        }
        // Zero bytes fill each row out to the stride.
        b.resize(b.size() + (stride - width * 3), 0);
    }
    return b;
}

// A valid PNG of `canvas` as bytes.
Bytes PngOf(const Canvas& canvas, const TempDir& dir) {
    // Always writes canvas.png in dir, overwriting any earlier one, and returns its bytes.
    const auto path = dir / "canvas.png";
    EXPECT_TRUE(canvas.SavePng(path.string()));
    return test::ReadBytes(path);
}

// Off-canvas reads give std::nullopt for colour and -1 for alpha; inside, a new canvas has alpha 0
// and black colour. A zero or negative size, or a width of 16385, gives a null canvas of size 0 x
// 0 that ignores drawing.
TEST(Canvas, StartsTransparentAndRefusesImpossibleSizes) {
    Canvas canvas(4, 3);
    ASSERT_FALSE(canvas.IsNull());
    EXPECT_EQ(canvas.GetSize(), (Size{4, 3}));
    EXPECT_EQ(canvas.Alpha(3, 2), 0);
    EXPECT_EQ(canvas.GetPixel(3, 2), kBlack);
    EXPECT_EQ(canvas.GetPixel(4, 0), std::nullopt);
    EXPECT_EQ(canvas.Alpha(-1, 0), -1);

    for (const Size bad : {Size{0, 10}, Size{10, -1}, Size{16385, 1}}) {
        Canvas null(bad.width, bad.height);
        EXPECT_TRUE(null.IsNull());
        EXPECT_EQ(null.GetSize(), (Size{0, 0}));
        null.Fill({0, 0, 5, 5}, kRed); // does nothing, does not crash
        null.DrawText("x", {0, 0, 5, 5}, Font(), kRed, 0);
        EXPECT_EQ(null.GetPixel(0, 0), std::nullopt);
    }
}

TEST(Canvas, FillsBlendsAndClipsNested) {
    Canvas canvas = Filled(20, 20, kWhite);
    canvas.Fill({2, 2, 6, 6}, kRed);
    EXPECT_EQ(InkBounds(canvas, kWhite), (Rect{2, 2, 6, 6}));

    // Blue at 0.5 over white keeps blue at 255 and halves red: 255 x 0.5 is 127.5, hence 128
    // within 1.
    canvas.Fill({10, 10, 12, 12}, kBlue, 0.5);
    const Rgb half = *canvas.GetPixel(10, 10);
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_EQ(half.b, 255);

    Canvas clipped = Filled(20, 20, kWhite);
    // Nested clips intersect: {0, 0, 10, 10} with {5, 5, 20, 20} leaves {5, 5, 10, 10}.
    clipped.PushClip({0, 0, 10, 10});
    clipped.PushClip({5, 5, 20, 20});
    EXPECT_EQ(clipped.ClipBounds(), (Rect{5, 5, 10, 10}));
    clipped.Fill(clipped.Bounds(), kGreen);
    clipped.PopClip();
    EXPECT_EQ(InkBounds(clipped, kWhite), (Rect{5, 5, 10, 10}));
    // After one pop the outer clip {0, 0, 10, 10} applies again, so red reaches (4, 4) but not
    // (12, 12).
    clipped.Fill(clipped.Bounds(), kRed);
    clipped.PopClip();
    clipped.PopClip(); // one too many: ignored
    EXPECT_EQ(clipped.ClipDepth(), 0);
    EXPECT_EQ(clipped.GetPixel(4, 4), kRed);
    EXPECT_EQ(clipped.GetPixel(12, 12), kWhite);
    {
        // ClipScope pops its clip at the end of the block, so only (0, 0) turns blue.
        ClipScope scope(clipped, {0, 0, 1, 1});
        clipped.Fill(clipped.Bounds(), kBlue);
    }
    EXPECT_EQ(clipped.GetPixel(0, 0), kBlue);
    EXPECT_EQ(clipped.GetPixel(1, 1), kRed);
}

TEST(Canvas, BlockCopiesReplacePixelsClipToTheSourceAndMayOverlap) {
    Canvas source(4, 4); // transparent
    source.Fill({0, 0, 2, 2}, kRed);
    Canvas target = Filled(10, 10, kWhite);
    // The copy replaces: transparent source pixels make the target transparent, as a block
    // copy does, rather than blending.
    target.Copy(source, {5, 5}, {-2, -2, 3, 3});
    // The source rectangle's corner (-2, -2) is placed at (5, 5), so source (x, y) lands at (x +
    // 7, y + 7); only its part inside the 4 x 4 source, source 0..2, is copied, to target 7..9.
    EXPECT_EQ(target.GetPixel(6, 6), kWhite); // (-2,-2) lies outside the source: not copied
    EXPECT_EQ(target.GetPixel(7, 7), kRed);   // source (0,0)
    EXPECT_EQ(target.Alpha(9, 9), 0);         // source (2,2), transparent
    EXPECT_EQ(target.Alpha(10 - 1, 6), 255);  // outside the copied area

    // A row 0,1,2,...,9 shifted right by 3 onto itself, as memmove would.
    Canvas row(10, 1);
    for (int x = 0; x < 10; ++x) {
        row.Fill({x, 0, x + 1, 1}, {static_cast<uint8_t>(x * 20), 0, 0});
    }
    // Pixel x receives (x - 3) x 20. A plain left-to-right copy would read pixels 3 to 6 after
    // overwriting them and repeat the first three values.
    row.Copy(row, {3, 0}, {0, 0, 7, 1});
    for (int x = 3; x < 10; ++x) {
        EXPECT_EQ(row.GetPixel(x, 0)->r, (x - 3) * 20) << x;
    }

    Canvas clone = row.Clone();
    EXPECT_EQ(clone.GetPixel(9, 0), row.GetPixel(9, 0));
}

TEST(Canvas, StretchCopyRepeatsPixelsWithTheNearestFilter) {
    Canvas checker(2, 2);
    checker.Fill({0, 0, 1, 1}, kRed);
    checker.Fill({1, 0, 2, 1}, kBlue);
    checker.Fill({0, 1, 1, 2}, kGreen);
    checker.Fill({1, 1, 2, 2}, kWhite);
    Canvas target = Filled(10, 10, kBlack);
    // The 2 x 2 source stretched into the 8 x 8 rectangle {1, 1, 9, 9} makes each source pixel a 4
    // x 4 block: 1..4 from the first column or row, 5..8 from the second; (9, 9) lies outside the
    // destination.
    target.StretchCopy(checker, {1, 1, 9, 9}, checker.Bounds());
    EXPECT_EQ(target.GetPixel(1, 1), kRed);
    EXPECT_EQ(target.GetPixel(4, 4), kRed);
    EXPECT_EQ(target.GetPixel(5, 4), kBlue);
    EXPECT_EQ(target.GetPixel(4, 5), kGreen);
    EXPECT_EQ(target.GetPixel(8, 8), kWhite);
    EXPECT_EQ(target.GetPixel(9, 9), kBlack);
}

TEST(Image, LoadsPngKeepingColourAndAlpha) {
    TempDir dir;
    Canvas canvas(3, 2);
    canvas.Fill({0, 0, 1, 1}, {200, 100, 50});
    // The second pixel has alpha 128 of 255; it comes back at alpha 128 with its colour within 1
    // of the original.
    canvas.Fill({1, 0, 2, 1}, {200, 100, 50}, 128.0 / 255.0);
    const auto path = dir / "a.png";
    ASSERT_TRUE(canvas.SavePng(path.string()));

    const Image image = Image::Load(path.string());
    ASSERT_FALSE(image.IsNull());
    EXPECT_EQ(image.GetSize(), (Size{3, 2}));
    EXPECT_EQ(image.GetPixel(0, 0), (Rgb{200, 100, 50}));
    EXPECT_EQ(image.Alpha(0, 0), 255);
    EXPECT_EQ(image.Alpha(1, 0), 128);
    const Rgb translucent = *image.GetPixel(1, 0);
    EXPECT_NEAR(translucent.r, 200, 1);
    EXPECT_NEAR(translucent.g, 100, 1);
    EXPECT_NEAR(translucent.b, 50, 1);
    EXPECT_EQ(image.Alpha(2, 1), 0);
    EXPECT_EQ(image.GetPixel(3, 0), std::nullopt);

    // Premultiplied correctly: drawn over white, the half-transparent pixel is the blend.
    Canvas target = Filled(3, 2, kWhite);
    target.DrawImage(image, target.Bounds());
    const Rgb blended = *target.GetPixel(1, 0);
    // Over white the half-transparent pixel gives (200 + 255) / 2 = 227 red, and likewise for
    // green and blue, within 2.
    EXPECT_NEAR(blended.r, (200 + 255) / 2, 2);
    EXPECT_NEAR(blended.g, (100 + 255) / 2, 2);
    EXPECT_NEAR(blended.b, (50 + 255) / 2, 2);
    EXPECT_EQ(target.GetPixel(2, 1), kWhite);
}

TEST(Image, LoadsBottomUpAndTopDownBitmaps) {
    const std::vector<std::vector<Rgb>> rows{{kRed, kGreen, kBlue}, {kWhite, kBlack, {1, 2, 3}}};
    for (const bool topDown : {false, true}) {
        // Both orientations must decode to the same top-first rows; 24-bit files carry no alpha,
        // so every pixel is opaque.
        const Bytes bytes = Bmp24(rows, topDown);
        const Image image = Image::Decode(bytes);
        ASSERT_FALSE(image.IsNull()) << topDown;
        EXPECT_EQ(image.GetSize(), (Size{3, 2}));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(image.GetPixel(x, y),
                          rows[static_cast<size_t>(y)][static_cast<size_t>(x)])
                    << x << "," << y << " topDown " << topDown;
                EXPECT_EQ(image.Alpha(x, y), 255);
            }
        }
    }
}

TEST(Image, BadFilesGiveANullImage) {
    TempDir dir;
    Canvas canvas = Filled(40, 30, kRed);
    const Bytes png = PngOf(canvas, dir);
    ASSERT_FALSE(Image::Decode(png).IsNull());

    Bytes forgedPng = png; // IHDR claims 100000 x 100000
    forgedPng[16] = 0x00;
    forgedPng[17] = 0x01;
    forgedPng[18] = 0x86;
    forgedPng[19] = 0xA0;
    forgedPng[20] = 0x00;
    forgedPng[21] = 0x01;
    forgedPng[22] = 0x86;
    forgedPng[23] = 0xA0;
    Bytes forgedBmp = Bmp24({{kRed}});
    forgedBmp[18] = 0xFF; // width 0x7FFFFFFF
    forgedBmp[19] = 0xFF;
    forgedBmp[20] = 0xFF;
    forgedBmp[21] = 0x7F;
    Bytes zeroWidthBmp = Bmp24({{kRed}});
    zeroWidthBmp[18] = 0;
    Bytes hugeHeaderBmp = Bmp24({{kRed}}); // the decoder would allocate what this claims
    hugeHeaderBmp[15] = 0x9C;
    hugeHeaderBmp[16] = 0x9C;
    hugeHeaderBmp[17] = 0x9C;
    Bytes pixelsBeyondBmp = Bmp24({{kRed}});
    pixelsBeyondBmp[11] = 0x10;             // pixel data offset 0x1036
    Bytes hugePaletteBmp = Bmp24({{kRed}}); // 0xFFFFFF02 colours used
    hugePaletteBmp[46] = 0x02;
    hugePaletteBmp[47] = 0xFF;
    hugePaletteBmp[48] = 0xFF;
    hugePaletteBmp[49] = 0xFF;
    Bytes truncatedBmp = Bmp24({{kRed, kRed}, {kRed, kRed}});
    // A 2 x 2 bitmap has 8-byte rows, 54 + 16 = 70 bytes in all; 56 keeps the headers and two
    // pixel bytes.
    truncatedBmp.resize(56);
    const Bytes gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};

    const std::vector<std::pair<const char*, Bytes>> cases{
        {"empty", {}},
        {"truncated png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"forged png size", forgedPng},
        {"forged bmp size", forgedBmp},
        {"bmp of width 0", zeroWidthBmp},
        {"bmp header of 2.6 GB", hugeHeaderBmp},
        {"bmp pixels beyond the file", pixelsBeyondBmp},
        {"bmp palette of 4 G colours", hugePaletteBmp},
        {"truncated bmp", truncatedBmp},
        {"gif", gif},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    // Every case must give a null image both from bytes and from a file; bad.img is overwritten
    // each time.
    for (const auto& [name, bytes] : cases) {
        EXPECT_TRUE(Image::Decode(bytes).IsNull()) << name;
        const auto path = dir / "bad.img";
        test::WriteBytes(path, bytes);
        EXPECT_TRUE(Image::Load(path.string()).IsNull()) << name;
    }
    // A missing path and a folder path also give null images.
    EXPECT_TRUE(Image::Load((dir / "missing.png").string()).IsNull());
    EXPECT_TRUE(Image::Load(dir.path().string()).IsNull()); // a folder

    // A default image is null: size 0 x 0, average black, and drawing it directly or through
    // ScaledImage leaves the white target untouched.
    const Image null;
    EXPECT_EQ(null.GetSize(), (Size{0, 0}));
    EXPECT_EQ(null.AverageColor(), kBlack);
    Canvas target = Filled(5, 5, kWhite);
    target.DrawImage(null, target.Bounds());
    ScaledImage scaled(null);
    scaled.Draw(target, target.Bounds());
    EXPECT_EQ(InkBounds(target, kWhite), Rect{});
}

// A 2 x 1 image: red on the left, blue on the right.
Image RedBlue() {
    Canvas canvas(2, 1);
    canvas.Fill({0, 0, 1, 1}, kRed);
    canvas.Fill({1, 0, 2, 1}, kBlue);
    return Image::FromCanvas(canvas);
}

TEST(Image, StretchedDrawingKeepsEdgesSharpAndStaysInsideTheSourceRectangle) {
    const Image image = RedBlue();
    Canvas target = Filled(40, 10, kWhite);
    // The 2 x 1 image stretched over 20 x 10 is filtered, yet the outermost columns keep pure red
    // and blue, and nothing is drawn outside columns 10..29.
    target.DrawImage(image, {10, 0, 30, 10});
    // Edges are the edge pixels themselves, not faded into transparency.
    EXPECT_EQ(target.GetPixel(10, 5), kRed);
    EXPECT_EQ(target.GetPixel(29, 5), kBlue);
    EXPECT_EQ(target.GetPixel(9, 5), kWhite);
    EXPECT_EQ(target.GetPixel(30, 5), kWhite);
    const Rgb middle = *target.GetPixel(20, 5);
    EXPECT_GT(middle.r, 60); // filtered: a mix, not a hard step
    EXPECT_GT(middle.b, 60);

    // Only the right half as the source: no red bleeds in at the left edge.
    Canvas part = Filled(20, 10, kWhite);
    // InkBounds against blue being empty means every pixel is blue: the white background is fully
    // covered and no red mixes in from outside the source rectangle.
    part.DrawImage(image, part.Bounds(), Rect{1, 0, 2, 1});
    EXPECT_EQ(InkBounds(part, kBlue), Rect{});

    Canvas faded = Filled(20, 10, kWhite);
    // At opacity 0.5, blue over white keeps blue at 255 and gives red 128 within 1.
    faded.DrawImage(image, faded.Bounds(), Rect{1, 0, 2, 1}, 0.5);
    const Rgb pale = *faded.GetPixel(5, 5);
    EXPECT_NEAR(pale.r, 128, 1);
    EXPECT_EQ(pale.b, 255);
}

TEST(Image, ScaledImageDrawsWhatDirectDrawingDrawsAndKeepsItsSize) {
    Canvas source(30, 20);
    source.FillEllipse(source.Bounds(), kRed);
    source.Fill({10, 5, 20, 15}, kBlue, 0.6);
    const Image image = Image::FromCanvas(source);

    // For each destination the cached drawing must match direct drawing within 1 on every channel
    // across the whole 64 x 48 target.
    for (const Rect dest : {Rect{3, 4, 48, 34}, Rect{0, 0, 60, 40}, Rect{5, 5, 20, 15}}) {
        Canvas direct = Filled(64, 48, kGreen);
        direct.DrawImage(image, dest);
        Canvas cached = Filled(64, 48, kGreen);
        ScaledImage scaled(image);
        scaled.Draw(cached, dest);
        EXPECT_EQ(scaled.ScaledSize(), dest.GetSize());
        int worst = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Rgb a = *direct.GetPixel(x, y);
                const Rgb b = *cached.GetPixel(x, y);
                worst = std::max(
                    {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        EXPECT_LE(worst, 1) << dest.Width() << "x" << dest.Height();
    }

    ScaledImage scaled(image);
    Canvas target(100, 100);
    scaled.Draw(target, {0, 0, 60, 40});
    // A move at the same size keeps the cached 60 x 40 scale.
    scaled.Draw(target, {30, 30, 90, 70}); // moved, same size
    EXPECT_EQ(scaled.ScaledSize(), (Size{60, 40}));
    scaled.Draw(target, {0, 0, 30, 20}); // the image's own size: drawn as it is
    // Drawing at the image's own 30 x 20 does not replace the cache; a new size, 45 x 30, rebuilds
    // it and Release() empties it.
    EXPECT_EQ(scaled.ScaledSize(), (Size{60, 40}));
    scaled.Draw(target, {0, 0, 45, 30});
    EXPECT_EQ(scaled.ScaledSize(), (Size{45, 30}));
    scaled.Release();
    EXPECT_EQ(scaled.ScaledSize(), (Size{0, 0}));
}

TEST(Image, AverageColourDividesEachChannelByThePixelCount) {
    Canvas canvas(4, 1);
    canvas.Fill({0, 0, 2, 1}, kRed);
    canvas.Fill({2, 0, 4, 1}, {0, 1, 255});
    // Worked through: red is (255 + 255 + 0 + 0) / 4 = 127.5, green 2 / 4 = 0.5, blue 510 / 4 =
    // 127.5; each is truncated, giving (127, 0, 127). Image and Canvas agree.
    EXPECT_EQ(Image::FromCanvas(canvas).AverageColor(), (Rgb{127, 0, 127}));
    EXPECT_EQ(canvas.AverageColor(), (Rgb{127, 0, 127}));
}

TEST(Canvas, ShapesCoverTheirPixels) {
    Canvas line = Filled(12, 12, kWhite);
    // The end point is excluded: a line from x 0 to x 10 covers columns 0 to 9, giving bounds {0,
    // 5, 10, 6}.
    line.DrawLine({0, 5}, {10, 5}, kBlack);
    EXPECT_EQ(InkBounds(line, kWhite), (Rect{0, 5, 10, 6}));

    Canvas frame = Filled(12, 12, kWhite);
    // The frame lies inside the rectangle, one pixel wide: column 9 is drawn, the centre is not.
    frame.FrameRect({2, 2, 10, 10}, kBlack);
    EXPECT_EQ(InkBounds(frame, kWhite), (Rect{2, 2, 10, 10}));
    EXPECT_EQ(frame.GetPixel(5, 5), kWhite);
    EXPECT_EQ(frame.GetPixel(9, 5), kBlack);

    Canvas ellipse = Filled(20, 20, kWhite);
    // The ellipse touches all four sides of its box while the corners stay empty.
    ellipse.FillEllipse({0, 0, 20, 20}, kRed);
    EXPECT_EQ(ellipse.GetPixel(10, 10), kRed);
    EXPECT_EQ(ellipse.GetPixel(0, 0), kWhite);
    EXPECT_EQ(InkBounds(ellipse, kWhite), (Rect{0, 0, 20, 20}));

    Canvas ring = Filled(20, 20, kWhite);
    // A ring of width 2 covers (10, 1) near the top but not the centre.
    ring.FrameEllipse({0, 0, 20, 20}, kRed, 2);
    EXPECT_EQ(ring.GetPixel(10, 10), kWhite);
    EXPECT_EQ(ring.GetPixel(10, 1), kRed);

    Canvas rounded = Filled(20, 20, kWhite);
    // Radius 6 leaves the corner pixel empty while the middle of each edge is filled.
    rounded.FillRoundRect({0, 0, 20, 20}, 6, kRed);
    EXPECT_EQ(rounded.GetPixel(0, 0), kWhite);
    EXPECT_EQ(rounded.GetPixel(10, 0), kRed);
    EXPECT_EQ(rounded.GetPixel(0, 10), kRed);

    Canvas triangle = Filled(20, 20, kWhite);
    const std::array<Point, 3> corners{Point{0, 0}, Point{20, 0}, Point{0, 20}};
    // The hypotenuse runs from (20, 0) to (0, 20): (2, 2) is inside, (17, 17) beyond it.
    triangle.FillPolygon(corners, kRed);
    EXPECT_EQ(triangle.GetPixel(2, 2), kRed);
    EXPECT_EQ(triangle.GetPixel(17, 17), kWhite);
}

// The eight sectors of a half dial: rim points around an apex, as the power dial has them.
Region Sector(int i) {
    // Nine rim points give eight triangles, sector i being rim i, rim i + 1 and the apex (70, 71);
    // i must be 0 to 7.
    constexpr std::array<Point, 9> kRim{{{3, 71},
                                         {7, 51},
                                         {17, 32},
                                         {40, 13},
                                         {70, 5},
                                         {100, 14},
                                         {121, 31},
                                         {131, 51},
                                         {134, 71}}};
    const std::array<Point, 3> corners{kRim[static_cast<size_t>(i)],
                                       kRim[static_cast<size_t>(i) + 1], Point{70, 71}};
    return Region::Polygon(corners);
}

// Tries sectors in order and returns the first holding p, so a point on a shared edge goes to the
// lower index; -1 when no sector holds it.
int FirstSectorAt(Point p) {
    for (int i = 0; i < 8; ++i) {
        if (Sector(i).Contains(p)) {
            return i;
        }
    }
    return -1;
}

TEST(Region, PointsPickTheFirstSectorHoldingThemEdgesIncluded) {
    const struct {
        Point p;
        int sector;
    } cases[] = {
        {{10, 65}, 0},  {{60, 20}, 3}, {{80, 20}, 4},
        {{128, 66}, 7}, {{70, 71}, 0}, // the apex belongs to every sector: the first wins
        {{70, 5}, 3},                  // a rim point shared by sectors 3 and 4: the lower one
        {{70, 40}, 3},                 // on the line from (70,5) to the apex shared by 3 and 4
        {{2, 71}, -1},                 // left of the rim
        {{70, 72}, -1},                // below the apex
        {{5, 40}, -1},                 // inside the dial's bounds, outside every triangle
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstSectorAt(c.p), c.sector) << c.p.x << "," << c.p.y;
    }
    // Sector 4 holds (70, 40) as well; FirstSectorAt reports 3 only because it checks lower
    // sectors first.
    EXPECT_TRUE(Sector(4).Contains({70, 40}));
    // Sector 0 spans (3, 71), (7, 51) and the apex (70, 71); with edges included the half-open
    // bounds reach one past the largest x and y, 71 and 72.
    EXPECT_EQ(Sector(0).Bounds(), (Rect{3, 51, 71, 72}));
    // Offset moves the region: (10, 65) in sector 0 becomes (110, 65).
    EXPECT_TRUE(Sector(0).Offset(100, 0).Contains({110, 65}));
}

TEST(Region, EvenOddInsideEachPolygonAndUnionAcrossPolygons) {
    // A five-pointed star drawn in one stroke: its centre is enclosed twice, so it is out.
    const std::array<Point, 5> star{Point{50, 0}, Point{79, 90}, Point{2, 35}, Point{98, 35},
                                    Point{21, 90}};
    Region region = Region::Polygon(star);
    // Even-odd within one polygon puts the twice-enclosed centre out while a tip stays in; a
    // polygon added later is joined as a union, bringing the centre back in.
    EXPECT_FALSE(region.Contains({50, 50}));
    EXPECT_TRUE(region.Contains({50, 10}));
    const std::array<Point, 4> square{Point{45, 45}, Point{55, 45}, Point{55, 55}, Point{45, 55}};
    region.AddPolygon(square);
    EXPECT_TRUE(region.Contains({50, 50}));
    // A polygon of two points has no area and is not stored, so the count stays 2.
    region.AddPolygon(std::array<Point, 2>{Point{0, 0}, Point{1, 1}}); // no area: ignored
    EXPECT_EQ(region.Polygons().size(), 2u);

    Canvas canvas = Filled(100, 100, kWhite);
    // Filling follows Contains: the centre and a tip are red, while (44, 60), outside both the
    // square and the star, stays white.
    canvas.FillRegion(region, kRed);
    EXPECT_EQ(canvas.GetPixel(50, 50), kRed);
    EXPECT_EQ(canvas.GetPixel(50, 10), kRed);
    EXPECT_EQ(canvas.GetPixel(44, 60), kWhite);
}

TEST(Font, FacesMapToInstalledFamiliesWithCjkFallbacks) {
    const struct {
        std::string_view face;
        uint8_t charsetId;
        std::string families;
    } cases[] = {
        {"Tahoma", charset::kDefault, "Tahoma,Wine Tahoma,DejaVu Sans,sans-serif"},
        {"宋体", charset::kGb2312,
         "SimSun,Noto Sans CJK SC,WenQuanYi Micro Hei,WenQuanYi Zen Hei,Droid Sans Fallback,"
         "DejaVu Sans,sans-serif"},
        {"Tahoma", charset::kGb2312,
         "Tahoma,Noto Sans CJK SC,WenQuanYi Micro Hei,WenQuanYi Zen Hei,Wine Tahoma,DejaVu "
         "Sans,sans-serif"},
        {"Some Face", charset::kDefault, "Some Face,DejaVu Sans,sans-serif"},
        {" Evil,Face ", charset::kDefault, "Evil Face,DejaVu Sans,sans-serif"},
        {"", charset::kDefault, "DejaVu Sans,sans-serif"},
    };
    for (const auto& c : cases) {
        // The face comes first, then any fallbacks for the charset, then general ones; the Gb2312
        // charset puts its fallbacks right after the face, a comma in a face becomes a space,
        // outer spaces are trimmed, and an empty face leaves only the general fallbacks.
        EXPECT_EQ(FamiliesForFace(c.face, c.charsetId), c.families) << c.face;
    }
    // Whatever is installed, a family that exists draws.
    const std::string resolved = Font::Create("Tahoma", 16).ResolvedFamily();
    EXPECT_TRUE(resolved == "Tahoma" || resolved == "Wine Tahoma" || resolved == "DejaVu Sans")
        << resolved;
    // Face() keeps the name as given, also for a non-Latin face.
    EXPECT_EQ(Font::Create(u"宋体", 12).Face(), "宋体");
}

TEST(Font, PositiveHeightsAreCellHeightsNegativeOnesEmHeights) {
    for (const int cell : {12, 16, 24, 32}) {
        // A positive height is the cell: the measured line is within 1 of it, while the em size,
        // PixelSize(), is smaller.
        const Font font = Font::Create("Tahoma", cell);
        const Size line = MeasureText("Xg", font, TextFormat::SingleLine);
        EXPECT_NEAR(line.height, cell, 1) << cell;
        EXPECT_LT(font.PixelSize(), cell);
    }
    // A negative height is the em size itself: -20 gives 20.
    EXPECT_EQ(Font::Create("Tahoma", -20).PixelSize(), 20.0);
    // 10 point at 96 dpi is 13 pixels (133 tenths rounded as the classic call does).
    EXPECT_EQ(Font::CreatePoint("Tahoma", 100, 96).PixelSize(), 13.0);
    // 15 point at 144 dpi is 15 x 144 / 72 = 30 pixels exactly.
    EXPECT_EQ(Font::CreatePoint("Tahoma", 150, 144).PixelSize(), 30.0);
    // Weight 0 is taken as normal.
    EXPECT_EQ(Font::Create("Tahoma", 16, 0).Weight(), weight::kNormal);

    // Equality depends on height and weight: changing either makes fonts unequal.
    EXPECT_TRUE(Font::Create("Tahoma", 16) == Font::Create("Tahoma", 16));
    EXPECT_FALSE(Font::Create("Tahoma", 16) == Font::Create("Tahoma", 17));
    EXPECT_FALSE(Font::Create("Tahoma", 16) == Font::Create("Tahoma", 16, weight::kBold));
}

class TextTest : public ::testing::Test {
protected:
    const Font font = Font::Create("Tahoma", 16);
    Canvas canvas = Filled(300, 100, kWhite);

    // Clears to white before each draw, so the ink bounds returned belong to this call alone.
    Rect Draw(std::string_view text, Rect rect, unsigned format, TextMargins margins = {}) {
        canvas.Fill(canvas.Bounds(), kWhite);
        canvas.DrawText(text, rect, font, kBlack, format, margins);
        return InkBounds(canvas, kWhite);
    }
};

TEST_F(TextTest, SingleLinePlacementFollowsTheAlignmentFlags) {
    const Rect box{20, 20, 220, 60}; // 200 x 40
    const unsigned single = TextFormat::SingleLine | TextFormat::VCenter;

    const Rect left = Draw("Mouse", box, single);
    const Rect centre = Draw("Mouse", box, single | TextFormat::Center);
    const Rect right = Draw("Mouse", box, single | TextFormat::Right);
    const Rect top = Draw("Mouse", box, TextFormat::SingleLine);
    const Rect bottom = Draw("Mouse", box, TextFormat::SingleLine | TextFormat::Bottom);
    ASSERT_FALSE(left.IsEmpty());

    EXPECT_NEAR(left.left, box.left, 2);
    EXPECT_NEAR(right.right, box.right, 2);
    // Centring is checked on midpoints; both widths match because alignment only shifts the text.
    EXPECT_NEAR((centre.left + centre.right) / 2, (box.left + box.right) / 2, 2);
    EXPECT_EQ(centre.Width(), left.Width());
    // A 16 pixel line centred in 40 rows starts 12 rows down.
    EXPECT_NEAR(left.top - top.top, 12, 1);
    EXPECT_NEAR(bottom.top - top.top, 24, 1);
    EXPECT_GE(top.top, box.top);

    // Margins narrow the box the alignment works in.
    const Rect marginLeft = Draw("Mouse", box, single, {30, 0});
    // A left margin of 30 moves left-aligned text exactly 30 right; a right margin of 30 moves
    // right-aligned text 30 left.
    EXPECT_EQ(marginLeft.left - left.left, 30);
    const Rect marginRight = Draw("Mouse", box, single | TextFormat::Right, {0, 30});
    EXPECT_EQ(right.right - marginRight.right, 30);

    // Vertical centring needs a single line: without it the text starts at the top.
    EXPECT_EQ(Draw("Mouse", box, TextFormat::VCenter).top, top.top);
}

TEST_F(TextTest, LongTextIsEllipsizedOrClippedNeverDrawnOutside) {
    const std::string longText = "A long caption that cannot fit into the narrow button";
    const Rect box{10, 10, 110, 30};

    TextLayout ellipsized;
    ellipsized.Set(longText, font, box, 0x40024); // word ellipsis, single line, centred vertically
    // The ellipsized layout fits the 100-pixel width in one line.
    EXPECT_TRUE(ellipsized.IsEllipsized());
    EXPECT_LE(ellipsized.Extent().width, box.Width());
    EXPECT_EQ(ellipsized.LineCount(), 1);

    TextLayout plain;
    plain.Set(longText, font, box, TextFormat::SingleLine);
    EXPECT_FALSE(plain.IsEllipsized());
    // Without an ellipsis flag the layout stays wider than the box.
    EXPECT_GT(plain.Extent().width, box.Width());

    for (const unsigned format : {0x40024u, unsigned{TextFormat::SingleLine},
                                  unsigned{TextFormat::SingleLine | TextFormat::Center}}) {
        // Whatever the format, the ink stays within the box: long text is ellipsized or clipped at
        // its edge.
        const Rect ink = Draw(longText, box, format);
        EXPECT_TRUE(box.Contains(ink)) << format;
        EXPECT_FALSE(ink.IsEmpty()) << format;
    }
    const Rect unclipped = Draw(longText, box, TextFormat::SingleLine | TextFormat::NoClip);
    // NoClip lets the same text draw past the box's right edge.
    EXPECT_GT(unclipped.right, box.right);
}

TEST_F(TextTest, WordBreakWrapsAndEditControlDropsAPartLastLine) {
    const std::string text = "one two three four five six seven eight nine ten";
    const Rect box{0, 0, 90, 100};
    TextLayout wrapped;
    wrapped.Set(text, font, box, TextFormat::WordBreak | TextFormat::Center);
    // WordBreak wraps the ten words into more than two lines no wider than 90; without it the text
    // stays one line.
    EXPECT_GT(wrapped.LineCount(), 2);
    EXPECT_LE(wrapped.Extent().width, box.Width());

    TextLayout unwrapped;
    unwrapped.Set(text, font, box, TextFormat::Center);
    EXPECT_EQ(unwrapped.LineCount(), 1);
    TextLayout twoLines;
    // A newline starts a second line unless SingleLine joins the text into one.
    twoLines.Set("first\nsecond", font, box, 0);
    EXPECT_EQ(twoLines.LineCount(), 2);
    TextLayout joined;
    joined.Set("first\nsecond", font, box, TextFormat::SingleLine);
    EXPECT_EQ(joined.LineCount(), 1);

    // 40 rows hold two 16 pixel lines and a half: the half line is left out.
    const Rect shortBox{0, 0, 90, 40};
    const unsigned wrapFormat = TextFormat::WordBreak | TextFormat::Center;
    const Rect all = Draw(text, shortBox, wrapFormat);
    const Rect whole = Draw(text, shortBox, wrapFormat | TextFormat::EditControl);
    // Without EditControl the partly visible third line is drawn, so ink reaches past row 33; with
    // it only whole lines are drawn, ink ending by row 32 but below row 16.
    EXPECT_GT(all.bottom, 33);
    EXPECT_LE(whole.bottom, 32);
    EXPECT_GT(whole.bottom, 16);

    // The word-wrapped, word-ellipsized form of the message dialogs.
    TextLayout message;
    message.Set(text, font, shortBox, 0x2015 | 0x40004);
    EXPECT_TRUE(message.IsEllipsized());
    // The ellipsized message fits the 40-row height.
    EXPECT_LE(message.Extent().height, shortBox.Height());
}

TEST_F(TextTest, LayoutsRebuildOnlyWhenWhatTheyShowChanges) {
    TextLayout layout;
    const Rect box{0, 0, 120, 24};
    const unsigned format = TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter;
    // Set returns true only when the layout is rebuilt; equal text, an equal font built
    // separately, or a new position alone return false.
    EXPECT_TRUE(layout.Set(u"Profile 1", font, box, format));
    EXPECT_FALSE(layout.Set(u"Profile 1", font, box, format));
    EXPECT_FALSE(layout.Set(u"Profile 1", Font::Create("Tahoma", 16), box, format));

    // Moving only moves.
    EXPECT_FALSE(layout.Set(u"Profile 1", font, box.Offset(100, 50), format));
    canvas.Fill(canvas.Bounds(), kWhite);
    layout.Draw(canvas, kBlack);
    const Rect moved = InkBounds(canvas, kWhite);
    EXPECT_TRUE(box.Offset(100, 50).Contains(moved));
    // The move takes effect without a rebuild: the text is centred in the moved box, its top at 0
    // + 50 + (24 - height) / 2.
    EXPECT_EQ(layout.TextBounds().top, box.top + 50 + (24 - layout.Extent().height) / 2);

    // A change of text, width, font size, format, margins or the text's encoding each forces a
    // rebuild.
    EXPECT_TRUE(layout.Set(u"Profile 2", font, box, format));
    EXPECT_TRUE(layout.Set(u"Profile 2", font, box.Inflate(1, 0), format));
    EXPECT_TRUE(layout.Set(u"Profile 2", Font::Create("Tahoma", 20), box, format));
    EXPECT_TRUE(layout.Set(u"Profile 2", font, box, format | TextFormat::EndEllipsis));
    EXPECT_TRUE(layout.Set(u"Profile 2", font, box, format, {4, 0}));
    EXPECT_TRUE(layout.Set("Profile 2", font, box, format, {4, 0})); // other encoding

    // Either encoding draws the same pixels; the colour is chosen per draw.
    canvas.Fill(canvas.Bounds(), kWhite);
    layout.Draw(canvas, kRed);
    const Canvas utf8 = canvas.Clone();
    TextLayout fromUtf16;
    fromUtf16.Set(u"Profile 2", font, box, format, {4, 0});
    canvas.Fill(canvas.Bounds(), kWhite);
    fromUtf16.Draw(canvas, kRed);
    // The UTF-8 and UTF-16 forms of the same text give the same ink bounds and the same pixel
    // colour at their left edge on row 12.
    EXPECT_EQ(InkBounds(canvas, kWhite), InkBounds(utf8, kWhite));
    EXPECT_EQ(canvas.GetPixel(InkBounds(canvas, kWhite).left, 12),
              utf8.GetPixel(InkBounds(utf8, kWhite).left, 12));
}

TEST_F(TextTest, MeasuringGivesTheWholeText) {
    const Size one = MeasureText("abc", font, TextFormat::SingleLine);
    const Size two = MeasureText("abcabc", font, TextFormat::SingleLine);
    EXPECT_GT(two.width, one.width);
    EXPECT_EQ(two.height, one.height);
    // At a width just over one abc, the four words wrap to at least three line heights.
    const Size wrapped = MeasureText("abc abc abc abc", font, TextFormat::WordBreak, one.width + 5);
    EXPECT_GE(wrapped.height, 3 * one.height);
    EXPECT_EQ(MeasureText(u"abc", font, 0x40024), one); // ellipsis flags never shorten it
    // Empty text measures zero width.
    EXPECT_EQ(MeasureText("", font, 0).width, 0);
}

} // namespace
} // namespace zelkor9
