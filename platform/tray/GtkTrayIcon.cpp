/*
 * Implements the tray icon on GTK 3 with one class that holds the picture, tooltip and menu items
 * and shows them through one of two hosts. Show turns the image into a pixbuf. It then either
 * starts a StatusNotifierItem through libayatana-appindicator3, whose functions are looked up once
 * with dlopen, or falls back to a GtkStatusIcon. Both paths build their menus from the same stored
 * items and pass activations and menu choices to the TrayHandler. The indicator's
 * connection-changed signal switches between the two hosts at run time, and UpdateHost tells the
 * handler whenever the computed host changes.
 */
#include "platform/tray/GtkTrayIcon.h"

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Xlib names a macro None, the name of a TrayHost.
#undef None

namespace zelkor9 {

namespace {

// Icons larger than this are refused rather than scaled from gigantic pictures.
constexpr int kMaxIconSide = 1024;
// Key under which each menu item stores its command number, read back by OnItemActivate.
constexpr const char* kCommandKey = "zelkor9-tray-command";

// GTK's objects through the types their functions take, without the C cast macros.
template <class To, class From> To* As(From* object) {
    // Plain pointer reinterpretation with no run-time type check, so callers must pass an object
    // of the named type or a subclass of it.
    return reinterpret_cast<To*>(object);
}

template <class Fn>
gulong Connect(gpointer instance, const char* signal, Fn* callback, gpointer data) {
    // GLib calls the callback with the signal's own arguments, so its real signature must match
    // the signal. No destroy notifier is given, so nothing is freed when the handler is
    // disconnected.
    return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(callback), data,
                                 nullptr, GConnectFlags{});
}

// GTK labels and tooltips need valid UTF-8, so invalid byte sequences are replaced rather than
// rejected.
std::string ValidUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return text;
    }
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result = valid;
    g_free(valid);
    return result;
}

// ---- libayatana-appindicator3, loaded when first needed.

constexpr int kCategoryApplicationStatus = 0;
// Remove and a lost watcher set the passive status; a started or reconnected indicator sets the
// active one.
constexpr int kStatusPassive = 0;
constexpr int kStatusActive = 1;

// The functions the program uses, with the signatures of the library's header; the
// indicator is a GObject.
struct AppIndicatorApi {
    GObject* (*create)(const gchar* id, const gchar* iconName, int category) = nullptr;
    void (*setStatus)(GObject* indicator, int status) = nullptr;
    void (*setMenu)(GObject* indicator, GtkMenu* menu) = nullptr;
    void (*setIconFull)(GObject* indicator, const gchar* iconName,
                        const gchar* description) = nullptr;
    void (*setTitle)(GObject* indicator, const gchar* title) = nullptr;
    void (*setSecondaryActivateTarget)(GObject* indicator, GtkWidget* item) = nullptr;

    // Nothing when the library or one of its functions is missing.
    static const AppIndicatorApi* Get();
};

// The address is stored even when it is null, so the returned flag must be checked. The function
// pointer type comes from the member passed in.
template <class Fn> bool LoadSymbol(void* library, const char* name, Fn& function) {
    void* address = ::dlsym(library, name);
    function = reinterpret_cast<Fn>(address);
    return address != nullptr;
}

const AppIndicatorApi* AppIndicatorApi::Get() {
    // The function-local static runs the loader once per process, even when loading fails, so a
    // missing library is never looked for again.
    static const std::optional<AppIndicatorApi> api = []() -> std::optional<AppIndicatorApi> {
        // Never closed: the library registers GObject types, which cannot be unloaded.
        void* library = ::dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return std::nullopt;
        }
        AppIndicatorApi loaded;
        // Any single missing function makes the whole API unavailable, so a caller that got a
        // non-null pointer may call every member.
        if (!LoadSymbol(library, "app_indicator_new", loaded.create) ||
            !LoadSymbol(library, "app_indicator_set_status", loaded.setStatus) ||
            !LoadSymbol(library, "app_indicator_set_menu", loaded.setMenu) ||
            !LoadSymbol(library, "app_indicator_set_icon_full", loaded.setIconFull) ||
            !LoadSymbol(library, "app_indicator_set_title", loaded.setTitle) ||
            !LoadSymbol(library, "app_indicator_set_secondary_activate_target",
                        loaded.setSecondaryActivateTarget)) {
            return std::nullopt;
        }
        return loaded;
    }();
    return api ? &*api : nullptr;
}

// The session bus, when the session has one; never one started just to ask. The caller
// owns the reference.
GDBusConnection* SessionBus() {
    // With no bus address in the environment, the connection goes ahead only when a socket exists
    // at "bus" in the user's runtime folder.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        // GLib would otherwise try to autolaunch a bus to find nobody on it.
        const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
        struct stat info {};
        if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
            return nullptr;
        }
    }
    GError* error = nullptr;
    // The error is discarded: a failure just yields no connection, and StartIndicator then returns
    // false.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (bus != nullptr) {
        // The shared connection ends the process when the bus goes away, unless told not to.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    return bus;
}

// Asks the bus daemon whether any process owns the watcher name, waiting at most 500 ms. Any error
// or timeout counts as absent.
bool HasStatusNotifierWatcher(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        reinterpret_cast<const GVariantType*>("(b)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr, &error);
    g_clear_error(&error);
    gboolean present = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &present);
        g_variant_unref(reply);
    }
    return present != FALSE;
}

// Whether a tray manager owns the X11 system tray selection of the default screen.
bool XEmbedTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return false;
    }
    GdkScreen* screen = gdk_display_get_default_screen(display);
    // The selection name carries the screen number, so screen 0 gives _NET_SYSTEM_TRAY_S0.
    const std::string selection =
        "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    const Atom atom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
    return XGetSelectionOwner(gdk_x11_display_get_xdisplay(display), atom) != 0;
}

// Explicit pixels take precedence over the file. Returns a new reference, or null when the image
// is invalid, too large or cannot be read.
GdkPixbuf* LoadPixbuf(const TrayImage& image) {
    if (!image.pixels.empty()) {
        const int width = image.width;
        const int height = image.height;
        // The size check also guards the copy loop below. For example, 16x16 needs exactly 256
        // pixels, and any side above 1024 is refused.
        if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide ||
            image.pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
            return nullptr;
        }
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
        if (pixbuf == nullptr) {
            return nullptr;
        }
        guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
        // Rows may be padded, so each row starts at y times the rowstride, not at y times 4 times
        // the width.
        const auto stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
        for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
            guchar* row = bytes + y * stride;
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                // Each value is read as ARGB and written as the pixbuf's R, G, B, A bytes. For
                // example, 0x80FF0000 becomes 255, 0, 0, 128.
                const uint32_t argb = image.pixels[y * static_cast<size_t>(width) + x];
                row[4 * x + 0] = static_cast<guchar>(argb >> 16);
                row[4 * x + 1] = static_cast<guchar>(argb >> 8);
                row[4 * x + 2] = static_cast<guchar>(argb);
                row[4 * x + 3] = static_cast<guchar>(argb >> 24);
            }
        }
        return pixbuf;
    }
    int width = 0;
    int height = 0;
    // Only the file's header is read at first, so an oversized picture is refused before it is
    // decoded.
    if (image.file.empty() ||
        gdk_pixbuf_get_file_info(image.file.c_str(), &width, &height) == nullptr || width <= 0 ||
        height <= 0 || width > kMaxIconSide || height > kMaxIconSide) {
        return nullptr;
    }
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(image.file.c_str(), &error);
    g_clear_error(&error);
    return pixbuf;
}

// GtkStatusIcon is deprecated in GTK 3, so deprecation warnings are silenced for the whole class.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

class GtkTray final : public TrayIcon {
public:
    GtkTray(TrayHandler& handler, GtkTrayOptions options)
        : handler_(handler), options_(std::move(options)) {}

    // Remove releases everything except the bus connection. The bus is kept across Show and Remove
    // so that it is looked up only once.
    ~GtkTray() override {
        Remove();
        if (bus_ != nullptr) {
            g_object_unref(bus_);
        }
    }
    GtkTray(const GtkTray&) = delete;
    GtkTray& operator=(const GtkTray&) = delete;

    // A picture that fails to load leaves the earlier state untouched and returns false. Without a
    // display, the picture and tooltip are kept and true is returned with no host.
    bool Show(const TrayImage& image, std::string_view tooltip) override {
        GdkPixbuf* pixbuf = LoadPixbuf(image);
        if (pixbuf == nullptr) {
            return false;
        }
        if (pixbuf_ != nullptr) {
            g_object_unref(pixbuf_);
        }
        pixbuf_ = pixbuf;
        tooltip_ = ValidUtf8(std::string(tooltip));
        shown_ = true;
        if (gdk_display_get_default() == nullptr) {
            return true;
        }
        // A host is chosen only when neither host exists; later calls update whichever exist. Both
        // exist while a disconnected indicator has the status icon standing in for it.
        if (indicator_ == nullptr && status_ == nullptr) {
            if (!StartIndicator()) {
                StartStatusIcon();
            }
        } else {
            if (indicator_ != nullptr) {
                UpdateIndicatorIcon();
            }
            if (status_ != nullptr) {
                gtk_status_icon_set_from_pixbuf(status_, pixbuf_);
                gtk_status_icon_set_tooltip_text(status_, tooltip_.c_str());
                gtk_status_icon_set_title(status_, tooltip_.c_str());
            }
        }
        // The host is assigned directly here, so OnHostChanged is not called for the result of
        // Show.
        host_ = ComputeHost();
        return true;
    }

    // Each step checks for null, so calling Remove when nothing is shown does nothing harmful. The
    // indicator is made passive and its handlers are disconnected before it is unreferenced, so
    // OnConnectionChanged can no longer reach this object.
    void Remove() override {
        DropPopupMenu();
        DropStatusIcon();
        if (indicator_ != nullptr) {
            // An indicator exists only when the API loaded, so this pointer is not null here.
            const AppIndicatorApi* api = AppIndicatorApi::Get();
            api->setStatus(indicator_, kStatusPassive);
            g_signal_handlers_disconnect_by_data(indicator_, this);
            g_object_unref(indicator_);
            indicator_ = nullptr;
        }
        if (indicatorMenu_ != nullptr) {
            // Destroying the menu detaches its widgets; the unref drops the reference BuildMenu
            // took with ref_sink.
            gtk_widget_destroy(indicatorMenu_);
            g_object_unref(indicatorMenu_);
            indicatorMenu_ = nullptr;
        }
        RemoveIconFile();
        if (pixbuf_ != nullptr) {
            g_object_unref(pixbuf_);
            pixbuf_ = nullptr;
        }
        shown_ = false;
        host_ = TrayHost::None;
    }

    bool IsShown() const override { return shown_; }

    // Without an indicator, only the items are stored; the status icon builds a fresh menu from
    // them at each popup.
    void SetMenu(std::vector<TrayMenuItem> items) override {
        items_ = std::move(items);
        if (indicator_ != nullptr) {
            UpdateIndicatorMenu();
        }
    }

    TrayHost Host() const override { return host_; }

private:
    // ---- StatusNotifierItem.

    bool StartIndicator() {
        // Returns false, so that the status icon is tried instead, when StatusNotifier use is
        // turned off, when there is no bus or no watcher, when the library is missing, or when the
        // icon file cannot be written.
        if (!options_.allowStatusNotifier) {
            return false;
        }
        // The bus is looked up once and then kept, even across Remove.
        if (bus_ == nullptr) {
            bus_ = SessionBus();
        }
        if (bus_ == nullptr || !HasStatusNotifierWatcher(bus_)) {
            return false;
        }
        const AppIndicatorApi* api = AppIndicatorApi::Get();
        if (api == nullptr) {
            return false;
        }
        const std::string icon = WriteIconFile();
        if (icon.empty()) {
            return false;
        }
        // The indicator is given the icon file's full path as its icon name.
        indicator_ = api->create(options_.id.c_str(), icon.c_str(), kCategoryApplicationStatus);
        if (indicator_ == nullptr) {
            RemoveIconFile();
            return false;
        }
        // The indicator starts as connected because a watcher was just found; connection-changed
        // corrects this later.
        indicatorConnected_ = true;
        Connect(indicator_, "connection-changed", &OnConnectionChanged, this);
        api->setIconFull(indicator_, icon.c_str(), tooltip_.c_str());
        api->setTitle(indicator_, tooltip_.c_str());
        UpdateIndicatorMenu();
        api->setStatus(indicator_, kStatusActive);
        return true;
    }

    // Clearing iconFile_ first lets WriteIconFile record the new name. On failure the old name is
    // restored and the indicator keeps the old picture. The old file is unlinked only after the
    // indicator points at the new one.
    void UpdateIndicatorIcon() {
        const std::string old = iconFile_;
        iconFile_.clear();
        const std::string icon = WriteIconFile();
        if (icon.empty()) {
            iconFile_ = old;
            return;
        }
        const AppIndicatorApi* api = AppIndicatorApi::Get();
        api->setIconFull(indicator_, icon.c_str(), tooltip_.c_str());
        api->setTitle(indicator_, tooltip_.c_str());
        if (!old.empty()) {
            ::unlink(old.c_str());
        }
    }

    // The middle-button target is the first item that is not a separator, or null when there are
    // no such items. The previous menu is destroyed only after the new one is set on the
    // indicator.
    void UpdateIndicatorMenu() {
        GtkWidget* menu = BuildMenu();
        const AppIndicatorApi* api = AppIndicatorApi::Get();
        api->setMenu(indicator_, As<GtkMenu>(menu));
        GtkWidget* first = nullptr;
        GList* children = gtk_container_get_children(As<GtkContainer>(menu));
        for (GList* child = children; child != nullptr && first == nullptr; child = child->next) {
            if (!GTK_IS_SEPARATOR_MENU_ITEM(child->data)) {
                first = static_cast<GtkWidget*>(child->data);
            }
        }
        g_list_free(children);
        api->setSecondaryActivateTarget(indicator_, first);
        if (indicatorMenu_ != nullptr) {
            gtk_widget_destroy(indicatorMenu_);
            g_object_unref(indicatorMenu_);
        }
        indicatorMenu_ = menu;
    }

    // The picture as a PNG file a host can read; the file's path, or empty.
    std::string WriteIconFile() {
        // The folder is created with mode 0700, so only the user can list or read the icon files.
        const std::string folder = std::string(g_get_user_runtime_dir()) + "/zelkor9";
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
            return {};
        }
        // A new name for each picture: hosts cache icons by name.
        const std::string path = folder + "/tray-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(++iconSerial_) + ".png";
        GError* error = nullptr;
        const gboolean saved =
            gdk_pixbuf_savev(pixbuf_, path.c_str(), "png", nullptr, nullptr, &error);
        g_clear_error(&error);
        if (!saved) {
            ::unlink(path.c_str());
            return {};
        }
        // Only the newest file is tracked; UpdateIndicatorIcon removes the previous one.
        iconFile_ = path;
        return path;
    }

    void RemoveIconFile() {
        if (!iconFile_.empty()) {
            ::unlink(iconFile_.c_str());
            iconFile_.clear();
        }
    }

    // Runs when the indicator gains or loses its watcher. On loss, the indicator goes passive and
    // the status icon takes over; on return, the status icon is dropped. StartStatusIcon does
    // nothing if the icon already exists or no picture is held.
    static void OnConnectionChanged(GObject*, gboolean connected, gpointer data) {
        auto* self = static_cast<GtkTray*>(data);
        self->indicatorConnected_ = connected != FALSE;
        const AppIndicatorApi* api = AppIndicatorApi::Get();
        if (self->indicatorConnected_) {
            self->DropStatusIcon();
            api->setStatus(self->indicator_, kStatusActive);
        } else {
            // The library's own stand-in stays hidden while passive; ours keeps the buttons.
            api->setStatus(self->indicator_, kStatusPassive);
            self->StartStatusIcon();
        }
        self->UpdateHost();
    }

    // ---- XEmbed.

    void StartStatusIcon() {
        if (status_ != nullptr || pixbuf_ == nullptr) {
            return;
        }
        status_ = gtk_status_icon_new_from_pixbuf(pixbuf_);
        gtk_status_icon_set_name(status_, options_.id.c_str());
        gtk_status_icon_set_title(status_, tooltip_.c_str());
        gtk_status_icon_set_tooltip_text(status_, tooltip_.c_str());
        Connect(status_, "button-press-event", &OnButtonPress, this);
        Connect(status_, "button-release-event", &OnButtonRelease, this);
        Connect(status_, "activate", &OnKeyActivate, this);
        Connect(status_, "popup-menu", &OnKeyMenu, this);
        // Changes in embedding can move Host() between XEmbed and None.
        Connect(status_, "notify::embedded", &OnEmbedded, this);
        gtk_status_icon_set_visible(status_, TRUE);
    }

    void DropStatusIcon() {
        if (status_ == nullptr) {
            return;
        }
        DropPopupMenu();
        // Handlers are disconnected before the unref, so no callback reaches this object
        // afterwards.
        g_signal_handlers_disconnect_by_data(status_, this);
        gtk_status_icon_set_visible(status_, FALSE);
        g_object_unref(status_);
        status_ = nullptr;
    }

    // Presses are swallowed so that GTK's own press actions never run: releases count.
    static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer) {
        // Returning TRUE stops further handling only for buttons 1 and 3; other buttons pass
        // through.
        return event->button == 1 || event->button == 3 ? TRUE : FALSE;
    }

    static gboolean OnButtonRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkTray*>(data);
        if (event->button == 1) {
            self->handler_.OnActivate(); // may destroy the tray: nothing of it after this
            return TRUE;
        }
        if (event->button == 3) {
            self->PopupMenu(As<GdkEvent>(event));
            return TRUE;
        }
        return FALSE;
    }

    static void OnKeyActivate(GtkStatusIcon*, gpointer data) {
        static_cast<GtkTray*>(data)->handler_.OnActivate();
    }

    // The menu key brings no event, so the menu opens at the pointer without one.
    static void OnKeyMenu(GtkStatusIcon*, guint, guint, gpointer data) {
        static_cast<GtkTray*>(data)->PopupMenu(nullptr);
    }

    static void OnEmbedded(GObject*, GParamSpec*, gpointer data) {
        static_cast<GtkTray*>(data)->UpdateHost();
    }

    // Any earlier popup is destroyed first, and with no items nothing opens. The new menu stays in
    // popupMenu_ until the next popup, DropStatusIcon or Remove.
    void PopupMenu(const GdkEvent* trigger) {
        DropPopupMenu();
        if (items_.empty()) {
            return;
        }
        popupMenu_ = BuildMenu();
        // The menu is placed on the icon's screen.
        gtk_menu_set_screen(As<GtkMenu>(popupMenu_), gtk_status_icon_get_screen(status_));
        gtk_menu_popup_at_pointer(As<GtkMenu>(popupMenu_), trigger);
    }

    void DropPopupMenu() {
        if (popupMenu_ != nullptr) {
            gtk_widget_destroy(popupMenu_);
            g_object_unref(popupMenu_);
            popupMenu_ = nullptr;
        }
    }

    // ---- Both.

    // A new menu of the current items, owned by the caller (one reference).
    GtkWidget* BuildMenu() {
        // Separators carry no command and no handler.
        GtkWidget* menu = gtk_menu_new();
        for (const TrayMenuItem& item : items_) {
            GtkWidget* entry = nullptr;
            if (item.separator) {
                entry = gtk_separator_menu_item_new();
            } else {
                entry = gtk_menu_item_new_with_label(ValidUtf8(item.text).c_str());
                // The command is widened to a pointer-sized integer and stored as item data;
                // OnItemActivate narrows it back to int.
                g_object_set_data(As<GObject>(entry), kCommandKey,
                                  reinterpret_cast<gpointer>(static_cast<intptr_t>(item.command)));
                Connect(entry, "activate", &OnItemActivate, this);
            }
            gtk_menu_shell_append(As<GtkMenuShell>(menu), entry);
        }
        gtk_widget_show_all(menu);
        // ref_sink turns the floating reference into the one the caller owns, so destroy followed
        // by unref ends the menu.
        g_object_ref_sink(menu);
        return menu;
    }

    static void OnItemActivate(GtkMenuItem* item, gpointer data) {
        const auto command = static_cast<int>(
            reinterpret_cast<intptr_t>(g_object_get_data(As<GObject>(item), kCommandKey)));
        static_cast<GtkTray*>(data)->handler_.OnCommand(command);
    }

    // A connected indicator wins over the status icon. The status icon counts when it is embedded
    // or when a tray manager owns the selection, so Host() is known right after Show, before
    // embedding has happened.
    TrayHost ComputeHost() const {
        if (!shown_) {
            return TrayHost::None;
        }
        if (indicator_ != nullptr && indicatorConnected_) {
            return TrayHost::StatusNotifier;
        }
        if (status_ != nullptr && (gtk_status_icon_is_embedded(status_) || XEmbedTrayPresent())) {
            return TrayHost::XEmbed;
        }
        return TrayHost::None;
    }

    // The handler hears only of actual changes, so repeated signals with the same outcome stay
    // silent.
    void UpdateHost() {
        const TrayHost host = ComputeHost();
        if (host != host_) {
            host_ = host;
            handler_.OnHostChanged(host);
        }
    }

    // The handler is held by reference, so it must outlive the tray.
    TrayHandler& handler_;
    GtkTrayOptions options_;
    bool shown_ = false;
    TrayHost host_ = TrayHost::None;
    std::string tooltip_;
    std::vector<TrayMenuItem> items_;
    // Holds one owned reference; Show replaces it and Remove drops it.
    GdkPixbuf* pixbuf_ = nullptr;
    GtkStatusIcon* status_ = nullptr;
    GtkWidget* popupMenu_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    GObject* indicator_ = nullptr;
    // Whether the watcher currently knows the indicator, as set by connection-changed.
    bool indicatorConnected_ = false;
    GtkWidget* indicatorMenu_ = nullptr;
    std::string iconFile_;
    // The counter only ever increases, so each picture's file name is new within the process.
    unsigned iconSerial_ = 0;
};

G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace

std::unique_ptr<TrayIcon> CreateGtkTrayIcon(TrayHandler& handler, GtkTrayOptions options) {
    return std::make_unique<GtkTray>(handler, std::move(options));
}

} // namespace zelkor9
