#pragma once

#include "app/OsdLines.h"
#include "platform/gfx/Font.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

namespace zelkor9 {

// The on-screen display: a small half-transparent window in the bottom-right corner of the
// work area that shows the DPI level, the DPI value, the polling rate and the profile name
// after the mouse changed one of them by itself, even while the main window is hidden.
//
// It never takes the keyboard focus and has no taskbar entry, so it cannot interrupt what
// the user is doing in another program. The main window decides when it opens and closes
// (a countdown after the last change); this class only makes the window and paints it.
//
// The window is a top-most dialog shown without activation rather than a popup: a shown
// popup would hold the pointer grab for as long as it is up and swallow clicks meant for
// other programs, and would keep open menus from being dismissed by a click on it.
class COSDDialog : public WindowHandler {
public:
    // Design pixels (multiplied by ScreenScale).
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 140;
    static constexpr Rgb kFill{0xA4, 0x49, 0xA4};
    static constexpr Rgb kTextColour{255, 255, 255};
    static constexpr int kAlpha = 128; // of 255

    explicit COSDDialog(WindowSystem& system);
    ~COSDDialog() override;
    COSDDialog(const COSDDialog&) = delete;
    COSDDialog& operator=(const COSDDialog&) = delete;

    // Makes the window if there is none: top-most, without activation, alpha 128 of 255, at
    // the bottom-right of the work area (kWidth x kHeight, scaled), and shows it. True when
    // the display is open afterwards.
    bool Open();
    // The texts to show; repaints at once when open.
    void SetLines(const OsdLines& lines, std::u16string profileName);
    // The window goes; the texts stay for the next Open.
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    Window* GetWindow() const { return window_.get(); }

    const OsdLines& Lines() const { return lines_; }
    const std::u16string& ProfileName() const { return profileName_; }

    void OnPaint(Canvas& canvas, const Rect& update) override;

private:
    WindowSystem& system_;
    std::unique_ptr<Window> window_;
    OsdLines lines_;
    std::u16string profileName_;
    // Made with the window, at the scale and face of that moment.
    Font small_;
    Font large_;
    std::u16string face_;
};

} // namespace zelkor9
