/*
 * Implements the half of every window that does not depend on the backend. WindowCore keeps a
 * window's bounds, visibility, paint buffer and dirty areas, and passes each change to its Do*
 * hooks. SystemCore holds the state that windows share: the live windows (each registers on
 * construction and leaves through Detach), the active dialog, the capture holder, the window under
 * the pointer and the last press. Its PointerMotion, PointerCrossing, PointerButton and
 * DispatchKey take raw input, pick a target and call its handler. Handlers may destroy windows or
 * run nested loops, so code that calls out copies a weak_ptr of the window's life token first and
 * checks it, or IsAlive, afterwards.
 */
#include "platform/window/WindowCore.h"

#include "platform/loop/EventLoop.h"

#include <algorithm>
#include <cstdlib>

namespace zelkor9::window_detail {

namespace {

// Timer id of the hover timer; paired with each window's own hoverTimerKey_, so windows never
// share a timer.
constexpr unsigned kHoverTimer = 1;

// Merges `rect` into a list of areas to paint, dropping those it covers.
void AddDirty(std::vector<Rect>& dirty, const Rect& rect) {
    // With {0,0,10,10} listed, adding a rect inside it changes nothing, and adding {0,0,20,20}
    // replaces it. Areas that only partly overlap both stay in the list.
    for (const Rect& r : dirty) {
        if (r.Contains(rect)) {
            return;
        }
    }
    std::erase_if(dirty, [&rect](const Rect& r) { return rect.Contains(r); });
    dirty.push_back(rect);
}

} // namespace

// ----------------------------------------------------------------------------------------
// WindowCore

WindowCore::WindowCore(SystemCore& system, WindowKind kind, const WindowParams& params,
                       WindowHandler& handler)
    : system_(system), kind_(kind), handler_(handler), owner_(params.owner), bounds_(params.bounds),
      topMost_(kind == WindowKind::Popup || params.topMost), title_(params.title),
      buffer_(params.bounds.Width(), params.bounds.Height()) {
    // A new window starts with its whole area dirty, so its first paint covers every pixel.
    dirty_.push_back({0, 0, bounds_.Width(), bounds_.Height()});
    system_.Register(this);
}

WindowCore::~WindowCore() {
    // Detach does nothing on a second call, so calling it before destruction is harmless.
    Detach();
}

void WindowCore::Detach() {
    if (!attached_) {
        return;
    }
    attached_ = false;
    // Expires every weak copy taken before a handler call, which tells that caller the window is
    // gone and its members must not be touched.
    life_.reset();
    system_.Forget(this);
}

void WindowCore::SetBoundsFromDesktop(const Rect& bounds) {
    // Adopts bounds the desktop already applied, so no Do* hook is called. The buffer is
    // reallocated and fully dirtied only for a new, non-empty size; an empty size keeps the old
    // buffer.
    if (bounds.GetSize() != bounds_.GetSize() && !bounds.IsEmpty()) {
        buffer_ = Canvas(bounds.Width(), bounds.Height());
        dirty_.assign(1, {0, 0, bounds.Width(), bounds.Height()});
    }
    bounds_ = bounds;
}

void WindowCore::SetMinimizedFromDesktop(bool minimized) {
    if (minimized == minimized_) {
        return;
    }
    minimized_ = minimized;
    // A minimised window loses capture, pointer and activation as a hidden one does. On restore
    // the whole area is repainted.
    if (minimized) {
        system_.Hidden(this);
    } else {
        AddDirty(dirty_, {0, 0, bounds_.Width(), bounds_.Height()});
    }
}

void WindowCore::Move(Point topLeft) {
    // Moves by the difference: bounds at (100, 50) moved to (120, 40) shift by (20, -10), keeping
    // the size.
    bounds_ = bounds_.Offset(topLeft.x - bounds_.left, topLeft.y - bounds_.top);
    DoMove(topLeft);
}

void WindowCore::Resize(Size size) {
    if (size.width < 1 || size.height < 1 || size == bounds_.GetSize()) {
        return;
    }
    // A fresh buffer has none of the old pixels, so the whole new area is made dirty.
    bounds_ = Rect::FromXywh(bounds_.left, bounds_.top, size.width, size.height);
    buffer_ = Canvas(size.width, size.height);
    dirty_.assign(1, {0, 0, size.width, size.height});
    DoResize(size);
    DoInvalidate({0, 0, size.width, size.height});
}

void WindowCore::Show(bool activate) {
    const bool wasMinimized = minimized_;
    visible_ = true;
    minimized_ = false;
    if (wasMinimized) {
        AddDirty(dirty_, {0, 0, bounds_.Width(), bounds_.Height()});
    }
    // Only dialogs are ever activated; popups show without taking the keyboard.
    DoShow(activate && kind_ == WindowKind::Dialog);
    // Restamps the stack order even when already shown, putting the window on top of its band.
    system_.Raised(this);
    if (activate && kind_ == WindowKind::Dialog) {
        system_.Activate(this);
    }
}

void WindowCore::Hide() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    DoHide();
    system_.Hidden(this);
}

void WindowCore::Minimize() {
    if (minimized_) {
        return;
    }
    minimized_ = true;
    DoMinimize();
    system_.Hidden(this);
}

void WindowCore::Restore() {
    // A hidden window that is not minimised is shown here too, through Show(true).
    if (!minimized_ && visible_) {
        return;
    }
    Show(true);
    DoRestore();
}

void WindowCore::BringToFront() {
    if (!IsShown()) {
        return;
    }
    DoRaise();
    system_.Raised(this);
    if (kind_ == WindowKind::Dialog) {
        system_.Activate(this);
    }
}

void WindowCore::SetTopMost(bool topMost) {
    // Popups stay top-most whatever is asked. A shown window is restamped so it lands on top of
    // its new band.
    topMost = topMost || kind_ == WindowKind::Popup;
    if (topMost == topMost_) {
        return;
    }
    topMost_ = topMost;
    DoSetTopMost(topMost);
    if (IsShown()) {
        system_.Raised(this);
    }
}

bool WindowCore::IsActive() const {
    return system_.Active() == this;
}

void WindowCore::SetOpacity(double opacity) {
    // Out-of-range values are pinned: 1.5 gives 1 and -0.2 gives 0.
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    DoSetOpacity(opacity_);
}

void WindowCore::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    // Capture is released on disable, since capture would keep routing mouse events to a window
    // that must get none.
    if (!enabled && HasCapture()) {
        ReleaseCapture();
    }
    DoSetEnabled(enabled);
}

void WindowCore::SetTitle(std::string_view utf8) {
    title_.assign(utf8);
    DoSetTitle(title_);
}

void WindowCore::SetIcon(const Image& icon) {
    DoSetIcon(icon);
}

void WindowCore::Invalidate(const Rect& rect) {
    // Parts outside the client area are dropped; a rect entirely outside does nothing.
    const Rect r = rect.Intersect({0, 0, bounds_.Width(), bounds_.Height()});
    if (r.IsEmpty()) {
        return;
    }
    AddDirty(dirty_, r);
    DoInvalidate(r);
}

void WindowCore::Update() {
    if (!dirty_.empty() && !minimized_) {
        // The union is taken before PaintDirty, which empties dirty_. DoInvalidate is called only
        // when PaintDirty reports success, since on failure the window may already be destroyed.
        Rect area;
        for (const Rect& r : dirty_) {
            area = area.Union(r);
        }
        if (PaintDirty()) {
            DoInvalidate(area);
        }
    }
}

bool WindowCore::PaintDirty() {
    if (dirty_.empty() || minimized_ || buffer_.IsNull() || !attached_) {
        return false;
    }
    // The list is taken out before the handler runs, so areas it invalidates while painting go to
    // the next paint. clear() makes the moved-from vector certainly empty.
    const std::vector<Rect> areas = std::move(dirty_);
    dirty_.clear();
    Rect update;
    for (const Rect& r : areas) {
        update = update.Union(r);
    }
    buffer_.PushClip(areas);
    // Depth right after this push; popping until the depth falls below it removes this clip and
    // any the handler left above it.
    const int depth = buffer_.ClipDepth();
    const std::weak_ptr<int> life = life_;
    handler_.OnPaint(buffer_, update);
    // The handler destroyed the window: nothing of it may be touched.
    if (life.expired()) {
        return false;
    }
    // A handler that left clips pushed must not leave them for the next paint.
    while (buffer_.ClipDepth() >= depth) {
        buffer_.PopClip();
    }
    return true;
}

bool WindowCore::TrackMouse(unsigned hoverMs) {
    // Capture, tracking and drags live in SystemCore, which arbitrates them between windows.
    return system_.TrackMouse(this, hoverMs);
}
void WindowCore::SetCapture() {
    system_.SetCaptureTo(this);
}
void WindowCore::ReleaseCapture() {
    system_.ReleaseCaptureFrom(this);
}
bool WindowCore::HasCapture() const {
    return system_.Capture() == this;
}
void WindowCore::BeginMoveDrag() {
    system_.BeginMoveDrag(this);
}

// ----------------------------------------------------------------------------------------
// SystemCore

SystemCore::SystemCore(EventLoop& loop) : loop_(loop) {}

SystemCore::~SystemCore() = default;

void SystemCore::Register(WindowCore* window) {
    windows_.push_back(window);
}

void SystemCore::Forget(WindowCore* window) {
    // Computed before the references are cleared, because afterwards the window no longer counts
    // as holding the capture.
    const bool wasGrabbing =
        capture_ == window || (window->Kind() == WindowKind::Popup && window->IsShown());
    // Every reference to the window is dropped here, so no later event, timer or double click can
    // reach it.
    std::erase(windows_, window);
    StopTracking(window);
    if (active_ == window) {
        active_ = nullptr;
    }
    if (capture_ == window) {
        capture_ = nullptr;
    }
    if (pointerWindow_ == window) {
        pointerWindow_ = nullptr;
    }
    if (lastPress_.window == window) {
        lastPress_ = {};
    }
    if (wasGrabbing) {
        OnGrabChanged();
    }
}

bool SystemCore::IsAlive(const WindowCore* window) const {
    // Compares pointers only, never dereferencing them, so it can test a pointer taken before a
    // callback that may have destroyed the window.
    return window != nullptr &&
           std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void SystemCore::Raised(WindowCore* window) {
    // Later raises get larger stamps. If A is raised, then B, Stack gives [B, A]; if A alone is
    // top-most it gives [A, B].
    window->stackOrder_ = ++raiseCount_;
    OnRaised(window);
    if (window->Kind() == WindowKind::Popup) {
        OnGrabChanged();
    }
}

void SystemCore::Hidden(WindowCore* window) {
    // Taken first: OnGrabChanged or the Leave sent by SetPointerWindow may destroy the window.
    const std::weak_ptr<int> life = window->Life();
    if (capture_ == window) {
        capture_ = nullptr;
        OnGrabChanged();
    } else if (window->Kind() == WindowKind::Popup) {
        OnGrabChanged();
    }
    if (pointerWindow_ == window) {
        SetPointerWindow(nullptr);
    }
    if (!life.expired() && active_ == window) {
        Activate(nullptr);
    }
}

std::vector<WindowCore*> SystemCore::Stack() const {
    std::vector<WindowCore*> shown;
    for (WindowCore* w : windows_) {
        if (w->IsShown()) {
            shown.push_back(w);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const WindowCore* a, const WindowCore* b) {
        if (a->IsTopMost() != b->IsTopMost()) {
            return a->IsTopMost();
        }
        return a->StackOrder() > b->StackOrder();
    });
    return shown;
}

void SystemCore::Activate(WindowCore* window) {
    // Only live dialogs can be activated; nullptr deactivates.
    if (window != nullptr && (window->Kind() != WindowKind::Dialog || !IsAlive(window))) {
        return;
    }
    if (window == active_) {
        return;
    }
    WindowCore* old = active_;
    // Set before the callbacks, so handlers already see the new IsActive. The old window's
    // OnActivate(false) may activate another window or destroy this one, hence the checks before
    // OnActivate(true).
    active_ = window;
    if (old != nullptr) {
        old->Handler().OnActivate(false);
    }
    if (window != nullptr && active_ == window && IsAlive(window)) {
        window->Handler().OnActivate(true);
    }
}

void SystemCore::SetDoubleClick(unsigned ms, int distance) {
    doubleClickMs_ = ms;
    doubleClickDistance_ = distance;
}

WindowCore* SystemCore::Accepting(WindowCore* window) const {
    // Returns the window only when it may take input: alive, shown and enabled; otherwise nullptr.
    if (window == nullptr || !IsAlive(window) || !window->IsShown() || !window->IsEnabled()) {
        return nullptr;
    }
    return window;
}

void SystemCore::Deliver(WindowCore* window, const MouseEvent& event) {
    window->Handler().OnMouse(event);
}

void SystemCore::StopTracking(WindowCore* window) {
    window->trackLeave_ = false;
    window->hoverArmed_ = false;
    loop_.KillTimer(&window->hoverTimerKey_, kHoverTimer);
}

void SystemCore::SetPointerWindow(WindowCore* window) {
    if (window == pointerWindow_) {
        return;
    }
    WindowCore* old = pointerWindow_;
    pointerWindow_ = window;
    // A Leave goes only to a window that armed TrackMouse. Tracking stops before delivery, so each
    // arming gives one Leave and the handler may re-arm from inside it. The point is in the old
    // window's pixels and may lie outside it.
    if (old != nullptr && old->trackLeave_) {
        StopTracking(old);
        Deliver(old, {MouseAction::Leave, MouseButton::None, old->ScreenToClient(pointer_), 0});
    }
}

void SystemCore::RestartHover(WindowCore* window) {
    // Each move restarts the one-shot timer, so Hover fires only after the pointer rested hoverMs
    // without moving.
    if (!window->hoverArmed_) {
        return;
    }
    const std::weak_ptr<int> life = window->Life();
    loop_.SetTimer(
        &window->hoverTimerKey_, kHoverTimer, window->hoverMs_,
        [this, window, life] {
            // When the timer fires, the window must still be alive, armed, under the pointer and
            // containing it. Disarming before delivery makes Hover once per arming.
            if (life.expired() || !window->hoverArmed_ || pointerWindow_ != window) {
                return;
            }
            const Point client = window->ScreenToClient(pointer_);
            if (!Rect{0, 0, window->Bounds().Width(), window->Bounds().Height()}.Contains(client)) {
                return;
            }
            window->hoverArmed_ = false;
            Deliver(window, {MouseAction::Hover, MouseButton::None, client, 0});
        },
        TimerMode::OneShot);
}

bool SystemCore::TrackMouse(WindowCore* window, unsigned hoverMs) {
    if (!window->IsShown()) {
        return false;
    }
    window->trackLeave_ = true;
    window->hoverArmed_ = true;
    window->hoverMs_ = hoverMs;
    if (pointerWindow_ == window) {
        RestartHover(window);
        return true;
    }
    // Not under the pointer: the leave comes at once, queued as a message would be.
    const std::weak_ptr<int> life = window->Life();
    loop_.Post([this, window, life] {
        // Skipped if the pointer entered meanwhile or tracking was stopped, which also ends repeat
        // Leaves.
        if (life.expired() || pointerWindow_ == window || !window->trackLeave_) {
            return;
        }
        StopTracking(window);
        Deliver(window,
                {MouseAction::Leave, MouseButton::None, window->ScreenToClient(pointer_), 0});
    });
    return true;
}

void SystemCore::SetCaptureTo(WindowCore* window) {
    if (capture_ == window || !window->IsShown()) {
        return;
    }
    capture_ = window;
    // The holder becomes the pointer window, so a tracked window it displaced gets its Leave.
    SetPointerWindow(window);
    OnGrabChanged();
}

void SystemCore::ReleaseCaptureFrom(WindowCore* window) {
    if (capture_ != window) {
        return;
    }
    capture_ = nullptr;
    OnGrabChanged();
    const Hit hit = WindowAt(pointer_);
    // After release, the pointer window is recomputed from what lies under the pointer. Over a
    // child there is none.
    SetPointerWindow(hit.onChild ? nullptr : Accepting(hit.window));
}

void SystemCore::BeginMoveDrag(WindowCore* window) {
    // A drag ends the capture whether or not it starts; the backend starts it only for a shown
    // window.
    if (capture_ == window) {
        capture_ = nullptr;
        OnGrabChanged();
    }
    if (window->IsShown()) {
        OnBeginMoveDrag(window);
    }
}

bool SystemCore::InsideShownPopup(Point screen) const {
    return std::any_of(windows_.begin(), windows_.end(), [screen](const WindowCore* w) {
        return w->Kind() == WindowKind::Popup && w->IsShown() && w->Bounds().Contains(screen);
    });
}

void SystemCore::DismissPopups() {
    // Snapshots first: each OnActivate(false) may hide or destroy any popup and change windows_.
    // Topmost popups are told first.
    std::vector<std::pair<WindowCore*, std::weak_ptr<int>>> popups;
    for (WindowCore* w : Stack()) {
        if (w->Kind() == WindowKind::Popup) {
            popups.emplace_back(w, w->Life());
        }
    }
    for (const auto& [popup, life] : popups) {
        if (!life.expired() && popup->IsShown()) {
            popup->Handler().OnActivate(false);
        }
    }
}

bool SystemCore::PointerMotion(Point screen, Hit hit, unsigned keys) {
    pointer_ = screen;
    WindowCore* target = capture_;
    if (target == nullptr) {
        // Without capture, a pointer over a child of an accepting window clears the pointer window
        // and returns false, the only unhandled case. Every other motion returns true, even with
        // no target.
        if (hit.onChild && Accepting(hit.window) != nullptr) {
            SetPointerWindow(nullptr);
            return false;
        }
        target = Accepting(hit.window);
    }
    SetPointerWindow(target); // the leave it sends may run anything, even a nested loop
    // The Leave sent just above may have destroyed the target.
    if (target == nullptr || !IsAlive(target)) {
        return true;
    }
    RestartHover(target);
    Deliver(target, {MouseAction::Move, MouseButton::None, target->ScreenToClient(screen), keys});
    return true;
}

void SystemCore::PointerCrossing(Point screen, Hit hit) {
    pointer_ = screen;
    // While captured the pointer window stays the holder. Otherwise entering waits for a Move,
    // while leaving or entering another window clears it at once.
    if (capture_ != nullptr) {
        return;
    }
    if (hit.onChild) {
        SetPointerWindow(nullptr);
        return;
    }
    // Entering needs a move to count; leaving counts at once.
    if (Accepting(hit.window) != pointerWindow_) {
        SetPointerWindow(nullptr);
    }
}

bool SystemCore::PointerButton(bool press, MouseButton button, Point screen, Hit hit, unsigned keys,
                               uint32_t time) {
    pointer_ = screen;
    // Counts this button's releases. A change across the handler calls below shows a nested loop
    // processed the release.
    auto& releases = releases_[static_cast<size_t>(button)];
    if (!press) {
        ++releases;
    }
    WindowCore* target = capture_;
    // Only a press without capture dismisses popups and activates a dialog.
    if (target == nullptr && press) {
        const uint64_t releasesBefore = releases;
        if (!InsideShownPopup(screen)) {
            DismissPopups(); // may destroy windows, the one under the pointer included
        }
        if (!IsAlive(hit.window)) {
            hit = {};
        }
        if (WindowCore* pressed = Accepting(hit.window);
            pressed != nullptr && pressed->Kind() == WindowKind::Dialog) {
            Activate(pressed);
            if (!IsAlive(hit.window)) {
                hit = {};
            }
        }
        // A handler above ran a nested loop in which this button already went up: the press
        // is over, and delivering it now would leave its target waiting for that release.
        if (releases != releasesBefore) {
            return true;
        }
    }
    if (target == nullptr) {
        if (hit.onChild && Accepting(hit.window) != nullptr) {
            SetPointerWindow(nullptr);
            return false;
        }
        target = Accepting(hit.window);
    }
    if (target == nullptr) {
        if (press) {
            lastPress_ = {}; // a press elsewhere ends any double click
        }
        return true;
    }
    MouseAction action = press ? MouseAction::Down : MouseAction::Up;
    if (press) {
        SetPointerWindow(target);
        if (!IsAlive(target)) {
            return true; // gone while the window it left handled the leave
        }
        // With 500 ms and distance 4, presses at (100,100) at t=1000 and (103,98) at t=1300 make a
        // DoubleClick. A third at t=1500 is a plain Down, since the previous press was itself a
        // double.
        const bool isDouble = lastPress_.window == target && lastPress_.button == button &&
                              !lastPress_.wasDouble && time - lastPress_.time <= doubleClickMs_ &&
                              std::abs(screen.x - lastPress_.point.x) <= doubleClickDistance_ &&
                              std::abs(screen.y - lastPress_.point.y) <= doubleClickDistance_;
        lastPress_ = {target, button, screen, time, isDouble};
        if (isDouble) {
            action = MouseAction::DoubleClick;
        }
    }
    Deliver(target, {action, button, target->ScreenToClient(screen), keys});
    return true;
}

bool SystemCore::DispatchKey(WindowCore* target, const KeyEvent& event) {
    // Keys for a window that takes no input are dropped and reported as handled.
    if (Accepting(target) == nullptr) {
        return true;
    }
    const std::weak_ptr<int> life = target->Life();
    const bool swallowed = target->Handler().OnKey(event);
    // Also reports handled when OnKey destroyed the window, so the key is not passed on to an edit
    // box of a gone window.
    return swallowed || life.expired();
}

} // namespace zelkor9::window_detail
