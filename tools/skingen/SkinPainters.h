#pragma once

// The table that says how each file of the skin manifest is drawn: a painter function and
// its arguments per file name.

#include <cairo.h>
#include <span>
#include <string_view>

namespace zelkor9::skins {

// The state an image shows: normal, pointer over, pressed/down, and the selected variants.
enum class Look { Normal, Over, Down, Checked, CheckedOver };

struct PaintArgs {
    Look look = Look::Normal;
    int value = 0;              // painter-specific: a kind, a sector, a number
    std::string_view text = {}; // painter-specific lettering
};

using Painter = void (*)(cairo_t* cr, int width, int height, const PaintArgs& args);

struct SkinJob {
    std::string_view name; // as in the manifest
    Painter paint;
    PaintArgs args;
};

std::span<const SkinJob> SkinJobs();
const SkinJob* FindSkinJob(std::string_view name);

} // namespace zelkor9::skins
