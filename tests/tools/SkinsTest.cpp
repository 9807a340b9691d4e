/*
 * Checks the skin images and their generator. Every file the manifest lists must exist in the
 * skins folder at its listed size, and every quoted skins/ name in the program's sources must be
 * in the manifest. The generator must write identical bytes on every run and refuse bad command
 * lines. A small 24-bit BMP parser checks the headers the program's loader relies on and gives
 * pixel access for the palette test, while PNG files are read through cairo. The BMP encoder is
 * also checked on a tiny hand-drawn surface.
 */
#include "tests/support/TempDir.h"
#include "tools/skingen/BmpWriter.h"
#include "tools/skingen/SkinDraw.h"
#include "tools/skingen/SkinGenerator.h"
#include "tools/skingen/SkinManifest.h"

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace zelkor9::skins {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;

// Font caches live for the whole process; freeing them at its end keeps leak checks clean.
class TextResources : public ::testing::Environment {
public:
    void TearDown() override { ReleaseTextResources(); }
};
// Registering at static initialisation makes gtest call TearDown once after all tests; gtest owns
// the object from here on.
[[maybe_unused]] ::testing::Environment* const kTextResources =
    ::testing::AddGlobalTestEnvironment(new TextResources);

// Both paths come from compile definitions set by the build.
const fs::path kSkinsDir = ZELKOR9_SKINS_DIR;
const fs::path kSourceDir = ZELKOR9_SOURCE_DIR;

// Reads a little-endian 32-bit value, lowest byte first; the caller must make sure four bytes
// exist at the offset.
uint32_t Le32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

uint16_t Le16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

using Rgb8 = std::tuple<int, int, int>;

// A 24-bit uncompressed bottom-up bitmap, checked as far as the program's image loader
// relies on it.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    std::size_t offset = 0;
    std::size_t rowBytes = 0;

    Rgb8 At(int x, int y) const {
        // Rows are stored bottom-up, so image row y is file row height - 1 - y. Each pixel is
        // stored blue, green, red, hence the reversed indices in the result.
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        const std::size_t at = offset + row * rowBytes + static_cast<std::size_t>(x) * 3;
        return {bytes[at + 2], bytes[at + 1], bytes[at]};
    }
};

std::optional<Bitmap> ParseBmp24(std::vector<uint8_t> bytes) {
    // 14 bytes of file header plus a 40-byte info header.
    constexpr std::size_t kHeaders = 54;
    // Rejects anything but a BM file whose size field matches the byte count and that has a
    // 40-byte info header, one plane, 24 bits per pixel and no compression.
    if (bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M' ||
        Le32(bytes, 2) != bytes.size() || Le32(bytes, 14) != 40 || Le16(bytes, 26) != 1 ||
        Le16(bytes, 28) != 24 || Le32(bytes, 30) != 0) {
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = static_cast<int32_t>(Le32(bytes, 18));
    bitmap.height = static_cast<int32_t>(Le32(bytes, 22));
    bitmap.offset = Le32(bytes, 10);
    // A negative height would mean a top-down bitmap, which this parser does not accept.
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.offset < kHeaders) {
        return std::nullopt;
    }
    // Rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes, rounded up to 12.
    bitmap.rowBytes = (static_cast<std::size_t>(bitmap.width) * 3 + 3) / 4 * 4;
    // The pixel data must end exactly at the end of the file, so a truncated or over-long file
    // fails.
    if (bitmap.offset + bitmap.rowBytes * static_cast<std::size_t>(bitmap.height) != bytes.size()) {
        return std::nullopt;
    }
    bitmap.bytes = std::move(bytes);
    return bitmap;
}

std::optional<Bitmap> LoadBmp(const fs::path& path) {
    return ParseBmp24(ReadBytes(path));
}

// Width and height of an image file as the program would load it; nullopt when it does not
// load.
std::optional<std::pair<int, int>> LoadedSize(const fs::path& path) {
    // BMP files go through the strict parser, and anything else is loaded as PNG.
    if (path.extension() == ".bmp") {
        const std::optional<Bitmap> bitmap = LoadBmp(path);
        if (!bitmap) {
            return std::nullopt;
        }
        return std::pair{bitmap->width, bitmap->height};
    }
    // On failure cairo returns an error surface rather than null, so the status check decides, and
    // the surface is destroyed in either case.
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    std::optional<std::pair<int, int>> size;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        size = std::pair{cairo_image_surface_get_width(png), cairo_image_surface_get_height(png)};
    }
    cairo_surface_destroy(png);
    return size;
}

TEST(SkinsFolder, HoldsEveryManifestImageAtItsSize) {
    for (const SkinEntry& entry : kSkinManifest) {
        SCOPED_TRACE(std::string(entry.name));
        // ASSERT stops at the first missing or unreadable file, while a wrong size is reported and
        // the loop goes on.
        const std::optional<std::pair<int, int>> size = LoadedSize(kSkinsDir / entry.name);
        ASSERT_TRUE(size.has_value()) << "missing or unreadable";
        EXPECT_EQ(*size, std::pair(entry.width, entry.height));
    }
}

// Every quoted skins/<name> in the program's sources names a file of the manifest; a name
// with a printf number (serial_number%d.png) names at least one.
TEST(SkinManifest, NamesEveryImageTheSourcesLoad) {
    // The prefix is assembled from pieces so that this file's own source does not contain it and
    // is not counted as a use.
    const std::string prefix = std::string("\"") + "skins" + "/";
    int literals = 0;
    std::set<std::string> unknown;
    for (auto it = fs::recursive_directory_iterator(kSourceDir);
         it != fs::recursive_directory_iterator(); ++it) {
        // Skips the version-control folder and any build folder, recognised by its CMakeCache.txt,
        // so copies and generated files are not scanned.
        if (it->is_directory() &&
            (it->path().filename() == ".git" || fs::exists(it->path() / "CMakeCache.txt"))) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        const std::vector<uint8_t> bytes = ReadBytes(it->path());
        const std::string text(bytes.begin(), bytes.end());
        // Searching on from at + 1 visits each occurrence in the file in turn.
        for (std::size_t at = text.find(prefix); at != std::string::npos;
             at = text.find(prefix, at + 1)) {
            const std::size_t begin = at + prefix.size();
            const std::size_t end = text.find('"', begin);
            if (end == std::string::npos || end == begin) {
                continue; // a folder prefix joined to a name elsewhere
            }
            const std::string name = text.substr(begin, end - begin);
            ++literals;
            const std::size_t number = name.find("%d");
            bool known = FindSkin(name) != nullptr;
            // A name with %d counts as known if any number from 0 to 99 put in its place names a
            // manifest entry. A name without %d is never retried.
            for (int n = 0; !known && number != std::string::npos && n <= 99; ++n) {
                std::string expanded = name;
                expanded.replace(number, 2, std::to_string(n));
                known = FindSkin(expanded) != nullptr;
            }
            if (!known) {
                // Unknown names are collected with their source file, so a single failure lists
                // them all, sorted and without duplicates.
                unknown.insert(it->path().lexically_relative(kSourceDir).string() + ": " + name);
            }
        }
    }
    // Guards against a wrong source path making the test pass by finding nothing.
    EXPECT_GT(literals, 0) << "no skin names found under " << kSourceDir;
    std::string listed;
    for (const std::string& line : unknown) {
        listed += "\n  " + line;
    }
    EXPECT_TRUE(unknown.empty()) << "not in SkinManifest.h:" << listed;
}

TEST(SkinGenerator, WritesTheSameBytesOnEveryRun) {
    TempDir first;
    TempDir second;
    std::ostringstream err;
    // One stream collects the errors of both runs, so each ASSERT prints everything reported so
    // far.
    ASSERT_TRUE(GenerateSkins(first.path(), err)) << err.str();
    ASSERT_TRUE(GenerateSkins(second.path(), err)) << err.str();
    for (const SkinEntry& entry : kSkinManifest) {
        SCOPED_TRACE(std::string(entry.name));
        // A missing file would read as empty on both runs and compare equal, so emptiness is
        // checked first.
        const std::vector<uint8_t> bytes = ReadBytes(first / entry.name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, ReadBytes(second / entry.name));
    }
}

TEST(SkinGenerator, CommandLineRefusesWrongArguments) {
    TempDir out;
    // No arguments, the contact-sheet option alone, an unknown option and two folders are each a
    // usage error with code 2 and a usage line on standard error.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--contact-sheet", (out / "sheet.png").string()},
        {"-x"},
        {(out / "a").string(), (out / "b").string()}};
    for (const std::vector<std::string>& args : cases) {
        std::ostringstream stdOut;
        std::ostringstream stdErr;
        EXPECT_EQ(RunSkingen(args, stdOut, stdErr), 2);
        EXPECT_NE(stdErr.str().find("usage"), std::string::npos);
    }
    // A refused command line must write nothing, not even into the folder it was given.
    EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST(SkinGenerator, ReportsAFolderItCannotWrite) {
    TempDir out;
    // A regular file stands where a parent folder would have to be created, so the output folder
    // cannot be made.
    test::WriteBytes(out / "file", {1});
    std::ostringstream err;
    EXPECT_FALSE(GenerateSkins(out / "file" / "skins", err));
    EXPECT_FALSE(err.str().empty());
}

TEST(BmpWriter, StoresBottomUpBgrRowsPaddedToFourBytes) {
    // A 3 by 2 surface gives rows of 9 pixel bytes plus 3 of padding, 12 in all, so the encoded
    // file is 54 + 2 * 12 bytes.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
    cairo_t* cr = cairo_create(surface);
    // Each entry fills one pixel at x, y with an RGB colour given in 0..1: row 0 is red, green and
    // blue, and row 1 white, black and yellow.
    const std::vector<std::tuple<int, int, double, double, double>> pixels{
        {0, 0, 1, 0, 0}, {1, 0, 0, 1, 0}, {2, 0, 0, 0, 1},
        {0, 1, 1, 1, 1}, {1, 1, 0, 0, 0}, {2, 1, 1, 1, 0}};
    for (const auto& [x, y, r, g, b] : pixels) {
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    const std::vector<uint8_t> bytes = EncodeBmp24(surface);
    cairo_surface_destroy(surface);

    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    // Pixel data starts right after the two headers, and the image size field at offset 34 holds
    // 24, the two padded rows of 12 bytes.
    EXPECT_EQ(Le32(bytes, 10), 54u);
    EXPECT_EQ(Le32(bytes, 34), 24u);
    const std::vector<uint8_t> rows(bytes.begin() + 54, bytes.end());
    const std::vector<uint8_t> expected{
        255, 255, 255, 0, 0,   0, 0,   255, 255, 0, 0, 0,  // bottom row first: white, black, yellow
        0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0}; // then red, green, blue
    EXPECT_EQ(rows, expected);
    const std::optional<Bitmap> parsed = ParseBmp24(bytes);
    ASSERT_TRUE(parsed.has_value());
    // At's bottom-up flip maps image row 0 back to the red, green, blue row, so x = 2 there is
    // blue, and in row 1 it is yellow.
    EXPECT_EQ(parsed->At(2, 0), Rgb8(0, 0, 255));
    EXPECT_EQ(parsed->At(2, 1), Rgb8(255, 255, 0));

    // An alpha-only surface has no colour to encode, so the encoder returns no bytes.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    EXPECT_TRUE(EncodeBmp24(mask).empty());
    cairo_surface_destroy(mask);
}

// Colours are picked from the palette's pixels: the LED colours a user expects must be
// there exactly, inside the two picking areas.
TEST(SkinsFolder, PaletteOffersThePureColours) {
    const std::optional<Bitmap> palette = LoadBmp(kSkinsDir / "Frame_palette.bmp");
    ASSERT_TRUE(palette.has_value());
    std::set<Rgb8> offered;
    // Two half-open rectangles, with left and top included and right and bottom excluded; every
    // pixel inside them is gathered.
    for (const auto& [left, top, right, bottom] :
         {std::tuple{18, 26, 222, 270}, std::tuple{244, 26, 473, 190}}) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                offered.insert(palette->At(x, y));
            }
        }
    }
    // The eight colours whose channels are each 0 or 255.
    for (const Rgb8& colour :
         {Rgb8(255, 0, 0), Rgb8(0, 255, 0), Rgb8(0, 0, 255), Rgb8(255, 255, 0), Rgb8(0, 255, 255),
          Rgb8(255, 0, 255), Rgb8(255, 255, 255), Rgb8(0, 0, 0)}) {
        EXPECT_TRUE(offered.contains(colour))
            << std::get<0>(colour) << "," << std::get<1>(colour) << "," << std::get<2>(colour);
    }
}

// The gauge copies the bottom rows of the full and charging images over the empty one from
// a computed row down, so every row outside the fill (7 to 56) must be the same in all three.
TEST(SkinsFolder, BatteryImagesDifferOnlyInsideTheFill) {
    // A failed load is reported but the surface is still returned; cairo gives an error surface,
    // not null.
    const auto load = [](const char* name) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((kSkinsDir / name).c_str());
        EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << name;
        return s;
    };
    cairo_surface_t* empty = load("battery_empty.png");
    // Reads the 4 bytes of pixel x in row y, stepping rows by the surface's stride, which may
    // exceed width * 4.
    const auto pixel = [](cairo_surface_t* s, int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(s) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
        return std::vector<unsigned char>(row + x * 4, row + x * 4 + 4);
    };
    for (const char* name : {"battery_full.png", "battery_charging.png"}) {
        SCOPED_TRACE(name);
        cairo_surface_t* filled = load(name);
        const int width = cairo_image_surface_get_width(filled);
        const int height = cairo_image_surface_get_height(filled);
        for (int y = 0; y < height; ++y) {
            // Rows 7 to 56 form the fill. Outside them every pixel must match the empty image, and
            // inside them the middle column must differ in every row, so the fill spans the whole
            // range.
            const bool fillRow = y >= 7 && y < 57;
            for (int x = 0; x < width; ++x) {
                if (!fillRow) {
                    ASSERT_EQ(pixel(filled, x, y), pixel(empty, x, y)) << x << "," << y;
                }
            }
            if (fillRow) {
                EXPECT_NE(pixel(filled, width / 2, y), pixel(empty, width / 2, y)) << "row " << y;
            }
        }
        cairo_surface_destroy(filled);
    }
    cairo_surface_destroy(empty);
}

} // namespace
} // namespace zelkor9::skins
