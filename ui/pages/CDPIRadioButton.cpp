/*
 * Draws a DPI level button as one cell of a three-cell image, with the level's DPI number in a
 * strip at the top, and a click inside an enabled button rewrites the shared highlight mask. The
 * highlighted cell depends only on that mask, so one click changes how every level button draws.
 */
#include "ui/pages/CDPIRadioButton.h"

#include "platform/gfx/Canvas.h"
#include "text/Utf.h"
#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>
#include <string>

namespace zelkor9 {

CDPIRadioButton::CDPIRadioButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                                 int visible, int shown, int disabled)
    : CControlBase(parent, id, bounds, u"", visible, shown, disabled, 1) {}

int CDPIRadioButton::Level() const {
    // Id 3293 gives level 3; ids outside 3290 to 3297 clamp to 0 or 7.
    return std::clamp(static_cast<int>(id_) - static_cast<int>(kFirstId), 0, 7);
}

int CDPIRadioButton::Cell() const {
    if (((static_cast<unsigned>(DpiHighlightMask) >> static_cast<unsigned>(Level())) & 1u) != 0) {
        return kCellHighlighted;
    }
    return state_ == kStateNormal ? 0 : 1;
}

std::u16string CDPIRadioButton::NumberText() const {
    // Entry 16 shows as "800".
    return ToUtf16(std::to_string(entry_ * 50));
}

bool CDPIRadioButton::LoadImage(std::string_view name) {
    return image_.Load(name);
}

void CDPIRadioButton::ReleaseImages() {
    image_.Release();
}

bool CDPIRadioButton::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CDPIRadioButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CDPIRadioButton::OnLButtonUp(unsigned, int x, int y) {
    if (disabled_ == 0 && Contains(x, y)) {
        // Sets bits 0 to Level: level 2 gives (1 << 3) - 1 = 0b111, highlighting levels 0, 1 and
        // 2.
        DpiHighlightMask = static_cast<uint8_t>((1u << static_cast<unsigned>(Level() + 1)) - 1u);
    }
    return CommonUp(x, y);
}

void CDPIRadioButton::Draw(Canvas& dc, const Rect&) {
    if (!image_.IsNull()) {
        const int cellWidth = image_.Width() / kCells;
        const int cell = Cell();
        image_.Draw(dc, bounds_, {cell * cellWidth, 0, (cell + 1) * cellWidth, image_.Height()});
    }
    const Rect strip{bounds_.left, bounds_.top, bounds_.right, bounds_.top + Scaled(kTextStrip)};
    TextLayout& layout = TextCache();
    layout.Set(NumberText(), font_, strip, TextFormat::Center | ControlPainter::kSingleLine, {});
    layout.Draw(dc, colour_);
}

} // namespace zelkor9
