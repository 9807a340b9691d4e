/*
 * Draws each manifest image with its painter and writes it to disk, lays all of them out on one
 * review picture, and reads the command line. RunSkingen calls GenerateSkins, and with
 * --contact-sheet then WriteContactSheet. Each image goes through RenderSkin, which looks up the
 * painter with FindSkinJob, paints into a fresh cairo image surface and hands the surface back.
 * GenerateSkins passes that surface to WriteSkin, which saves it as a 24-bit BMP or a PNG.
 * WriteContactSheet paints every image again rather than reading the written files back, so the
 * two steps share no state beyond the manifest.
 */
#include "tools/skingen/SkinGenerator.h"

#include "tools/skingen/BmpWriter.h"
#include "tools/skingen/SkinDraw.h"
#include "tools/skingen/SkinPainters.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelkor9::skins {

// Returns null in three cases: the name has no job, cairo cannot create the surface, or the
// painter leaves the context in an error state.
Surface RenderSkin(const SkinEntry& entry) {
    const SkinJob* job = FindSkinJob(entry.name);
    if (job == nullptr) {
        return nullptr;
    }
    // Bitmaps are opaque; PNG images keep their transparency.
    const cairo_format_t format =
        FormatOf(entry.name) == SkinFormat::Bmp ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    // A failed cairo_image_surface_create still returns a surface object that carries an error
    // status, not a null pointer, so the check below is what catches a bad size.
    Surface surface(cairo_image_surface_create(format, entry.width, entry.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface.get());
    job->paint(cr, entry.width, entry.height, job->args);
    // A cairo context's error status is sticky, so one check after painting covers every drawing
    // call. It must be read before cairo_destroy, which discards it.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Flushing finishes pending drawing, so the pixel data is complete before the surface is
    // written to a file or used as a source.
    cairo_surface_flush(surface.get());
    // On failure, returning nullptr lets the unique_ptr's deleter destroy the surface.
    return drawn ? std::move(surface) : nullptr;
}

namespace {

// Only .bmp names go to WriteBmp24. All other names are written as PNG; the manifest's
// static_assert rules out names that are neither.
bool WriteSkin(const SkinEntry& entry, cairo_surface_t* surface,
               const std::filesystem::path& file) {
    if (FormatOf(entry.name) == SkinFormat::Bmp) {
        return WriteBmp24(surface, file);
    }
    return cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace

// Stops at the first failure, and files written before it stay on disk. Folders are created per
// entry because names such as "mouse/mouse_nr.png" hold subfolders; create_directories treats
// folders that already exist as success.
bool GenerateSkins(const std::filesystem::path& folder, std::ostream& err) {
    for (const SkinEntry& entry : kSkinManifest) {
        const std::filesystem::path file = folder / entry.name;
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            err << "cannot create " << file.parent_path().string() << ": " << error.message()
                << "\n";
            return false;
        }
        const Surface surface = RenderSkin(entry);
        if (!surface) {
            err << "cannot draw " << entry.name << "\n";
            return false;
        }
        if (!WriteSkin(entry, surface.get(), file)) {
            err << "cannot write " << file.string() << "\n";
            return false;
        }
    }
    return true;
}

namespace {

constexpr int kSheetWidth = 1840;
constexpr int kMargin = 24;
constexpr int kGap = 16;
constexpr int kPad = 10;
constexpr int kLabel = 40;
constexpr int kHeader = 56;

// Small images are shown enlarged (pixel for pixel) so their details can be judged.
int PreviewScale(const SkinEntry& entry) {
    // Integer division picks the enlargement from the height, and the loop then narrows it to 560
    // px wide. For Slider_bar (145 × 3), 160 / 3 = 53 is clamped to 4, but 580 > 560 lowers it to
    // 3, giving 435 px. For Frame_main (height 740), 160 / 740 = 0 is clamped to 1.
    int scale = std::clamp(160 / entry.height, 1, 4);
    while (scale > 1 && entry.width * scale > 560) {
        --scale;
    }
    return scale;
}

// Tiles are placed in a first pass so the sheet's height is known before its surface is created.
struct Placed {
    const SkinEntry* entry;
    int scale;
    int x;
    int y;
    int tileWidth;
    int tileHeight;
};

} // namespace

bool WriteContactSheet(const std::filesystem::path& file, std::ostream& err) {
    std::vector<Placed> placed;
    int x = kMargin;
    int y = kHeader;
    int rowHeight = 0;
    for (const SkinEntry& entry : kSkinManifest) {
        const int scale = PreviewScale(entry);
        // A tile is at least 170 px wide inside its padding, so the name and size lines have room
        // even under a tiny image.
        const int tileWidth = std::max(entry.width * scale, 170) + 2 * kPad;
        const int tileHeight = entry.height * scale + 2 * kPad + kLabel;
        // Wraps to a new row when the tile would cross the right margin. The x > kMargin test
        // keeps a tile that is wider than the sheet at the start of a row instead of opening an
        // empty row before it.
        if (x + tileWidth > kSheetWidth - kMargin && x > kMargin) {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({&entry, scale, x, y, tileWidth, tileHeight});
        x += tileWidth + kGap;
        rowHeight = std::max(rowHeight, tileHeight);
    }
    const int sheetHeight = y + rowHeight + kMargin;

    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, sheetHeight));
    cairo_t* cr = cairo_create(sheet.get());
    SetColor(cr, {17, 18, 20});
    cairo_paint(cr);
    const std::string title =
        "ZELKOR9 skin — " + std::to_string(kSkinManifest.size()) + " images (enlarged × n)";
    DrawText(cr, title, kMargin, 14, kSheetWidth, 24,
             {"DejaVu Sans Bold 16px", {220, 222, 226}, 1.0, Align::Left, 0, false, false});

    bool drawn = true;
    for (const Placed& p : placed) {
        cairo_rectangle(cr, p.x, p.y, p.tileWidth, p.tileHeight);
        SetColor(cr, {34, 35, 38});
        cairo_fill(cr);
        // If one image fails, its empty tile stays on the sheet, the loop carries on to report
        // every failure, and the sheet is not written.
        const Surface image = RenderSkin(*p.entry);
        if (!image) {
            err << "cannot draw " << p.entry->name << "\n";
            drawn = false;
            continue;
        }
        cairo_save(cr);
        cairo_translate(cr, p.x + kPad, p.y + kPad);
        cairo_scale(cr, p.scale, p.scale);
        cairo_set_source_surface(cr, image.get(), 0, 0);
        // Nearest-neighbour filtering keeps each enlarged pixel a sharp square block instead of
        // blurring it.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        // Restoring drops the translation and scale so the labels below are drawn in sheet pixels.
        cairo_restore(cr);
        std::string size = std::to_string(p.entry->width) + " × " + std::to_string(p.entry->height);
        if (p.scale > 1) {
            size += "   shown × " + std::to_string(p.scale);
        }
        // The two label lines fill the bottom kLabel rows of the tile, under the image and its
        // padding.
        const double labelTop = p.y + p.tileHeight - kLabel + 2;
        DrawText(cr, p.entry->name, p.x + kPad, labelTop, p.tileWidth - 2 * kPad, 16,
                 {"DejaVu Sans Bold 11px", {200, 202, 208}, 1.0, Align::Left, 0, false, false});
        DrawText(cr, size, p.x + kPad, labelTop + 17, p.tileWidth - 2 * kPad, 14,
                 {"DejaVu Sans 10px", {130, 133, 140}, 1.0, Align::Left, 0, false, false});
    }
    cairo_destroy(cr);
    if (!drawn) {
        return false;
    }
    if (cairo_surface_write_to_png(sheet.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
        err << "cannot write " << file.string() << "\n";
        return false;
    }
    return true;
}

// Exit status: 0 on success, 1 when drawing or writing fails, 2 for a wrong command line. The ||
// short-circuits, so the contact sheet is only drawn after every skin file has been written.
int RunSkingen(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    constexpr std::string_view kUsage = "usage: zelkor9-skingen OUTPUT_DIR\n"
                                        "       zelkor9-skingen --contact-sheet FILE.png "
                                        "OUTPUT_DIR\n";
    if (args.size() == 1 && !args[0].starts_with("-")) {
        return GenerateSkins(args[0], err) ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "--contact-sheet") {
        if (!GenerateSkins(args[2], err) || !WriteContactSheet(args[1], err)) {
            return 1;
        }
        out << "wrote " << kSkinManifest.size() << " images to " << args[2]
            << " and the contact sheet " << args[1] << "\n";
        return 0;
    }
    err << kUsage;
    return 2;
}

} // namespace zelkor9::skins
