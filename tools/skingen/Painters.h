/*
 * Declares the skin painters, grouped by the file that defines them. Every painter shares one
 * signature: a cairo context, the image size, and the PaintArgs that select a state or variant, so
 * any painter can be called like any other. A few inline helpers sit alongside the declarations.
 * kPi serves the arc angles. IsOver and IsOn sort a Look into hover and pressed-or-checked groups,
 * so painters test a group rather than each state.
 */
#pragma once

// The painters of the skin images, one per kind of image. Each draws an image of the given
// size on a clear surface; PaintArgs says which state or variant (see SkinPainters.h).

#include "tools/skingen/SkinPainters.h"

#include <numbers>

namespace zelkor9::skins {

// Pi as a double, for cairo arc angles, which are in radians.
inline constexpr double kPi = std::numbers::pi;

// True for the two hovered looks, whether checked or not.
inline bool IsOver(Look look) {
    return look == Look::Over || look == Look::CheckedOver;
}

// True for pressed and checked looks. CheckedOver passes both this test and IsOver, so the two
// tests overlap rather than exclude each other.
inline bool IsOn(Look look) {
    return look == Look::Down || look == Look::Checked || look == Look::CheckedOver;
}

// FramePainters.cpp
void PaintDialogFrame(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintProgressFrame(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintPanelFrame(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintMainBackground(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintPalette(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintAppIcon(cairo_t* cr, int width, int height, const PaintArgs& args);

// ControlPainters.cpp
void PaintButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintPrimaryButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintGhostButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintLaunchButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintCaptionButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintCombo(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintMenuItem(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintPageHeader(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintSectionLabel(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintProfileTab(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintCheckBox(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintRadio(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintRateButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintSliderTrack(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintSliderThumb(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintColorSlot(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintDirection(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintRecordButton(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintActionIcon(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintFolder(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintScrollArrows(cairo_t* cr, int width, int height, const PaintArgs& args);

// DevicePainters.cpp
void PaintLinkStatus(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintBattery(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintBatteryLegend(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintPowerDial(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintDeviceName(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintLogo(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintMouseTop(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintMouseSide(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintButtonNumber(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintDpiBar(cairo_t* cr, int width, int height, const PaintArgs& args);
void PaintDpiLevel(cairo_t* cr, int width, int height, const PaintArgs& args);

} // namespace zelkor9::skins
