/*
 * Derives the UI scale factors from the screen and builds the fonts that controls use. It works
 * through process-wide settings that InitScreenScale, SetControlFont and ResetUiState write and
 * the other functions read.
 */
#include "ui/toolkit/UiState.h"

#include "platform/window/Window.h"
#include "text/TextTable.h"

#include <string_view>

namespace zelkor9 {

namespace {

constexpr int kDefaultDpi = 96;
constexpr std::string_view kEditFace = "Tahoma";

} // namespace

float ScreenScaleFor(int width, int height) {
    // A work area of 2560 by 1600 gets 1.5, because its height is not above 1600.
    if (width > 2400 && height > 1600) {
        return 2.0f;
    }
    if (width > 1800 && height > 1200) {
        return 1.5f;
    }
    return 1.0f;
}

float DpiScaleFor(int dpi) {
    // A dpi of 144 gives 1.5, while zero or a negative value falls back to 96 and gives 1.0.
    return static_cast<float>(dpi > 0 ? dpi : kDefaultDpi) / static_cast<float>(kDefaultDpi);
}

void InitScreenScale(const WindowSystem& system) {
    const Rect work = system.WorkArea();
    ScreenScale = ScreenScaleFor(work.Width(), work.Height());
    DpiScale = DpiScaleFor(system.ScreenDpi());
}

void SetControlFont(const ControlFont& font) {
    ControlFontFace = font.face;
    ControlFontHeight = font.height;
    ControlFontCharset = static_cast<uint8_t>(font.charset & 0xFF);
}

Font MakeControlFont() {
    return Font::Create(std::u16string_view(ControlFontFace), ControlFontHeight, weight::kDontCare,
                        ControlFontCharset);
}

Font MakeEditFont() {
    const float scale = DpiScale > 0.0f ? DpiScale : 1.0f;
    // With ScreenScale 2 and DpiScale 1 this asks for 200 at 96 dpi, and a DpiScale of zero or
    // below counts as 1.
    const int tenths = static_cast<int>(ScreenScale * 100.0f / scale);
    const int dpi = static_cast<int>(scale * static_cast<float>(kDefaultDpi));
    return Font::CreatePoint(kEditFace, tenths, dpi);
}

int Scaled(int design) {
    // The result truncates toward zero: 7 at scale 1.5 gives 10.
    return static_cast<int>(static_cast<float>(design) * ScreenScale);
}

Rect ScaledRect(int left, int top, int right, int bottom) {
    return {Scaled(left), Scaled(top), Scaled(right), Scaled(bottom)};
}

void ResetUiState() {
    ScreenScale = 1.0f;
    DpiScale = 1.0f;
    ControlFontFace = u"Tahoma";
    ControlFontHeight = 16;
    ControlFontCharset = charset::kDefault;
    RadioGroupMask = 0;
    CurrentMainTab = 0;
    CurrentSubTab = 0;
}

} // namespace zelkor9
