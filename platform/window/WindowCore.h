#pragma once

// Inside the window layer: what both backends share, so they behave the same. The state of
// each window and the routing of input (capture, hover and leave tracking, double clicks,
// popup dismissal, activation) live here; the backends only show windows and feed raw input.

#include "platform/window/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelkor9::window_detail {

class SystemCore;

class WindowCore : public Window {
public:
    WindowCore(SystemCore& system, WindowKind kind, const WindowParams& params,
               WindowHandler& handler);
    ~WindowCore() override;
    WindowCore(const WindowCore&) = delete;
    WindowCore& operator=(const WindowCore&) = delete;

    WindowKind Kind() const override { return kind_; }
    WindowHandler& Handler() const override { return handler_; }
    Rect Bounds() const override { return bounds_; }
    void Move(Point topLeft) override;
    void Resize(Size size) override;
    void Show(bool activate = true) override;
    void Hide() override;
    bool IsVisible() const override { return visible_; }
    void Minimize() override;
    void Restore() override;
    bool IsMinimized() const override { return minimized_; }
    void BringToFront() override;
    void SetTopMost(bool topMost) override;
    bool IsTopMost() const override { return topMost_; }
    bool IsActive() const override;
    void SetOpacity(double opacity) override;
    double Opacity() const override { return opacity_; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return enabled_; }
    void SetTitle(std::string_view utf8) override;
    void SetIcon(const Image& icon) override;
    void Invalidate(const Rect& rect) override;
    void Update() override;
    bool TrackMouse(unsigned hoverMs) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    bool HasCapture() const override;
    void BeginMoveDrag() override;

    // Shown and not minimised: can be seen, hit and painted.
    bool IsShown() const { return visible_ && !minimized_; }
    // Paints what was invalidated into the buffer; false when nothing was to paint.
    bool PaintDirty();
    const Canvas& Buffer() const { return buffer_; }
    bool HasDirty() const { return !dirty_.empty(); }
    const std::string& Title() const { return title_; }
    Window* Owner() const { return owner_; }
    // Set while alive; a copy tells a caller whether a callback destroyed the window.
    std::weak_ptr<int> Life() const { return life_; }
    uint64_t StackOrder() const { return stackOrder_; }

protected:
    // Unregisters from the system; no callback reaches the handler afterwards. Backends call
    // it first thing in their destructors, before tearing down what could call back.
    void Detach();
    // Records a position the desktop gave the window (a drag, a window manager).
    void SetBoundsFromDesktop(const Rect& bounds);
    void SetMinimizedFromDesktop(bool minimized);

    // The backend's side of each change; the state above is already updated.
    virtual void DoMove(Point topLeft) = 0;
    virtual void DoResize(Size size) = 0;
    virtual void DoShow(bool activate) = 0;
    virtual void DoHide() = 0;
    virtual void DoMinimize() = 0;
    virtual void DoRestore() = 0;
    virtual void DoRaise() = 0;
    virtual void DoSetTopMost(bool topMost) = 0;
    virtual void DoSetOpacity(double opacity) = 0;
    virtual void DoSetEnabled(bool enabled) = 0;
    virtual void DoSetTitle(const std::string& title) = 0;
    virtual void DoSetIcon(const Image& icon) = 0;
    // `rect` needs painting: show it once painted (GTK queues a draw).
    virtual void DoInvalidate(const Rect& rect) = 0;

    SystemCore& system_;

private:
    friend class SystemCore;

    const WindowKind kind_;
    WindowHandler& handler_;
    Window* owner_ = nullptr;
    Rect bounds_;
    bool visible_ = false;
    bool minimized_ = false;
    bool enabled_ = true;
    bool topMost_ = false;
    double opacity_ = 1.0;
    std::string title_;
    Canvas buffer_;
    std::vector<Rect> dirty_;
    bool attached_ = true;
    // Mouse tracking as armed by TrackMouse.
    bool trackLeave_ = false;
    bool hoverArmed_ = false;
    unsigned hoverMs_ = 0;
    char hoverTimerKey_ = 0; // its address keys the hover timer
    uint64_t stackOrder_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Which of the program's windows the pointer is over: `onChild` when over one of its edit
// boxes (which take the mouse themselves).
struct Hit {
    WindowCore* window = nullptr;
    bool onChild = false;
};

class SystemCore : public WindowSystem {
public:
    explicit SystemCore(EventLoop& loop);
    ~SystemCore() override;
    SystemCore(const SystemCore&) = delete;
    SystemCore& operator=(const SystemCore&) = delete;

    EventLoop& Loop() const override { return loop_; }
    Point CursorPos() const override { return pointer_; }

    // --- Raw input from the backend, screen pixels; `keys` are mouse_keys after the event,
    // `time` in milliseconds. A false result means the edit box under the pointer should
    // handle the event itself.
    bool PointerMotion(Point screen, Hit hit, unsigned keys);
    bool PointerButton(bool press, MouseButton button, Point screen, Hit hit, unsigned keys,
                       uint32_t time);
    // The pointer crossed into or out of a window without moving there (no Move is sent).
    void PointerCrossing(Point screen, Hit hit);
    // Sends a key to `target`'s handler; true when swallowed (or when the target cannot take
    // keys).
    bool DispatchKey(WindowCore* target, const KeyEvent& event);

    // --- Window bookkeeping.
    WindowCore* Active() const { return active_; }
    WindowCore* Capture() const { return capture_; }
    // Makes `window` (a dialog, or nullptr for none of ours) the active window, telling the
    // old and the new one.
    void Activate(WindowCore* window);
    // Shown windows, top first: top-most ones above the others, each band by raise order.
    std::vector<WindowCore*> Stack() const;
    bool IsAlive(const WindowCore* window) const;
    const std::vector<WindowCore*>& Windows() const { return windows_; }
    // How close in time and place two presses must be to make a double click.
    void SetDoubleClick(unsigned ms, int distance);

protected:
    // Which window is at `screen` now (for the leave that follows a released capture).
    virtual Hit WindowAt(Point screen) const = 0;
    // The capture or the set of shown popups changed (GTK moves its pointer grab).
    virtual void OnGrabChanged() {}
    // `window` was raised to the top of its band (GTK restacks top-most windows).
    virtual void OnRaised(WindowCore* window) { static_cast<void>(window); }
    // A move drag starts for `window` (the capture is already released).
    virtual void OnBeginMoveDrag(WindowCore* window) { static_cast<void>(window); }

    Point pointer_;

private:
    friend class WindowCore;

    void Register(WindowCore* window);
    void Forget(WindowCore* window);
    void Raised(WindowCore* window);
    void Hidden(WindowCore* window);
    void SetCaptureTo(WindowCore* window);
    void ReleaseCaptureFrom(WindowCore* window);
    bool TrackMouse(WindowCore* window, unsigned hoverMs);
    void BeginMoveDrag(WindowCore* window);

    WindowCore* Accepting(WindowCore* window) const;
    void SetPointerWindow(WindowCore* window);
    void RestartHover(WindowCore* window);
    void StopTracking(WindowCore* window);
    bool InsideShownPopup(Point screen) const;
    void DismissPopups();
    void Deliver(WindowCore* window, const MouseEvent& event);

    EventLoop& loop_;
    std::vector<WindowCore*> windows_; // creation order
    uint64_t raiseCount_ = 0;
    WindowCore* active_ = nullptr;
    WindowCore* capture_ = nullptr;
    WindowCore* pointerWindow_ = nullptr;

    struct LastPress {
        WindowCore* window = nullptr;
        MouseButton button = MouseButton::None;
        Point point;
        uint32_t time = 0;
        bool wasDouble = false;
    };
    LastPress lastPress_;
    // Releases seen per button (indexed by MouseButton), to tell a press outlived by its own
    // release.
    std::array<uint64_t, 3> releases_{};
    unsigned doubleClickMs_ = 500;
    int doubleClickDistance_ = 4;
};

} // namespace zelkor9::window_detail
