#pragma once

// The layout state every skinned window shares: the screen scale, the DPI scale, the control
// font, and the selections that live outside their controls (radio groups, tab indices).
// Plain globals, read and written on the UI thread only.

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <string>

namespace zelkor9 {

class WindowSystem;
struct ControlFont;

// Every design coordinate is multiplied by this (then truncated) when a rectangle, a font
// height or a window size is built: 1.0, 1.5 or 2.0.
inline float ScreenScale = 1.0f;
// Text dots per inch of the screen divided by 96; point sizes of edit-box fonts are divided by
// it.
inline float DpiScale = 1.0f;

// The control font, set when the language is loaded.
inline std::u16string ControlFontFace = u"Tahoma";
inline int ControlFontHeight = 16;
inline uint8_t ControlFontCharset = charset::kDefault;

// Selection of the radio groups, one bit per radio button (CRadioButton has the table).
inline uint32_t RadioGroupMask = 0;
// Selected main tab (profile tabs 2049 to 2053, indices 0 to 4) and sub tab.
inline int CurrentMainTab = 0;
inline int CurrentSubTab = 0;

// The scale for a full-screen client area of `width` x `height` pixels: 2.0 above 2400 x 1600,
// 1.5 above 1800 x 1200, else 1.0 (both sides must exceed the limit).
float ScreenScaleFor(int width, int height);
// The DPI scale for a screen of `dpi` dots per inch (96 when unknown or not positive).
float DpiScaleFor(int dpi);
// Sets ScreenScale from the work area and DpiScale from the screen's DPI: once, before any
// control is made.
void InitScreenScale(const WindowSystem& system);

// Takes the font the language chose; its height is already scaled.
void SetControlFont(const ControlFont& font);
// The control font as it stands now (face, height and character set above).
Font MakeControlFont();
// The font of native edit boxes: "Tahoma" at ScreenScale x 100 / DpiScale tenths of a point.
Font MakeEditFont();

// `design` x ScreenScale, truncated.
int Scaled(int design);
// A rectangle of design pixels scaled corner by corner.
Rect ScaledRect(int left, int top, int right, int bottom);

// Everything above back to its start-up value (tests).
void ResetUiState();

} // namespace zelkor9
