/*
 * Simulates windows in memory for tests. HeadlessSystem, a SystemCore, creates HeadlessWindow
 * objects, keeps the pointer position, button bits, modifier bits and any move drag, and turns
 * injected mouse and key events into the shared routing calls PointerMotion, PointerButton and
 * DispatchKey. HeadlessWindow keeps its edit boxes as plain records and acts as a single-line edit
 * control on keys the handler lets through. HeadlessWindowSystem forwards the public test
 * interface to the one HeadlessSystem it owns, and its read-back methods paint dirty windows and
 * compose each buffer with its shown edit boxes. After a handler call, the code checks a weak_ptr
 * from Life() or looks the edit box up again before using it, since handlers may destroy windows
 * or boxes.
 */
#include "platform/window/HeadlessWindowSystem.h"

#include "platform/loop/EventLoop.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowCore.h"

#include <algorithm>

namespace zelkor9 {
namespace window_detail {

namespace {

// Only characters from space upward, except DEL, insert text; control characters such as backspace
// (8) fall through to the key handling in EditKey.
bool Typeable(char32_t ch) {
    return ch >= 0x20 && ch != 0x7F;
}

} // namespace

class HeadlessWindow final : public WindowCore {
public:
    HeadlessWindow(SystemCore& system, WindowKind kind, const WindowParams& params,
                   WindowHandler& handler)
        : WindowCore(system, kind, params, handler) {}
    ~HeadlessWindow() override { Detach(); }
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // Ids must be non-negative and unique within the window; a duplicate is refused, not replaced.
    // A new box starts shown, enabled and empty, with the caret at 0.
    bool CreateEdit(int id, const EditStyle& style) override {
        if (id < 0 || Find(id) != nullptr) {
            return false;
        }
        edits_.push_back({id, style, {}, 0, true, true});
        return true;
    }
    void DestroyEdit(int id) override {
        // Focus is cleared along with the box, so FocusedEdit never names a removed id.
        std::erase_if(edits_, [id](const Edit& e) { return e.id == id; });
        if (focused_ == id) {
            focused_ = kNoEdit;
        }
    }
    bool HasEdit(int id) const override { return Find(id) != nullptr; }
    void SetEditStyle(int id, const EditStyle& style) override {
        if (Edit* e = Find(id)) {
            e->style = style;
        }
    }
    void SetEditRect(int id, const Rect& rect) override {
        if (Edit* e = Find(id)) {
            e->style.rect = rect;
        }
    }
    void ShowEdit(int id, bool shown) override {
        if (Edit* e = Find(id)) {
            e->shown = shown;
            // Hiding the focused box drops the focus, matching FocusEdit's refusal to focus hidden
            // boxes.
            if (!shown && focused_ == id) {
                focused_ = kNoEdit;
            }
        }
    }
    void EnableEdit(int id, bool enabled) override {
        if (Edit* e = Find(id)) {
            e->enabled = enabled;
            if (!enabled && focused_ == id) {
                focused_ = kNoEdit;
            }
        }
    }
    void SetEditText(int id, std::u16string_view text) override {
        Edit* e = Find(id);
        if (e == nullptr) {
            return;
        }
        // The caret goes to the end even when the text is the same, but OnEditChanged fires only
        // on a real change, so setting the same text twice notifies once.
        const bool changed = e->text != text;
        e->text.assign(text);
        e->caret = static_cast<int>(e->text.size());
        if (changed) {
            Handler().OnEditChanged(id);
        }
    }
    std::u16string EditText(int id) const override {
        const Edit* e = Find(id);
        return e != nullptr ? e->text : std::u16string();
    }
    void FocusEdit(int id) override {
        Edit* e = Find(id);
        // Unknown, hidden or disabled boxes are ignored and the current focus stays as it was.
        if (e == nullptr || !e->shown || !e->enabled) {
            return;
        }
        focused_ = id;
        e->caret = static_cast<int>(e->text.size());
    }
    int FocusedEdit() const override { return focused_; }
    int EditCaret(int id) const override {
        const Edit* e = Find(id);
        return e != nullptr ? e->caret : -1;
    }

    // The shown edit box at `client` (the last made is on top), or kNoEdit.
    int EditAt(Point client) const {
        for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) {
            if (it->shown && it->style.rect.Contains(client)) {
                return it->id;
            }
        }
        return kNoEdit;
    }

    // A key the handler let through, for the focused edit box.
    void EditKey(unsigned vkCode, char32_t ch) {
        Edit* e = Find(focused_);
        if (e == nullptr) {
            return;
        }
        const int id = e->id;
        // Clamped into [0, size] so the insert and erase below stay in range.
        auto caret = static_cast<size_t>(std::clamp(e->caret, 0, static_cast<int>(e->text.size())));
        bool changed = false;
        if (Typeable(ch)) {
            // The handler filters each typed character; false drops it without inserting.
            if (!Handler().OnEditChar(id, ch)) {
                return;
            }
            e = Find(id); // the filter may have changed the edit boxes
            if (e == nullptr) {
                return;
            }
            // The filter may have shortened the text, so the caret is clipped again.
            caret = std::min(caret, e->text.size());
            const std::u16string units = Utf16Of(ch);
            e->text.insert(caret, units);
            // A character above U+FFFF inserts two units, so the caret advances by 2.
            caret += units.size();
            changed = true;
        } else if (vkCode == vk::kBack && ch == 8) {
            if (caret > 0) {
                // A surrogate pair before the caret is removed whole: with "a" followed by a pair
                // and the caret at 3, n is 2, leaving "a" with the caret at 1.
                const size_t n = (caret >= 2 && IsLowSurrogate(e->text[caret - 1]) &&
                                  IsHighSurrogate(e->text[caret - 2]))
                                     ? 2
                                     : 1;
                e->text.erase(caret - n, n);
                caret -= n;
                changed = true;
            }
        } else if (vkCode == vk::kDelete) {
            if (caret < e->text.size()) {
                // Delete likewise removes a pair ahead of the caret as one character and leaves
                // the caret where it is.
                const size_t n = (caret + 1 < e->text.size() && IsHighSurrogate(e->text[caret]) &&
                                  IsLowSurrogate(e->text[caret + 1]))
                                     ? 2
                                     : 1;
                e->text.erase(caret, n);
                changed = true;
            }
        } else if (vkCode == vk::kLeft && caret > 0) {
            --caret;
        } else if (vkCode == vk::kRight && caret < e->text.size()) {
            ++caret;
        } else if (vkCode == vk::kHome) {
            caret = 0;
        } else if (vkCode == vk::kEnd) {
            caret = e->text.size();
        }
        // Written back on every path; an unrecognised key leaves the caret at its clamped value.
        e->caret = static_cast<int>(caret);
        if (changed) {
            Handler().OnEditChanged(id);
        }
    }

    // The buffer with the shown edit boxes drawn over it.
    Canvas Composed() {
        // Drawing goes on a clone, so the window's own buffer never holds edit boxes; boxes are
        // drawn in creation order, later ones over earlier, as EditAt assumes.
        Canvas out = Buffer().Clone();
        for (const Edit& e : edits_) {
            if (!e.shown) {
                continue;
            }
            out.Fill(e.style.rect, e.style.background);
            out.DrawText(e.text, e.style.rect, e.style.font, e.style.textColour,
                         TextFormat::SingleLine | TextFormat::VCenter |
                             (e.style.centred ? TextFormat::Center : TextFormat::Left),
                         {2, 2});
        }
        return out;
    }

protected:
    // With no native window behind it, these hooks have nothing to update.
    void DoMove(Point) override {}
    void DoResize(Size) override {}
    void DoShow(bool) override {}
    void DoHide() override {}
    void DoMinimize() override {}
    void DoRestore() override {}
    void DoRaise() override {}
    void DoSetTopMost(bool) override {}
    void DoSetOpacity(double) override {}
    void DoSetEnabled(bool) override {}
    void DoSetTitle(const std::string&) override {}
    void DoSetIcon(const Image&) override {}
    void DoInvalidate(const Rect&) override {}

private:
    struct Edit {
        int id = 0;
        EditStyle style;
        std::u16string text;
        int caret = 0;
        bool shown = true;
        bool enabled = true;
    };

    static bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
    // Example: U+1F600 gives v = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low
    // unit is 0xDC00 + 0x200 = 0xDE00.
    static std::u16string Utf16Of(char32_t ch) {
        if (ch < 0x10000) {
            return std::u16string(1, static_cast<char16_t>(ch));
        }
        const char32_t v = ch - 0x10000;
        return {static_cast<char16_t>(0xD800 + (v >> 10)),
                static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    }

    Edit* Find(int id) {
        auto it =
            std::find_if(edits_.begin(), edits_.end(), [id](const Edit& e) { return e.id == id; });
        return it != edits_.end() ? &*it : nullptr;
    }
    const Edit* Find(int id) const {
        auto it =
            std::find_if(edits_.begin(), edits_.end(), [id](const Edit& e) { return e.id == id; });
        return it != edits_.end() ? &*it : nullptr;
    }

    // Kept in creation order, which is also the drawing order and the reverse of the hit-test
    // order.
    std::vector<Edit> edits_;
    int focused_ = kNoEdit;
};

class HeadlessSystem final : public SystemCore {
public:
    // Fixed double-click settings, since there is no desktop to read them from.
    explicit HeadlessSystem(EventLoop& loop) : SystemCore(loop) { SetDoubleClick(500, 2); }

    std::unique_ptr<Window> CreateDialog(const WindowParams& params,
                                         WindowHandler& handler) override {
        return Make(WindowKind::Dialog, params, handler);
    }
    std::unique_ptr<Window> CreatePopup(const WindowParams& params,
                                        WindowHandler& handler) override {
        return Make(WindowKind::Popup, params, handler);
    }
    Rect WorkArea() const override { return HeadlessWindowSystem::kScreen; }
    Rect ScreenBounds() const override { return HeadlessWindowSystem::kScreen; }
    int ScreenDpi() const override { return HeadlessWindowSystem::kDpi; }

    // Walks Stack() top first and takes the first window whose bounds contain the point; the flag
    // tells whether the point is also over a shown edit box.
    Hit WindowAt(Point screen) const override {
        for (WindowCore* w : Stack()) {
            if (w->Bounds().Contains(screen)) {
                const auto* hw = static_cast<const HeadlessWindow*>(w);
                return {w, hw->EditAt(w->ScreenToClient(screen)) != kNoEdit};
            }
        }
        return {};
    }

    void OnBeginMoveDrag(WindowCore* window) override {
        // A move drag starts only while the left button is down. It records the pointer and the
        // window's top-left corner, so MoveMouse can move the window by the pointer's offset.
        if ((buttons_ & mouse_keys::kLeft) != 0) {
            drag_ = {window, window->Life(), pointer_, window->Bounds().TopLeft()};
        }
    }

    uint32_t Now() const { return static_cast<uint32_t>(Loop().Now()); }
    unsigned Keys() const { return buttons_ | modifiers_; }
    bool Dragging() const { return drag_.window != nullptr && !drag_.life.expired(); }

    void MoveMouse(Point screen) {
        // During a drag, motion moves the window and is not routed. Example: start (100, 100),
        // origin (50, 40), pointer at (130, 90) moves the window to (80, 30).
        if (Dragging()) {
            pointer_ = screen;
            drag_.window->Move({drag_.origin.x + screen.x - drag_.start.x,
                                drag_.origin.y + screen.y - drag_.start.y});
            return;
        }
        PointerMotion(screen, WindowAt(screen), Keys());
    }

    void Button(bool press, MouseButton button) {
        const unsigned bit = button == MouseButton::Left ? mouse_keys::kLeft : mouse_keys::kRight;
        buttons_ = press ? (buttons_ | bit) : (buttons_ & ~bit);
        // While a drag lasts, button changes are not routed; only the left release ends it.
        // Otherwise drag_ is cleared, which also discards a drag whose window has died.
        if (Dragging()) {
            if (!press && button == MouseButton::Left) {
                drag_ = {};
            }
            return;
        }
        drag_ = {};
        const Hit hit = WindowAt(pointer_);
        const std::weak_ptr<int> life =
            hit.window != nullptr ? hit.window->Life() : std::weak_ptr<int>();
        const bool routed = PointerButton(press, button, pointer_, hit, Keys(), Now());
        // When routing did not take the press and the window survived it, the press focuses the
        // edit box under the pointer.
        if (!routed && press && !life.expired()) {
            auto* window = static_cast<HeadlessWindow*>(hit.window);
            window->FocusEdit(window->EditAt(window->ScreenToClient(pointer_)));
        }
    }

    void KeyDown(unsigned vkCode, char32_t ch, bool repeat) {
        // Modifiers are recorded even when there is no active window to receive the key.
        if (vkCode == vk::kShift) {
            modifiers_ |= mouse_keys::kShift;
        } else if (vkCode == vk::kControl) {
            modifiers_ |= mouse_keys::kControl;
        }
        auto* target = static_cast<HeadlessWindow*>(Active());
        if (target == nullptr) {
            return;
        }
        const std::weak_ptr<int> life = target->Life();
        // Down goes first; if the handler consumed it or destroyed the window, neither the
        // character nor the edit box sees the key.
        if (DispatchKey(target, {KeyAction::Down, vkCode, 0, repeat, Now()}) || life.expired()) {
            return;
        }
        // With Control held no character is sent, so Ctrl+letter reaches handlers as a key only
        // and inserts nothing.
        if ((modifiers_ & mouse_keys::kControl) != 0) {
            ch = 0;
        }
        if (ch != 0 &&
            (DispatchKey(target, {KeyAction::Char, 0, ch, repeat, Now()}) || life.expired())) {
            return;
        }
        // Only keys that passed both dispatch steps reach the focused edit box.
        target->EditKey(vkCode, ch);
    }

    void KeyUp(unsigned vkCode) {
        if (vkCode == vk::kShift) {
            modifiers_ &= ~mouse_keys::kShift;
        } else if (vkCode == vk::kControl) {
            modifiers_ &= ~mouse_keys::kControl;
        }
        if (WindowCore* target = Active()) {
            // Up is dispatched whether or not the matching Down was consumed.
            DispatchKey(target, {KeyAction::Up, vkCode, 0, false, Now()});
        }
    }

    HeadlessWindow* Own(const Window& window) const {
        // The window must be one this system created before it is cast, so windows of another
        // system are refused.
        for (WindowCore* w : Windows()) {
            if (w == &window) {
                return static_cast<HeadlessWindow*>(w);
            }
        }
        return nullptr;
    }

private:
    std::unique_ptr<Window> Make(WindowKind kind, const WindowParams& params,
                                 WindowHandler& handler) {
        // Empty bounds make creation fail with nullptr.
        if (params.bounds.IsEmpty()) {
            return nullptr;
        }
        return std::make_unique<HeadlessWindow>(*this, kind, params, handler);
    }

    struct Drag {
        WindowCore* window = nullptr;
        // Lets Dragging notice that the window was destroyed mid-drag.
        std::weak_ptr<int> life;
        Point start;
        Point origin;
    };
    Drag drag_;
    unsigned buttons_ = 0;
    unsigned modifiers_ = 0;
};

} // namespace window_detail

using window_detail::HeadlessSystem;
using window_detail::HeadlessWindow;

HeadlessWindowSystem::HeadlessWindowSystem(EventLoop& loop)
    : system_(std::make_unique<HeadlessSystem>(loop)) {}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

std::unique_ptr<Window> HeadlessWindowSystem::CreateDialog(const WindowParams& params,
                                                           WindowHandler& handler) {
    return system_->CreateDialog(params, handler);
}

std::unique_ptr<Window> HeadlessWindowSystem::CreatePopup(const WindowParams& params,
                                                          WindowHandler& handler) {
    return system_->CreatePopup(params, handler);
}

Rect HeadlessWindowSystem::WorkArea() const {
    return system_->WorkArea();
}
Rect HeadlessWindowSystem::ScreenBounds() const {
    return system_->ScreenBounds();
}
int HeadlessWindowSystem::ScreenDpi() const {
    return system_->ScreenDpi();
}
Point HeadlessWindowSystem::CursorPos() const {
    return system_->CursorPos();
}
EventLoop& HeadlessWindowSystem::Loop() const {
    return system_->Loop();
}

void HeadlessWindowSystem::MoveMouse(Point screen) {
    system_->MoveMouse(screen);
}
void HeadlessWindowSystem::Press(MouseButton button) {
    system_->Button(true, button);
}
void HeadlessWindowSystem::Release(MouseButton button) {
    system_->Button(false, button);
}

void HeadlessWindowSystem::Click(Point screen, MouseButton button) {
    MoveMouse(screen);
    Press(button);
    Release(button);
}

// No loop time passes between the two clicks, so both presses carry the same time and point.
void HeadlessWindowSystem::DoubleClick(Point screen, MouseButton button) {
    Click(screen, button);
    Click(screen, button);
}

void HeadlessWindowSystem::KeyDown(unsigned vkCode, char32_t ch, bool repeat) {
    system_->KeyDown(vkCode, ch, repeat);
}

void HeadlessWindowSystem::KeyUp(unsigned vkCode) {
    system_->KeyUp(vkCode);
}

void HeadlessWindowSystem::Type(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        // Surrogate pairs become one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. A lone surrogate is sent unchanged.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        // Characters with no key code, such as anything above 0x7F, go down with code 0 but still
        // carry their character to the edit box.
        const unsigned code = VirtualKeyForChar(ch);
        system_->KeyDown(code, ch, false);
        system_->KeyUp(code);
    }
}

void HeadlessWindowSystem::ActivateOtherProgram() {
    // Activating no window takes activation from the active dialog.
    system_->Activate(nullptr);
}

void HeadlessWindowSystem::RequestClose(Window& window) {
    if (system_->Own(window) != nullptr) {
        window.Handler().OnCloseRequest();
    }
}

void HeadlessWindowSystem::PaintPending() {
    // Windows and their life tokens are gathered first because painting runs handler code that may
    // destroy windows or change the list.
    std::vector<std::pair<window_detail::WindowCore*, std::weak_ptr<int>>> windows;
    for (window_detail::WindowCore* w : system_->Windows()) {
        windows.emplace_back(w, w->Life());
    }
    for (const auto& [w, life] : windows) {
        if (!life.expired() && w->IsShown()) {
            w->PaintDirty();
        }
    }
}

Canvas HeadlessWindowSystem::Snapshot(const Window& window) {
    HeadlessWindow* own = system_->Own(window);
    if (own == nullptr) {
        return {};
    }
    const std::weak_ptr<int> life = own->Life();
    // Painting may destroy the window, in which case an empty canvas is returned.
    own->PaintDirty();
    if (life.expired()) {
        return {};
    }
    return own->Composed();
}

Canvas HeadlessWindowSystem::ScreenShot() {
    PaintPending();
    Canvas screen(kScreen.Width(), kScreen.Height());
    screen.Fill(screen.Bounds(), {0, 0, 0});
    std::vector<window_detail::WindowCore*> stack = system_->Stack();
    // Stack() is top first; reversing it draws the bottom window first so higher windows blend
    // over it.
    std::reverse(stack.begin(), stack.end());
    for (window_detail::WindowCore* w : stack) {
        const Image picture = Image::FromCanvas(static_cast<HeadlessWindow*>(w)->Composed());
        screen.DrawImageAt(picture, w->Bounds().TopLeft(), w->Opacity());
    }
    return screen;
}

std::vector<Window*> HeadlessWindowSystem::Stack() const {
    const std::vector<window_detail::WindowCore*> stack = system_->Stack();
    // Converts each WindowCore pointer to its Window base.
    return {stack.begin(), stack.end()};
}

Window* HeadlessWindowSystem::WindowAt(Point screen) const {
    return system_->WindowAt(screen).window;
}

Window* HeadlessWindowSystem::ActiveWindow() const {
    return system_->Active();
}

bool HeadlessWindowSystem::IsDragging() const {
    return system_->Dragging();
}

} // namespace zelkor9
