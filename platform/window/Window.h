#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelkor9 {

class EventLoop;
class Window;

// ---------------------------------------------------------------------------------------
// Top-level windows of the skinned user interface: dialogs, popups, the on-screen display.
//
// A window is a rectangle of pixels the program paints itself (through OnPaint into a
// buffer the window keeps and shows) plus, at most, a few native single-line edit boxes
// placed over it. Input arrives at a WindowHandler as window messages would: mouse events
// in window pixels, keys with virtual-key codes, activation changes.
//
// Two backends implement it identically: GTK 3 on X11 (GtkWindowSystem.h) and an in-memory
// one for tests (HeadlessWindowSystem.h) in which tests move the pointer, press buttons and
// keys, and read back what each window shows.
//
// Threads: everything here, handler callbacks included, happens on the UI thread, the one
// that runs the EventLoop given to the window system. Nothing throws.
//
// Ownership: the caller owns each Window (unique_ptr) and its handler; the handler must
// outlive its window. Destroying the window hides it, releases its capture and grab, and
// no callback reaches its handler afterwards, even when it is destroyed from inside one of
// its own callbacks. The window system must outlive every window it made.
// ---------------------------------------------------------------------------------------

enum class MouseButton : uint8_t { None, Left, Right };

enum class MouseAction : uint8_t {
    Move,        // the pointer moved over the window (or anywhere, while it holds the capture)
    Leave,       // the pointer left the window after TrackMouse armed it; once per arming
    Hover,       // the pointer rested for the TrackMouse time; once per arming
    Down,        // a button went down
    Up,          // a button went up
    DoubleClick, // the second press of a double click, in place of its Down
};

// Button and modifier state after the event, as the flags of window mouse messages.
namespace mouse_keys {
constexpr unsigned kLeft = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kShift = 0x4;
constexpr unsigned kControl = 0x8;
} // namespace mouse_keys

struct MouseEvent {
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::None; // the button of Down, Up and DoubleClick
    Point point;                            // window pixels; may lie outside while captured
    unsigned keys = 0;                      // mouse_keys flags

    bool operator==(const MouseEvent&) const = default;
};

// Virtual-key codes of the keys the program looks at. Letters are 'A'..'Z' and digits
// '0'..'9' whatever the layout; VirtualKeys.h has the full table.
namespace vk {
constexpr unsigned kBack = 0x08;
constexpr unsigned kTab = 0x09;
constexpr unsigned kReturn = 0x0D;
constexpr unsigned kShift = 0x10;
constexpr unsigned kControl = 0x11;
constexpr unsigned kMenu = 0x12; // Alt
constexpr unsigned kEscape = 0x1B;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kPrior = 0x21;
constexpr unsigned kNext = 0x22;
constexpr unsigned kEnd = 0x23;
constexpr unsigned kHome = 0x24;
constexpr unsigned kLeft = 0x25;
constexpr unsigned kUp = 0x26;
constexpr unsigned kRight = 0x27;
constexpr unsigned kDown = 0x28;
constexpr unsigned kInsert = 0x2D;
constexpr unsigned kDelete = 0x2E;
} // namespace vk

enum class KeyAction : uint8_t {
    Down, // a key went down (again for each auto-repeat)
    Up,   // a key went up
    Char, // the character a Down typed; follows that Down
};

// Keys go to the active dialog. A Down that types a character is followed by a Char with
// that character: printable characters, and 8 (Back), 9 (Tab), 13 (Enter) and 27 (Escape);
// none while Control or Alt is held.
struct KeyEvent {
    KeyAction action = KeyAction::Down;
    unsigned vk = 0;     // virtual-key code (0 for a key without one); 0 in a Char
    char32_t ch = 0;     // the character of a Char
    bool repeat = false; // a Down repeated by holding the key
    uint32_t time = 0;   // milliseconds, from the input's clock

    bool operator==(const KeyEvent&) const = default;
};

// Look of a native edit box: placed at `rect` (window pixels), text in `font` and
// `textColour` on `background`, centred or from the left. There is no border.
struct EditStyle {
    Rect rect;
    Font font;
    Rgb textColour{0, 0, 0};
    Rgb background{255, 255, 255};
    bool centred = true;
};

class WindowHandler {
public:
    virtual ~WindowHandler() = default;

    // Paint `update` (window pixels): the canvas is the window's buffer, of the window's
    // size, clipped to the area that needs painting; what lies outside it keeps its pixels.
    // Drawing outside the clip has no effect. Not called while the window is minimised.
    virtual void OnPaint(Canvas& canvas, const Rect& update) = 0;
    virtual void OnMouse(const MouseEvent& event) { static_cast<void>(event); }
    // Return true to swallow the key: an edit box with the focus then never sees it.
    virtual bool OnKey(const KeyEvent& event) {
        static_cast<void>(event);
        return false;
    }
    // Dialogs: activation gained or lost. Popups: only `false`, when a button was pressed
    // outside every visible popup (their dismissal); the press then goes on to the window
    // under the pointer, if it is one of the program's.
    virtual void OnActivate(bool active) { static_cast<void>(active); }
    // The text of edit box `editId` changed (typed, or set by SetEditText).
    virtual void OnEditChanged(int editId) { static_cast<void>(editId); }
    // A character is about to be inserted into edit box `editId` (typed or pasted); return
    // false to drop it. Text set by SetEditText is not filtered.
    virtual bool OnEditChar(int editId, char32_t ch) {
        static_cast<void>(editId);
        static_cast<void>(ch);
        return true;
    }
    // The user or the desktop asked to close the window (Alt+F4, the taskbar). The window
    // stays open unless the handler closes it.
    virtual void OnCloseRequest() {}
};

enum class WindowKind : uint8_t {
    Dialog, // a top-level window without frame or caption
    Popup,  // a borderless, top-most window that never takes the keyboard (menus)
};

struct WindowParams {
    Rect bounds;             // screen pixels; must not be empty
    std::string title;       // shown by the taskbar
    Window* owner = nullptr; // stays below this window; a dialog with an owner has no
                             // taskbar entry
    bool topMost = false;    // above every window that is not top-most (popups always are)
    bool taskbar = true;     // dialogs without owner: listed in the taskbar
};

constexpr int kNoEdit = -1;

class Window {
public:
    virtual ~Window() = default;

    virtual WindowKind Kind() const = 0;
    virtual WindowHandler& Handler() const = 0;

    // --- Placement, in screen pixels.
    virtual Rect Bounds() const = 0;
    Size ClientSize() const { return Bounds().GetSize(); }
    Point ClientToScreen(Point p) const { return {p.x + Bounds().left, p.y + Bounds().top}; }
    Point ScreenToClient(Point p) const { return {p.x - Bounds().left, p.y - Bounds().top}; }
    virtual void Move(Point topLeft) = 0;
    // A new size reallocates the buffer and invalidates the whole window. Sizes below 1 x 1
    // are ignored.
    virtual void Resize(Size size) = 0;

    // --- Visibility and order. A new window is hidden.
    // Shows the window (restoring it when minimised) above the others of its band
    // (top-most, normal) and, for a dialog with `activate`, makes it the active window.
    virtual void Show(bool activate = true) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimized() const = 0;
    // Raises a shown window to the top of its band and activates a dialog; popups stay
    // above it.
    virtual void BringToFront() = 0;
    virtual void SetTopMost(bool topMost) = 0;
    virtual bool IsTopMost() const = 0;
    virtual bool IsActive() const = 0;
    // Whole-window opacity, 0 (invisible) to 1, applied when shown. Needs a compositing
    // desktop to be visible on screen.
    virtual void SetOpacity(double opacity) = 0;
    virtual double Opacity() const = 0;
    // A disabled window gets no mouse or key input (a modal dialog's owner).
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetTitle(std::string_view utf8) = 0;
    virtual void SetIcon(const Image& icon) = 0;

    // --- Painting. Invalidated areas are painted together, later, with one OnPaint call
    // (clipped to their union); Update paints them now.
    virtual void Invalidate(const Rect& rect) = 0;
    void InvalidateAll() { Invalidate({0, 0, ClientSize().width, ClientSize().height}); }
    virtual void Update() = 0;

    // --- Mouse.
    // Arms one Leave (when the pointer leaves the window; at once, queued, when it is not
    // over it now) and one Hover (after the pointer rested `hoverMs` over the window).
    // Returns false when it cannot (hidden window).
    virtual bool TrackMouse(unsigned hoverMs) = 0;
    // While a window holds the capture every mouse event goes to it, wherever the pointer
    // is, and no popup is dismissed. Taking it takes it from any other window; a hidden
    // window cannot take it, and hiding the holder releases it.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // Called while handling a left Down: the window follows the pointer until the button
    // goes up, and the handler sees neither the moves nor the Up of that drag. Releases the
    // capture. Does nothing at other times.
    virtual void BeginMoveDrag() = 0;

    // --- Native single-line edit boxes, known by ids of the caller's choosing.
    // Creates a shown, enabled, empty edit box; false when the id is taken or negative.
    virtual bool CreateEdit(int id, const EditStyle& style) = 0;
    virtual void DestroyEdit(int id) = 0;
    virtual bool HasEdit(int id) const = 0;
    virtual void SetEditStyle(int id, const EditStyle& style) = 0;
    virtual void SetEditRect(int id, const Rect& rect) = 0;
    virtual void ShowEdit(int id, bool shown) = 0;
    virtual void EnableEdit(int id, bool enabled) = 0;
    // Replaces the text; OnEditChanged follows when it differs. The caret goes to the end.
    virtual void SetEditText(int id, std::u16string_view text) = 0;
    virtual std::u16string EditText(int id) const = 0;
    // Gives the edit box the keyboard focus with the caret after its text and nothing
    // selected (also when asked before the window shows).
    virtual void FocusEdit(int id) = 0;
    // The edit box with the focus, or kNoEdit.
    virtual int FocusedEdit() const = 0;
    // Caret position in UTF-16 units; -1 for an unknown id.
    virtual int EditCaret(int id) const = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // A hidden dialog at params.bounds; nullptr when the bounds are empty.
    virtual std::unique_ptr<Window> CreateDialog(const WindowParams& params,
                                                 WindowHandler& handler) = 0;
    // A hidden popup at params.bounds (topMost is implied; the taskbar never lists it). While
    // a popup is shown, a button pressed anywhere outside every shown popup sends each of
    // them OnActivate(false) before the press goes on.
    virtual std::unique_ptr<Window> CreatePopup(const WindowParams& params,
                                                WindowHandler& handler) = 0;

    // The primary monitor's work area (its area less panels and taskbars), screen pixels.
    virtual Rect WorkArea() const = 0;
    // The primary monitor's whole area, screen pixels.
    virtual Rect ScreenBounds() const = 0;
    // Dots per inch of the screen's text (96 for 100 %).
    virtual int ScreenDpi() const = 0;
    // Where the pointer is, screen pixels.
    virtual Point CursorPos() const = 0;
    virtual EventLoop& Loop() const = 0;
};

} // namespace zelkor9
