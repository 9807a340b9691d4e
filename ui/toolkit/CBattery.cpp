/*
 * Runs the battery gauge control. Drawing is passed to ControlPainter, and four skin images are
 * loaded and released together. Fill works out which bottom rows of an image to draw for a level,
 * converting design rows to screen rows.
 */
#include "ui/toolkit/CBattery.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>

namespace zelkor9 {

// The id argument is ignored in favour of kId, and the control is always created disabled.
CBattery::CBattery(MessageTarget* parent, unsigned, const Rect& bounds, std::u16string caption,
                   int visible, int shown, int)
    : CControlBase(parent, kId, bounds, std::move(caption), visible, shown, 1, 1) {}

void CBattery::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

void CBattery::ReleaseImages() {
    full_.Release();
    empty_.Release();
    charging_.Release();
    bolt_.Release();
}

bool CBattery::LoadImages(std::string_view full, std::string_view empty, std::string_view charging,
                          std::string_view bolt) {
    // All four images are attempted even if an earlier one fails; the result is true only when
    // every load succeeded.
    const bool a = full_.Load(full);
    const bool b = empty_.Load(empty);
    const bool c = charging_.Load(charging);
    const bool d = bolt_.Load(bolt);
    return a && b && c && d;
}

CBattery::FillRows CBattery::Fill(int percent, Size imageSize) const {
    const float s = ScreenScale;
    // The mouse reports a byte; a value above 100 would draw the fill above the battery.
    const int p = std::clamp(percent, 0, 100);
    // Example: 37% gives 37 * 50 / 100 = 18 rows. Any level from 0 to 1% still shows one row
    // because of the max.
    const int fill = std::max(p * kFillHeight / 100, 1);
    // The fill's top sits at design row kFillOffset + kFillHeight - fill below the control's top.
    // For 18 rows that is 7 + 50 - 18 = 39, times the scale.
    int fillTop =
        bounds_.top + static_cast<int>(static_cast<float>(kFillOffset - fill + kFillHeight) * s);
    // Above scale 1, an odd screen height of fill is made even by moving its top up one pixel.
    if (s > 1.0f && (bounds_.bottom - fillTop) % 2 != 0) {
        --fillTop;
    }
    // The screen height of the fill, divided back by the scale, gives the image rows counted from
    // its bottom; the clamp keeps the start row inside the image.
    const int sourceTop = std::clamp(
        imageSize.height - static_cast<int>(static_cast<float>(bounds_.bottom - fillTop) / s), 0,
        imageSize.height);
    const Rect source{0, sourceTop, imageSize.width, imageSize.height};
    const Rect dest = Rect::FromXywh(bounds_.left, fillTop, Scaled(imageSize.width),
                                     Scaled(imageSize.height - sourceTop));
    return {dest, source};
}

} // namespace zelkor9
