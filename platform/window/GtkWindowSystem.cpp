/*
 * Implements the window system on GTK 3 and GDK, preferring the X11 backend. GtkSystem creates
 * GtkWin windows. Each GtkWin is a GtkWindow holding a GtkOverlay, with a drawing area as the main
 * child and GtkEntry edit boxes laid over it at the rectangles their styles give. GTK signals on
 * these widgets are turned into the routing calls of the base system (PointerMotion,
 * PointerButton, PointerCrossing, DispatchKey), and the target of each call is worked out from the
 * GdkWindow under the pointer. GtkSystem holds at most one seat grab, on the capture window or
 * else the top popup, and keeps the last button press for move drags. CreateGtkWindowSystem must
 * succeed before any of this runs, because it initialises GTK once for the process.
 */
#include "platform/window/GtkWindowSystem.h"

#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowCore.h"
#include "text/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <set>
#include <string>

// Xlib names a macro None, the name of a MouseButton.
#undef None

namespace zelkor9 {
namespace window_detail {

namespace {

// GTK's objects through the types their functions take, without the C cast macros.
template <class To, class From> To* As(From* object) {
    // No type check is made: the caller must pass an object whose GObject type really is To or
    // derives from it.
    return reinterpret_cast<To*>(object);
}

template <class Fn>
void Connect(gpointer instance, const char* signal, Fn* callback, gpointer data) {
    // GLib calls the callback with the signal's own arguments followed by `data`, so Fn's
    // parameters must match the signal's. No destroy notify is given, and the flags are empty, so
    // G_CONNECT_AFTER is not set.
    g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(callback), data, nullptr,
                          GConnectFlags{});
}

Point RootPoint(double x, double y) {
    // floor rather than a cast, so fractional negative coordinates go down: -0.5 becomes -1, where
    // a cast would give 0.
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

unsigned ModifierKeys(guint state) {
    // Only buttons 1 and 3, Shift and Control are carried over; the middle button and Alt are not
    // reported.
    unsigned keys = 0;
    keys |= (state & GDK_BUTTON1_MASK) != 0 ? mouse_keys::kLeft : 0;
    keys |= (state & GDK_BUTTON3_MASK) != 0 ? mouse_keys::kRight : 0;
    keys |= (state & GDK_SHIFT_MASK) != 0 ? mouse_keys::kShift : 0;
    keys |= (state & GDK_CONTROL_MASK) != 0 ? mouse_keys::kControl : 0;
    return keys;
}

MouseButton ButtonOf(guint button) {
    // Button 2 and any higher button map to None, which every caller drops.
    return button == 1 ? MouseButton::Left : button == 3 ? MouseButton::Right : MouseButton::None;
}

unsigned ButtonBit(MouseButton button) {
    // Any button other than Left gives the right bit; callers pass only Left or Right.
    return button == MouseButton::Left ? mouse_keys::kLeft : mouse_keys::kRight;
}

std::string Hex(Rgb c) {
    // Eight bytes: '#', six hex digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// The CSS of an edit box: no frame, the given colours and font, nothing that would make it
// taller than its rectangle.
std::string EditCss(const EditStyle& style) {
    // Families() is a comma-separated list. Each non-empty name is quoted except the generic
    // sans-serif, and the names are joined with ", ". For example "DejaVu Sans,sans-serif" gives
    // "DejaVu Sans", sans-serif with the first name in quotes.
    std::string families;
    const std::string& list = style.font.Families();
    size_t start = 0;
    // `<=` lets the name after the last comma, or a list with no comma, be read. find gives npos
    // there, min turns that into size(), and start = size() + 1 ends the loop. An empty list
    // yields no families.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        if (!name.empty()) {
            families += families.empty() ? "" : ", ";
            families += name == "sans-serif" ? name : "\"" + name + "\"";
        }
        start = end + 1;
    }
    char size[32];
    // Two decimals, so a pixel size of 13.333 becomes "13.33px".
    std::snprintf(size, sizeof size, "%.2fpx", style.font.PixelSize());
    // The zeroed sizes, margins and borders let the entry fit the rectangle that OnChildPosition
    // gives it. The selection colours are fixed and do not follow the style.
    return "entry { min-height: 0; min-width: 0; margin: 0; padding: 0 2px; border-width: 0; "
           "border-style: none; border-radius: 0; box-shadow: none; background-image: none; "
           "background-color: " +
           Hex(style.background) + "; color: " + Hex(style.textColour) +
           "; caret-color: " + Hex(style.textColour) + "; font-family: " + families +
           "; font-size: " + size + "; font-weight: " + std::to_string(style.font.Weight()) +
           "; font-style: " + (style.font.Italic() ? "italic" : "normal") +
           "; } entry selection { background-color: #3399FF; color: #FFFFFF; }";
}

// The character a key types, as the window messages report it; 0 for none.
char32_t KeyCharacter(const GdkEventKey* event) {
    // With Ctrl or Alt held, a key types nothing, so shortcuts arrive only as key downs and ups.
    if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) {
        return 0;
    }
    const char32_t ch = gdk_keyval_to_unicode(event->keyval);
    // Backspace, tab, return and escape are kept as characters even though they are control codes.
    if (ch == 8 || ch == 9 || ch == 13 || ch == 27) {
        return ch;
    }
    // Every other control code, DEL, and a keyval with no character (0) give 0.
    return (ch >= 0x20 && ch != 0x7F) ? ch : 0;
}

// UTF-16 units before character `chars` of `text`.
int Utf16Offset(const std::u16string& text, int chars) {
    // Walks `chars` characters and counts two units for a high surrogate that has a unit after it.
    // For example, with "a😀b" and chars = 2 the result is 1 + 2 = 3. The walk stops at the end of
    // the text when chars runs past it.
    int units = 0;
    for (int c = 0; c < chars && static_cast<size_t>(units) < text.size(); ++c) {
        const char16_t u = text[static_cast<size_t>(units)];
        units +=
            (u >= 0xD800 && u <= 0xDBFF && static_cast<size_t>(units) + 1 < text.size()) ? 2 : 1;
    }
    return units;
}

} // namespace

class GtkSystem;

// The widget tree is window_ → overlay_ → area_, with each edit box's entry as an overlay. The Do*
// methods carry WindowCore's changes out to GTK, and the static signal handlers carry GTK's events
// back through system_. `self` is the data pointer given to Connect.
class GtkWin final : public WindowCore {
public:
    GtkWin(GtkSystem& system, WindowKind kind, const WindowParams& params, WindowHandler& handler);
    ~GtkWin() override;
    GtkWin(const GtkWin&) = delete;
    GtkWin& operator=(const GtkWin&) = delete;

    GtkWidget* Widget() const { return window_; }
    GdkWindow* Native() const { return gtk_widget_get_window(window_); }
    // The drawing area's window: grabs go there, so what they catch reaches our handlers.
    GdkWindow* AreaWindow() const { return gtk_widget_get_window(area_); }
    bool IsMapped() const { return gtk_widget_get_mapped(window_) != FALSE; }
    // Whether `gdkWindow` belongs to one of this window's edit boxes.
    bool OwnsEditWindow(GdkWindow* gdkWindow) const;

    bool CreateEdit(int id, const EditStyle& style) override;
    void DestroyEdit(int id) override;
    bool HasEdit(int id) const override { return Find(id) != nullptr; }
    void SetEditStyle(int id, const EditStyle& style) override;
    void SetEditRect(int id, const Rect& rect) override;
    void ShowEdit(int id, bool shown) override;
    void EnableEdit(int id, bool enabled) override;
    void SetEditText(int id, std::u16string_view text) override;
    std::u16string EditText(int id) const override;
    void FocusEdit(int id) override;
    int FocusedEdit() const override;
    int EditCaret(int id) const override;

protected:
    void DoMove(Point topLeft) override;
    void DoResize(Size size) override;
    void DoShow(bool activate) override;
    void DoHide() override;
    void DoMinimize() override;
    void DoRestore() override;
    void DoRaise() override;
    void DoSetTopMost(bool topMost) override;
    void DoSetOpacity(double opacity) override;
    void DoSetEnabled(bool enabled) override;
    void DoSetTitle(const std::string& title) override;
    void DoSetIcon(const Image& icon) override;
    void DoInvalidate(const Rect& rect) override;

private:
    // One edit box. It is stored by value in edits_, so pointers to it are invalidated whenever
    // edits_ grows or shrinks.
    struct Edit {
        int id = 0;
        GtkWidget* entry = nullptr;
        GtkCssProvider* css = nullptr;
        EditStyle style;
        bool enabled = true;
        // Set around gtk_entry_set_text, so the insert filter and the changed forwarding skip the
        // signals that the replacement emits.
        bool settingText = false; // SetEditText at work: no filter, one notification
        // Set while OnEditInsert inserts the accepted characters again, so that insertion is not
        // filtered a second time.
        bool filtering = false;   // re-inserting filtered text
    };

    Edit* Find(int id);
    const Edit* Find(int id) const;
    Edit* FindEntry(GtkWidget* entry);
    Hit HitFor(GdkWindow* eventWindow, double x, double y) const;
    void ApplyFocus();

    static gboolean OnDraw(GtkWidget*, cairo_t* cr, GtkWin* self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, GtkWin* self);
    static gboolean OnButton(GtkWidget*, GdkEventButton* event, GtkWin* self);
    static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, GtkWin* self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, GtkWin* self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, GtkWin* self);
    static void OnActiveChanged(GObject*, GParamSpec*, GtkWin* self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, GtkWin* self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, GtkWin* self);
    static gboolean OnMap(GtkWidget*, GdkEvent*, GtkWin* self);
    static gboolean OnChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation,
                                    GtkWin* self);
    static void OnEditInsert(GtkEditable* editable, const gchar* text, gint length, gint* position,
                             GtkWin* self);
    static void OnEditChangedSignal(GtkEditable* editable, GtkWin* self);
    static gboolean OnEditButton(GtkWidget*, GdkEventButton* event, GtkWin* self);
    static gboolean OnEditMotion(GtkWidget*, GdkEventMotion* event, GtkWin* self);

    GtkSystem& gtkSystem_;
    GtkWidget* window_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* area_ = nullptr;
    std::vector<Edit> edits_;
    // The edit box to focus once the window is mapped, or kNoEdit. ApplyFocus consumes it, and
    // hiding, disabling or destroying that edit box clears it.
    int pendingFocus_ = kNoEdit;
    // Holds the hardware keycodes currently down. A press of a code already in the set is a
    // repeat.
    std::set<guint> keysDown_; // for telling auto-repeat from new presses
};

class GtkSystem final : public SystemCore {
public:
    explicit GtkSystem(EventLoop& loop) : SystemCore(loop) {
        // Falls back to 400 ms and 5 px when the settings leave the values untouched. A negative
        // time is clamped to 0 before the unsigned conversion.
        gint ms = 400;
        gint distance = 5;
        g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &ms,
                     "gtk-double-click-distance", &distance, nullptr);
        SetDoubleClick(static_cast<unsigned>(std::max(ms, 0)), distance);
    }
    // Releases any grab still held, so the seat is not left grabbed after the system goes away.
    ~GtkSystem() override { Ungrab(); }
    GtkSystem(const GtkSystem&) = delete;
    GtkSystem& operator=(const GtkSystem&) = delete;

    std::unique_ptr<Window> CreateDialog(const WindowParams& params,
                                         WindowHandler& handler) override {
        // Make refuses empty bounds, so both create calls can return nullptr.
        return Make(WindowKind::Dialog, params, handler);
    }
    std::unique_ptr<Window> CreatePopup(const WindowParams& params,
                                        WindowHandler& handler) override {
        return Make(WindowKind::Popup, params, handler);
    }

    Rect WorkArea() const override { return MonitorRect(true); }
    Rect ScreenBounds() const override { return MonitorRect(false); }
    int ScreenDpi() const override {
        const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
        // GDK reports a non-positive resolution when none is set, and that case falls back to 96.
        return dpi > 0 ? static_cast<int>(std::lround(dpi)) : 96;
    }
    Point CursorPos() const override {
        // Without a pointer device, the position last stored in pointer_ is returned.
        GdkDevice* pointer = Pointer();
        if (pointer == nullptr) {
            return pointer_;
        }
        gint x = 0;
        gint y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return {x, y};
    }

    // Which of our windows is under the pointer now, asking the X server.
    Hit WindowAt(Point) const override {
        // The Point argument is ignored: the answer is for wherever the pointer is now, taken from
        // the device.
        GdkDevice* pointer = Pointer();
        if (pointer == nullptr) {
            return {};
        }
        GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
        return HitOf(under);
    }

    Hit HitOf(GdkWindow* under) const {
        // An empty Hit covers a null window and a window that does not belong to any of our
        // windows. The second field says whether `under` lies inside one of that window's edit
        // boxes.
        if (under == nullptr) {
            return {};
        }
        GdkWindow* toplevel = gdk_window_get_toplevel(under);
        for (WindowCore* w : Windows()) {
            auto* win = static_cast<GtkWin*>(w);
            if (win->Native() == toplevel) {
                return {win, win->OwnsEditWindow(under)};
            }
        }
        return {};
    }

    void RememberPress(guint button, double rootX, double rootY, guint32 time) {
        // The root position is truncated toward zero. Only the last press is kept, whatever its
        // button.
        pressButton_ = static_cast<gint>(button);
        pressX_ = static_cast<gint>(rootX);
        pressY_ = static_cast<gint>(rootY);
        pressTime_ = time;
    }

    // The pointer goes to the capture, else to the top popup, else to nobody.
    void OnGrabChanged() override {
        // Stack() is walked from its front, so the first popup met is taken as the top one.
        GtkWin* wanted = static_cast<GtkWin*>(Capture());
        if (wanted == nullptr) {
            for (WindowCore* w : Stack()) {
                if (w->Kind() == WindowKind::Popup) {
                    wanted = static_cast<GtkWin*>(w);
                    break;
                }
            }
        }
        // A window that is not mapped cannot be grabbed, so the grab is dropped for now and OnMap
        // asks again.
        if (wanted != nullptr && !wanted->IsMapped()) {
            wanted = nullptr; // grabbed once it is mapped (OnMap calls again)
        }
        // When the target is unchanged, the existing grab is kept rather than released and taken
        // again.
        if (wanted == grabbed_) {
            return;
        }
        Ungrab();
        if (wanted == nullptr) {
            return;
        }
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        // The grab goes on the drawing area's GdkWindow so its handlers receive everything. With
        // owner_events TRUE, events over our other windows still go to those windows. Only
        // pointing devices are grabbed, not the keyboard. If the grab fails, grabbed_ stays null
        // and the next call tries again.
        if (gdk_seat_grab(seat, wanted->AreaWindow(), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE,
                          nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS) {
            grabbed_ = wanted;
        }
    }

    // Top-most windows go back above whatever was raised, in their own order.
    void OnRaised(WindowCore*) override {
        // Stack() is reversed so that the windows at its front are raised last and end up highest.
        // Each top-most window is raised in turn, and windows that are not realised are skipped.
        std::vector<WindowCore*> stack = Stack();
        std::reverse(stack.begin(), stack.end());
        for (WindowCore* w : stack) {
            auto* win = static_cast<GtkWin*>(w);
            if (w->IsTopMost() && win->Native() != nullptr) {
                gdk_window_raise(win->Native());
            }
        }
    }

    void OnBeginMoveDrag(WindowCore* window) override {
        // Only a left-button press can begin a move drag. GTK needs that press's button, root
        // position and timestamp, which RememberPress kept. If the last press was any other
        // button, nothing happens.
        if (pressButton_ != 1) {
            return;
        }
        auto* win = static_cast<GtkWin*>(window);
        gtk_window_begin_move_drag(As<GtkWindow>(win->Widget()), pressButton_, pressX_, pressY_,
                                   pressTime_);
    }

    void Forgetting(GtkWin* window) {
        // Called from ~GtkWin, so grabbed_ never points at a destroyed window.
        if (grabbed_ == window) {
            Ungrab();
        }
    }

private:
    std::unique_ptr<Window> Make(WindowKind kind, const WindowParams& params,
                                 WindowHandler& handler) {
        // An empty rectangle gets no window at all.
        if (params.bounds.IsEmpty()) {
            return nullptr;
        }
        return std::make_unique<GtkWin>(*this, kind, params, handler);
    }

    static GdkDevice* Pointer() {
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    }

    static Rect MonitorRect(bool workArea) {
        // Only one monitor is used: the primary one, else monitor 0. An empty Rect is returned
        // when there is neither.
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor == nullptr) {
            return {};
        }
        GdkRectangle r{};
        if (workArea) {
            gdk_monitor_get_workarea(monitor, &r);
        } else {
            gdk_monitor_get_geometry(monitor, &r);
        }
        return Rect::FromXywh(r.x, r.y, r.width, r.height);
    }

    void Ungrab() {
        if (grabbed_ != nullptr) {
            gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
            grabbed_ = nullptr;
        }
    }

    GtkWin* grabbed_ = nullptr;
    gint pressButton_ = 0;
    gint pressX_ = 0;
    gint pressY_ = 0;
    guint32 pressTime_ = 0;
};

// ----------------------------------------------------------------------------------------

GtkWin::GtkWin(GtkSystem& system, WindowKind kind, const WindowParams& params,
               WindowHandler& handler)
    : WindowCore(system, kind, params, handler), gtkSystem_(system) {
    const bool popup = kind == WindowKind::Popup;
    // A GTK_WINDOW_POPUP window is not managed by the window manager, so popups get no frame or
    // focus handling from it.
    window_ = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = As<GtkWindow>(window_);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_title(window, params.title.c_str());
    // GTK paints no background of its own; OnDraw fills the window from the buffer.
    gtk_widget_set_app_paintable(window_, TRUE);
    if (popup) {
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
    }
    // The owner is used only if it is still one of this system's windows. Transient-for lets the
    // window manager keep this window above its owner.
    if (params.owner != nullptr) {
        for (WindowCore* w : system.Windows()) {
            if (w == params.owner) {
                gtk_window_set_transient_for(window,
                                             As<GtkWindow>(static_cast<GtkWin*>(w)->window_));
            }
        }
    }
    // Popups, owned windows and windows created without a taskbar entry are kept out of both the
    // taskbar and the pager.
    if (popup || params.owner != nullptr || !params.taskbar) {
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
    }
    if (IsTopMost()) {
        gtk_window_set_keep_above(window, TRUE);
    }

    overlay_ = gtk_overlay_new();
    area_ = gtk_drawing_area_new();
    // The window is not resizable, so the drawing area's size request decides the window's size.
    gtk_widget_set_size_request(area_, params.bounds.Width(), params.bounds.Height());
    // Pointer events are asked for on the drawing area only. The window gets keys, and the entries
    // get their own pointer events.
    gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                     GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK);
    gtk_container_add(As<GtkContainer>(overlay_), area_);
    gtk_container_add(As<GtkContainer>(window_), overlay_);
    gtk_widget_show(area_);
    gtk_widget_show(overlay_);
    // The window is moved before it is mapped, so it first appears at its bounds.
    gtk_window_move(window, params.bounds.left, params.bounds.top);

    Connect(area_, "draw", &OnDraw, this);
    Connect(area_, "motion-notify-event", &OnMotion, this);
    Connect(area_, "button-press-event", &OnButton, this);
    Connect(area_, "button-release-event", &OnButton, this);
    Connect(area_, "enter-notify-event", &OnCrossing, this);
    Connect(area_, "leave-notify-event", &OnCrossing, this);
    // Keys are taken on the toplevel, where they arrive before the focused entry sees them.
    Connect(window_, "key-press-event", &OnKey, this);
    Connect(window_, "key-release-event", &OnKey, this);
    Connect(window_, "delete-event", &OnDelete, this);
    Connect(window_, "notify::is-active", &OnActiveChanged, this);
    Connect(window_, "window-state-event", &OnWindowState, this);
    Connect(window_, "configure-event", &OnConfigure, this);
    Connect(window_, "map-event", &OnMap, this);
    Connect(overlay_, "get-child-position", &OnChildPosition, this);
    // The structure mask makes configure and map events arrive at the window.
    gtk_widget_add_events(window_, GDK_STRUCTURE_MASK);
}

GtkWin::~GtkWin() {
    // The grab is dropped and the window detached from the system before any widget goes away.
    gtkSystem_.Forgetting(this);
    Detach();
    for (Edit& e : edits_) {
        // Handlers are disconnected first, so nothing emitted during destruction calls into this
        // half-destroyed object. Each unref releases the reference taken by gtk_css_provider_new.
        // The entries themselves are destroyed along with window_.
        g_signal_handlers_disconnect_by_data(e.entry, this);
        g_object_unref(e.css);
    }
    g_signal_handlers_disconnect_by_data(area_, this);
    g_signal_handlers_disconnect_by_data(overlay_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
}

bool GtkWin::OwnsEditWindow(GdkWindow* gdkWindow) const {
    // The GdkWindow's user data is the widget that owns it. The walk goes from that widget up
    // through its parents and succeeds if any of them is one of the entries.
    gpointer data = nullptr;
    gdk_window_get_user_data(gdkWindow, &data);
    for (GtkWidget* widget = static_cast<GtkWidget*>(data); widget != nullptr;
         widget = gtk_widget_get_parent(widget)) {
        for (const Edit& e : edits_) {
            if (e.entry == widget) {
                return true;
            }
        }
    }
    return false;
}

Hit GtkWin::HitFor(GdkWindow* eventWindow, double x, double y) const {
    // A point inside the drawing area's own window and inside the bounds hits this window.
    // Anything else, such as events delivered by a grab while the pointer is elsewhere (x = -20,
    // say), is resolved by asking where the pointer is.
    if (eventWindow == gtk_widget_get_window(area_) && x >= 0 && y >= 0 && x < Bounds().Width() &&
        y < Bounds().Height()) {
        return {const_cast<GtkWin*>(this), false};
    }
    return gtkSystem_.WindowAt({});
}

// --- Placement and visibility

void GtkWin::DoMove(Point topLeft) {
    gtk_window_move(As<GtkWindow>(window_), topLeft.x, topLeft.y);
}

void GtkWin::DoResize(Size size) {
    // The drawing area's request is changed as well, since that request fixes the window's size.
    gtk_widget_set_size_request(area_, size.width, size.height);
    gtk_window_resize(As<GtkWindow>(window_), size.width, size.height);
}

void GtkWin::DoShow(bool activate) {
    GtkWindow* window = As<GtkWindow>(window_);
    // focus-on-map decides whether mapping takes the focus. A window that is already visible may
    // be minimised, so it is deiconified first. present also activates the window, while show only
    // maps it.
    gtk_window_set_focus_on_map(window, activate ? TRUE : FALSE);
    if (gtk_widget_get_visible(window_) != FALSE) {
        gtk_window_deiconify(window);
    }
    if (activate) {
        gtk_window_present(window);
    } else {
        gtk_widget_show(window_);
    }
}

void GtkWin::DoHide() {
    // The edit box with the focus gets it back when the window shows again.
    pendingFocus_ = FocusedEdit();
    gtk_widget_hide(window_);
}
void GtkWin::DoMinimize() {
    gtk_window_iconify(As<GtkWindow>(window_));
}
void GtkWin::DoRestore() {
    gtk_window_deiconify(As<GtkWindow>(window_));
}

void GtkWin::DoRaise() {
    // Dialogs are presented, which raises and activates them through the window manager. Other
    // windows are raised directly on their GdkWindow, and only once it exists.
    if (Kind() == WindowKind::Dialog) {
        gtk_window_present(As<GtkWindow>(window_));
    } else if (Native() != nullptr) {
        gdk_window_raise(Native());
    }
}

void GtkWin::DoSetTopMost(bool topMost) {
    gtk_window_set_keep_above(As<GtkWindow>(window_), topMost ? TRUE : FALSE);
}

void GtkWin::DoSetOpacity(double opacity) {
    // Takes effect only on a mapped window; OnMap applies it again.
    if (IsMapped()) {
        // Skipped while unmapped, because OnMap sets the opacity again.
        gtk_widget_set_opacity(window_, opacity);
    }
}

void GtkWin::DoSetEnabled(bool enabled) {
    // An entry is sensitive only when both the window and the edit box itself are enabled.
    for (const Edit& e : edits_) {
        gtk_widget_set_sensitive(e.entry, enabled && e.enabled ? TRUE : FALSE);
    }
}

void GtkWin::DoSetTitle(const std::string& title) {
    gtk_window_set_title(As<GtkWindow>(window_), title.c_str());
}

void GtkWin::DoSetIcon(const Image& icon) {
    // A null image clears the window's icon.
    if (icon.IsNull()) {
        gtk_window_set_icon(As<GtkWindow>(window_), nullptr);
        return;
    }
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_surface(icon.Surface(), 0, 0, icon.Width(), icon.Height());
    if (pixbuf != nullptr) {
        gtk_window_set_icon(As<GtkWindow>(window_), pixbuf);
        g_object_unref(pixbuf);
    }
}

void GtkWin::DoInvalidate(const Rect& rect) {
    // The rectangle is in drawing-area coordinates.
    gtk_widget_queue_draw_area(area_, rect.left, rect.top, rect.Width(), rect.Height());
}

// --- Signals

gboolean GtkWin::OnDraw(GtkWidget*, cairo_t* cr, GtkWin* self) {
    // PaintDirty calls into the handler, which may destroy the window. An expired `life` means
    // `self` is gone, so nothing of it is touched after that.
    const std::weak_ptr<int> life = self->Life();
    self->PaintDirty();
    if (life.expired()) {
        return TRUE;
    }
    // SOURCE copies the buffer's pixels, alpha included, instead of blending them over what is
    // already there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, self->Buffer().Surface(), 0, 0);
    cairo_paint(cr);
    return FALSE;
}

gboolean GtkWin::OnMotion(GtkWidget*, GdkEventMotion* event, GtkWin* self) {
    // The position is routed in root coordinates, and the hit comes from the event's window. TRUE
    // ends GTK's handling.
    self->system_.PointerMotion(RootPoint(event->x_root, event->y_root),
                                self->HitFor(event->window, event->x, event->y),
                                ModifierKeys(event->state));
    return TRUE;
}

gboolean GtkWin::OnButton(GtkWidget*, GdkEventButton* event, GtkWin* self) {
    // GDK's own double and triple clicks are left out: the routing makes its own.
    const bool press = event->type == GDK_BUTTON_PRESS;
    // Press types such as GDK_2BUTTON_PRESS fail both tests and are swallowed, and so are buttons
    // that map to None.
    if ((!press && event->type != GDK_BUTTON_RELEASE) ||
        ButtonOf(event->button) == MouseButton::None) {
        return TRUE;
    }
    const MouseButton button = ButtonOf(event->button);
    unsigned keys = ModifierKeys(event->state); // the state before this event
    // The event's state does not yet include this button, so a left press from no buttons gives
    // kLeft, and a left release clears kLeft.
    keys = press ? (keys | ButtonBit(button)) : (keys & ~ButtonBit(button));
    if (press) {
        // Stored before routing, so a handler that starts a move drag from this press finds it in
        // RememberPress's fields.
        self->gtkSystem_.RememberPress(event->button, event->x_root, event->y_root, event->time);
    }
    self->system_.PointerButton(press, button, RootPoint(event->x_root, event->y_root),
                                self->HitFor(event->window, event->x, event->y), keys, event->time);
    return TRUE;
}

gboolean GtkWin::OnCrossing(GtkWidget*, GdkEventCrossing* event, GtkWin* self) {
    // Grabs starting and ending move no pointer; only real crossings count.
    if (event->mode != GDK_CROSSING_NORMAL) {
        return FALSE;
    }
    // The window entered is taken from where the pointer is, not from the event's window. FALSE
    // lets GTK go on with its own crossing handling.
    self->system_.PointerCrossing(RootPoint(event->x_root, event->y_root),
                                  self->gtkSystem_.WindowAt({}));
    return FALSE;
}

gboolean GtkWin::OnKey(GtkWidget*, GdkEventKey* event, GtkWin* self) {
    const bool down = event->type == GDK_KEY_PRESS;
    // X keycodes are the kernel's codes plus 8. A keycode below 8 is passed as 0.
    const unsigned code = VirtualKeyFromKeysym(
        event->keyval, event->hardware_keycode >= 8 ? event->hardware_keycode - 8u : 0u);
    const guint hardware = event->hardware_keycode;
    bool repeat = false;
    if (down) {
        // A press whose code is already in the set is an auto-repeat: holding A gives a first
        // press with repeat false, and each press after it gives repeat true. A release takes the
        // code out of the set.
        repeat = !self->keysDown_.insert(hardware).second;
    } else {
        self->keysDown_.erase(hardware);
    }
    const std::weak_ptr<int> life = self->Life();
    KeyEvent key{down ? KeyAction::Down : KeyAction::Up, code, 0, repeat, event->time};
    // A key down the routing consumes produces no Char. A Char is sent only for a key down while
    // the window is still alive.
    if (self->system_.DispatchKey(self, key)) {
        return TRUE;
    }
    if (down && !life.expired()) {
        if (const char32_t ch = KeyCharacter(event)) {
            if (self->system_.DispatchKey(self, {KeyAction::Char, 0, ch, repeat, event->time})) {
                return TRUE;
            }
        }
    }
    // TRUE when the window was destroyed during dispatch, so GTK's default handling does not run.
    // Otherwise FALSE, which lets the key reach the focused entry.
    return life.expired() ? TRUE : FALSE;
}

gboolean GtkWin::OnDelete(GtkWidget*, GdkEvent*, GtkWin* self) {
    // TRUE stops GTK from destroying the window; whether it closes is up to the handler.
    self->Handler().OnCloseRequest();
    return TRUE;
}

void GtkWin::OnActiveChanged(GObject*, GParamSpec*, GtkWin* self) {
    // Only dialogs take part in activation; popups never become the active window.
    if (self->Kind() != WindowKind::Dialog) {
        return;
    }
    if (gtk_window_is_active(As<GtkWindow>(self->window_)) != FALSE) {
        self->system_.Activate(self);
        return;
    }
    // Keys released elsewhere never come back here: no key is down any more.
    self->keysDown_.clear();
    // Only the active window clears activation, so a switch where another of our dialogs was
    // activated first is not undone.
    if (self->system_.Active() == self) {
        self->system_.Activate(nullptr);
    }
}

gboolean GtkWin::OnWindowState(GtkWidget*, GdkEventWindowState* event, GtkWin* self) {
    // Minimised or restored by the desktop. On restore the area is redrawn, since its contents may
    // not have been kept.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0) {
        self->SetMinimizedFromDesktop((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
        if (!self->IsMinimized()) {
            gtk_widget_queue_draw(self->area_);
        }
    }
    return FALSE;
}

gboolean GtkWin::OnConfigure(GtkWidget*, GdkEventConfigure* event, GtkWin* self) {
    // Positions come from the desktop too (a drag, a window manager); the size is ours.
    const Rect bounds = self->Bounds();
    // Only the position is taken from the event. For example, bounds at (100,100) and an event at
    // (130,90) give an offset of (30,-10), and the size is kept.
    self->SetBoundsFromDesktop(bounds.Offset(event->x - bounds.left, event->y - bounds.top));
    return FALSE;
}

gboolean GtkWin::OnMap(GtkWidget*, GdkEvent*, GtkWin* self) {
    // Opacity 1 is GTK's default, so only a lower value needs setting again now that the window is
    // mapped.
    if (self->Opacity() < 1.0) {
        gtk_widget_set_opacity(self->window_, self->Opacity());
    }
    self->ApplyFocus();
    // A popup or the capture can only be grabbed once mapped, which is why OnGrabChanged is called
    // here.
    if (self->Kind() == WindowKind::Popup || self->HasCapture()) {
        self->gtkSystem_.OnGrabChanged();
    }
    return FALSE;
}

gboolean GtkWin::OnChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation,
                                 GtkWin* self) {
    // The overlay asks where to place each overlay child. An entry gets its style's rectangle, at
    // least 1 px wide and high. Any other child gets FALSE, and the overlay places it itself.
    const Edit* e = self->FindEntry(widget);
    if (e == nullptr) {
        return FALSE;
    }
    *allocation = {e->style.rect.left, e->style.rect.top, std::max(e->style.rect.Width(), 1),
                   std::max(e->style.rect.Height(), 1)};
    return TRUE;
}

// --- Edit boxes

GtkWin::Edit* GtkWin::Find(int id) {
    // A linear search by id; ids are unique because CreateEdit refuses duplicates.
    auto it =
        std::find_if(edits_.begin(), edits_.end(), [id](const Edit& e) { return e.id == id; });
    return it != edits_.end() ? &*it : nullptr;
}

const GtkWin::Edit* GtkWin::Find(int id) const {
    auto it =
        std::find_if(edits_.begin(), edits_.end(), [id](const Edit& e) { return e.id == id; });
    return it != edits_.end() ? &*it : nullptr;
}

GtkWin::Edit* GtkWin::FindEntry(GtkWidget* entry) {
    auto it = std::find_if(edits_.begin(), edits_.end(),
                           [entry](const Edit& e) { return e.entry == entry; });
    return it != edits_.end() ? &*it : nullptr;
}

bool GtkWin::CreateEdit(int id, const EditStyle& style) {
    // Negative ids and ids already in use are refused.
    if (id < 0 || Find(id) != nullptr) {
        return false;
    }
    Edit edit;
    edit.id = id;
    edit.style = style;
    edit.entry = gtk_entry_new();
    edit.css = gtk_css_provider_new();
    GtkEntry* entry = As<GtkEntry>(edit.entry);
    gtk_entry_set_has_frame(entry, FALSE);
    // With zero width in characters, the entry asks for no minimum width of its own, so the
    // rectangle alone decides its width.
    gtk_entry_set_width_chars(entry, 0);
    gtk_entry_set_alignment(entry, style.centred ? 0.5f : 0.0f);
    const std::string css = EditCss(style);
    gtk_css_provider_load_from_data(edit.css, css.c_str(), static_cast<gssize>(css.size()),
                                    nullptr);
    // APPLICATION priority puts this CSS above the theme's rules for the entry.
    gtk_style_context_add_provider(gtk_widget_get_style_context(edit.entry),
                                   As<GtkStyleProvider>(edit.css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // A new edit box starts enabled itself, so only the window's state decides its sensitivity.
    gtk_widget_set_sensitive(edit.entry, IsEnabled() ? TRUE : FALSE);
    Connect(edit.entry, "insert-text", &OnEditInsert, this);
    Connect(edit.entry, "changed", &OnEditChangedSignal, this);
    Connect(edit.entry, "button-press-event", &OnEditButton, this);
    Connect(edit.entry, "button-release-event", &OnEditButton, this);
    Connect(edit.entry, "motion-notify-event", &OnEditMotion, this);
    // A copy is stored, and the `edit` local goes out of scope here. Earlier Edit pointers may
    // move when the vector grows.
    edits_.push_back(edit);
    gtk_overlay_add_overlay(As<GtkOverlay>(overlay_), edit.entry);
    gtk_widget_show(edit.entry);
    return true;
}

void GtkWin::DestroyEdit(int id) {
    Edit* e = Find(id);
    if (e == nullptr) {
        return;
    }
    GtkWidget* entry = e->entry;
    GtkCssProvider* css = e->css;
    // The edit box is erased before its entry is destroyed, so any signal the destruction emits
    // finds no Edit. The entry and provider pointers were copied out first for that reason.
    edits_.erase(edits_.begin() + (e - edits_.data()));
    if (pendingFocus_ == id) {
        pendingFocus_ = kNoEdit;
    }
    g_signal_handlers_disconnect_by_data(entry, this);
    gtk_widget_destroy(entry);
    g_object_unref(css);
}

void GtkWin::SetEditStyle(int id, const EditStyle& style) {
    Edit* e = Find(id);
    if (e == nullptr) {
        return;
    }
    e->style = style;
    const std::string css = EditCss(style);
    // The same provider is reloaded, so the entry keeps a single style source. queue_resize makes
    // the overlay ask for the position again.
    gtk_css_provider_load_from_data(e->css, css.c_str(), static_cast<gssize>(css.size()), nullptr);
    gtk_entry_set_alignment(As<GtkEntry>(e->entry), style.centred ? 0.5f : 0.0f);
    gtk_widget_queue_resize(e->entry);
}

void GtkWin::SetEditRect(int id, const Rect& rect) {
    if (Edit* e = Find(id)) {
        e->style.rect = rect;
        // Only the rectangle changes. The new size and position take effect through
        // OnChildPosition on the next layout.
        gtk_widget_queue_resize(e->entry);
    }
}

void GtkWin::ShowEdit(int id, bool shown) {
    if (Edit* e = Find(id)) {
        gtk_widget_set_visible(e->entry, shown ? TRUE : FALSE);
        // A hidden edit box cannot take a pending focus.
        if (!shown && pendingFocus_ == id) {
            pendingFocus_ = kNoEdit;
        }
    }
}

void GtkWin::EnableEdit(int id, bool enabled) {
    if (Edit* e = Find(id)) {
        e->enabled = enabled;
        gtk_widget_set_sensitive(e->entry, enabled && IsEnabled() ? TRUE : FALSE);
        // A disabled edit box cannot take a pending focus.
        if (!enabled && pendingFocus_ == id) {
            pendingFocus_ = kNoEdit;
        }
    }
}

void GtkWin::SetEditText(int id, std::u16string_view text) {
    Edit* e = Find(id);
    if (e == nullptr) {
        return;
    }
    const std::string utf8 = ToUtf8(text);
    // Compared before the set, so OnEditChanged is reported at most once, and only when the text
    // really differs.
    const bool changed = utf8 != gtk_entry_get_text(As<GtkEntry>(e->entry));
    e->settingText = true;
    gtk_entry_set_text(As<GtkEntry>(e->entry), utf8.c_str());
    // The caret goes to the end of the new text.
    gtk_editable_set_position(As<GtkEditable>(e->entry), -1);
    e->settingText = false;
    if (changed) {
        Handler().OnEditChanged(id);
    }
}

std::u16string GtkWin::EditText(int id) const {
    const Edit* e = Find(id);
    // An unknown id gives an empty string.
    return e != nullptr ? ToUtf16(gtk_entry_get_text(As<GtkEntry>(e->entry))) : std::u16string();
}

void GtkWin::FocusEdit(int id) {
    const Edit* e = Find(id);
    // Unknown, disabled and hidden edit boxes are ignored. For a window not yet mapped, the
    // request waits in pendingFocus_ for OnMap.
    if (e == nullptr || !e->enabled || gtk_widget_get_visible(e->entry) == FALSE) {
        return;
    }
    pendingFocus_ = id;
    if (IsMapped()) {
        ApplyFocus();
    }
}

void GtkWin::ApplyFocus() {
    // The request is consumed before use, so ApplyFocus acts on each request only once.
    const Edit* e = Find(pendingFocus_);
    pendingFocus_ = kNoEdit;
    if (e == nullptr) {
        // Nobody asked: GTK must not focus (and select) the first edit box by itself.
        gtk_window_set_focus(As<GtkWindow>(window_), nullptr);
        return;
    }
    // The entry is focused without GTK selecting its text. The empty selection at -1 and the caret
    // at -1 leave the caret at the end with nothing selected.
    gtk_entry_grab_focus_without_selecting(As<GtkEntry>(e->entry));
    gtk_editable_select_region(As<GtkEditable>(e->entry), -1, -1);
    gtk_editable_set_position(As<GtkEditable>(e->entry), -1);
}

int GtkWin::FocusedEdit() const {
    // A pending focus counts as focused even before the window maps, which lets DoHide keep it
    // across a hide and show.
    if (pendingFocus_ != kNoEdit) {
        return pendingFocus_;
    }
    GtkWidget* focus = gtk_window_get_focus(As<GtkWindow>(window_));
    for (const Edit& e : edits_) {
        if (e.entry == focus) {
            return e.id;
        }
    }
    return kNoEdit;
}

int GtkWin::EditCaret(int id) const {
    const Edit* e = Find(id);
    if (e == nullptr) {
        return -1;
    }
    // GTK counts the position in characters. It is turned into UTF-16 units, so a caret after "😀"
    // at position 1 gives 2.
    const int chars = gtk_editable_get_position(As<GtkEditable>(e->entry));
    return Utf16Offset(EditText(id), chars);
}

void GtkWin::OnEditInsert(GtkEditable* editable, const gchar* text, gint length, gint* position,
                          GtkWin* self) {
    Edit* e = self->FindEntry(As<GtkWidget>(editable));
    // Text put in by SetEditText, or by this handler's own re-insert, is not offered to the
    // handler.
    if (e == nullptr || e->settingText || e->filtering) {
        return;
    }
    const int id = e->id;
    // A negative length means the text is NUL-terminated.
    const std::u16string typed = ToUtf16(
        std::string_view(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length)));
    std::u16string kept;
    bool dropped = false;
    const std::weak_ptr<int> life = self->Life();
    for (size_t i = 0; i < typed.size(); ++i) {
        char32_t ch = typed[i];
        size_t units = 1;
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < typed.size()) {
            // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            ch = 0x10000 + ((ch - 0xD800) << 10) + (typed[i + 1] - 0xDC00u);
            units = 2;
        }
        // Each character is offered to OnEditChar. The ones accepted keep their units, and any
        // refusal marks the insert as filtered.
        if (self->Handler().OnEditChar(id, ch)) {
            kept.append(typed, i, units);
        } else {
            dropped = true;
        }
        // A handler may destroy the window. The insert is then stopped, and `self` is not touched
        // again.
        if (life.expired()) {
            g_signal_stop_emission_by_name(editable, "insert-text");
            return;
        }
        // Skips the low half of a pair that was just handled.
        i += units - 1;
    }
    // When everything was accepted, GTK's own insertion goes ahead with the original text.
    if (!dropped) {
        return;
    }
    g_signal_stop_emission_by_name(editable, "insert-text");
    // Found again, because the handlers may have created or destroyed edit boxes and moved the
    // vector's elements.
    e = self->FindEntry(As<GtkWidget>(editable));
    if (e == nullptr || kept.empty()) {
        return;
    }
    const std::string utf8 = ToUtf8(kept);
    e->filtering = true;
    // Only the accepted characters are inserted, at the same position. `filtering` makes this
    // handler let them through, and GTK moves `position` past them.
    gtk_editable_insert_text(editable, utf8.c_str(), static_cast<gint>(utf8.size()), position);
    e->filtering = false;
}

void GtkWin::OnEditChangedSignal(GtkEditable* editable, GtkWin* self) {
    const Edit* e = self->FindEntry(As<GtkWidget>(editable));
    // Every change except one made through SetEditText is reported; SetEditText reports its own.
    if (e != nullptr && !e->settingText) {
        self->Handler().OnEditChanged(e->id);
    }
}

gboolean GtkWin::OnEditButton(GtkWidget*, GdkEventButton* event, GtkWin* self) {
    const bool press = event->type == GDK_BUTTON_PRESS;
    // Double and triple press types go to the entry untouched, for its own word and line
    // selection.
    if (!press && event->type != GDK_BUTTON_RELEASE) {
        return FALSE;
    }
    const MouseButton button = ButtonOf(event->button);
    if (button == MouseButton::None) {
        return FALSE;
    }
    unsigned keys = ModifierKeys(event->state);
    keys = press ? (keys | ButtonBit(button)) : (keys & ~ButtonBit(button));
    // Routed like any press (popups dismissed, the capture served); left to the edit box
    // when the routing says it is the edit box's.
    const bool routed = self->system_.PointerButton(
        press, button, RootPoint(event->x_root, event->y_root), {self, true}, keys, event->time);
    // TRUE when the routing consumed the press, so the entry never sees it. FALSE lets the entry
    // place the caret or select.
    return routed ? TRUE : FALSE;
}

gboolean GtkWin::OnEditMotion(GtkWidget*, GdkEventMotion* event, GtkWin* self) {
    // Marked as inside this window's edit box. FALSE leaves the motion to the entry, for example
    // to drag a selection.
    const bool routed = self->system_.PointerMotion(RootPoint(event->x_root, event->y_root),
                                                    {self, true}, ModifierKeys(event->state));
    return routed ? TRUE : FALSE;
}

} // namespace window_detail

namespace {

bool InitGtk() {
    // The outcome of the first call is kept, so GTK is initialised at most once and a failure is
    // not retried.
    static int state = 0; // 1 ready, -1 failed
    if (state != 0) {
        return state > 0;
    }
    // X11 is tried first, then any other backend GDK has.
    gdk_set_allowed_backends("x11,*");
    // The program draws with cairo only: GDK's OpenGL probe would load Mesa for nothing.
    g_setenv("GDK_GL", "disable", TRUE);
    // gtk_init_check returns FALSE instead of aborting, for example when no display can be opened.
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        state = -1;
        return false;
    }
    GdkDisplay* display = gdk_display_get_default();
    // The window scale is forced only on an X11 display; other backends keep GDK's scaling.
    if (GDK_IS_X11_DISPLAY(display)) {
        // Layout is scaled by the program itself; GDK must not scale windows again.
        gdk_x11_display_set_window_scale(display, 1);
    }
    state = 1;
    return true;
}

} // namespace

std::unique_ptr<WindowSystem> CreateGtkWindowSystem(EventLoop& loop) {
    // nullptr when GTK could not start; the caller then has no window system.
    if (!InitGtk()) {
        return nullptr;
    }
    return std::make_unique<window_detail::GtkSystem>(loop);
}

} // namespace zelkor9
