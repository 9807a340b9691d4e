#pragma once

#include "platform/window/Window.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zelkor9 {

namespace window_detail {
class HeadlessSystem;
}

// The window system of the tests: windows in memory on a 1920 x 1080 screen (the work area
// is the whole screen) at 96 dpi, with z-order, visibility, activation and edit boxes, and
// input injected by the test. It routes input exactly as the GTK backend does (the routing
// is shared), with the loop's clock as the input time: two presses at the same virtual time
// and place make a double click, and TrackMouse's hover fires from a loop timer.
//
// Painting happens when the test asks for it (PaintPending, or any read-back), or when the
// program calls Window::Update.
//
// Edit boxes behave as a single-line edit control: a press on one focuses it (caret at the
// end); with the focus, typed characters pass OnEditChar and go in at the caret, Back and
// Delete remove one, Left, Right, Home and End move the caret.
//
// UI thread only, like the windows.
class HeadlessWindowSystem final : public WindowSystem {
public:
    static constexpr Rect kScreen{0, 0, 1920, 1080};
    static constexpr int kDpi = 96;

    explicit HeadlessWindowSystem(EventLoop& loop);
    ~HeadlessWindowSystem() override;
    HeadlessWindowSystem(const HeadlessWindowSystem&) = delete;
    HeadlessWindowSystem& operator=(const HeadlessWindowSystem&) = delete;

    std::unique_ptr<Window> CreateDialog(const WindowParams& params,
                                         WindowHandler& handler) override;
    std::unique_ptr<Window> CreatePopup(const WindowParams& params,
                                        WindowHandler& handler) override;
    Rect WorkArea() const override;
    Rect ScreenBounds() const override;
    int ScreenDpi() const override;
    Point CursorPos() const override;
    EventLoop& Loop() const override;

    // --- Input, in screen pixels. A press goes to the window under the pointer (or to the
    // capture); buttons stay down until released.
    void MoveMouse(Point screen);
    void Press(MouseButton button);
    void Release(MouseButton button);
    // Move there, press, release.
    void Click(Point screen, MouseButton button = MouseButton::Left);
    // Two clicks at the same time and place.
    void DoubleClick(Point screen, MouseButton button = MouseButton::Left);
    // A key goes down on the active dialog, then (with `ch`) its character. Shift and Control
    // held with KeyDown(vk::kShift) / KeyDown(vk::kControl) show in the mouse flags.
    void KeyDown(unsigned vkCode, char32_t ch = 0, bool repeat = false);
    void KeyUp(unsigned vkCode);
    // Down, character and up for each character (letters and digits with their key codes).
    void Type(std::u16string_view text);
    // Another program became active: the active dialog loses activation.
    void ActivateOtherProgram();
    // The desktop asks the window to close (as Alt+F4 does).
    void RequestClose(Window& window);

    // --- Read-back.
    // Paints every shown window that has invalidated areas.
    void PaintPending();
    // What the window shows: its buffer, painted up to date, with its shown edit boxes drawn
    // over it (background and text; no caret). Null for a window of another system.
    Canvas Snapshot(const Window& window);
    // The screen: black, then each shown window from the bottom of the stack up, blended
    // with its opacity.
    Canvas ScreenShot();
    // Shown windows, top first (top-most ones above the others).
    std::vector<Window*> Stack() const;
    // The window whose area is at `screen` (an edit box's area included), or nullptr.
    Window* WindowAt(Point screen) const;
    Window* ActiveWindow() const;
    // Modal move drag in progress (between BeginMoveDrag and the release).
    bool IsDragging() const;

private:
    std::unique_ptr<window_detail::HeadlessSystem> system_;
};

} // namespace zelkor9
