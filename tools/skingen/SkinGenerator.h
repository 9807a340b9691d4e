#pragma once

#include "tools/skingen/SkinManifest.h"

#include <cairo.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>

namespace zelkor9::skins {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Draws one file of the manifest at its size; null when nothing is known to draw it.
Surface RenderSkin(const SkinEntry& entry);

// Draws every file of the manifest into `folder` (created with its subfolders as needed).
// Reports the first failure on `err` and returns false.
bool GenerateSkins(const std::filesystem::path& folder, std::ostream& err);

// One picture of every skin image with its name and size, for reviewing the look.
bool WriteContactSheet(const std::filesystem::path& file, std::ostream& err);

// The command line: "OUTPUT_DIR" or "--contact-sheet FILE.png OUTPUT_DIR". Returns the exit
// status.
int RunSkingen(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace zelkor9::skins
