/*
 * Writes solid-colour PNG test pictures and checks whether an area of a canvas contains an exact
 * colour.
 */
#include "tests/ui/ToolkitFixture.h"

#include <filesystem>

namespace zelkor9::test {

void WriteSolidPng(const std::filesystem::path& path, Size size, Rgb colour) {
    std::filesystem::create_directories(path.parent_path());
    Canvas canvas(size.width, size.height);
    canvas.Fill(canvas.Bounds(), colour);
    canvas.SavePng(path.string());
}

bool HasColour(const Canvas& canvas, const Rect& area, Rgb colour) {
    // The area is half-open, so right and bottom are excluded, and an empty area yields false.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (canvas.GetPixel(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace zelkor9::test
