// The notification-area icon: the recording backend, and the GTK backend on a private X
// server with `trayer` as the system tray, clicked through the X test extension. The GTK
// cases are skipped where Xvfb, trayer or the extension is missing.
#include "platform/tray/GtkTrayIcon.h"
#include "platform/tray/TestTrayIcon.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib names a macro None, the name of a TrayHost (and of names in GoogleTest).
#include <gdk/gdkx.h>
#undef None

// Tests the tray icon interface against three hosts: the recording test double, the GTK backend
// embedded in a trayer panel on a private X server and clicked through synthetic pointer events,
// and the GTK backend registering with a StatusNotifierWatcher that the test plays on a private
// D-Bus daemon. Recorder stands in for the program, counting activations, commands and host
// changes, and its onCommand hook lets a test act from inside a callback. The GTK cases share one
// X server and one GTK initialisation from XServer::Start, and advance by pumping the default main
// context with PumpUntil until a widget or bus condition holds or time runs out. Helper processes
// get this process's environ, discard their output, and are killed and reaped when their owner
// ends.
extern char** environ;

namespace zelkor9 {
namespace {

// The command ids appear verbatim in the recorded menu log, as in "2075:Show the window" below.
constexpr int kShowCommand = 2075;
constexpr int kExitCommand = 2076;

// Two commands around a separator, the same list each call so it can be compared with what a
// backend hands back.
std::vector<TrayMenuItem> ProgramMenu() {
    return {{"Show the window", kShowCommand}, TrayMenuItem::Separator(), {"Exit", kExitCommand}};
}

TrayImage BlueSquare() {
    // 256 pixels fill the 16 by 16 picture exactly, so every backend should accept it.
    return {.width = 16, .height = 16, .pixels = std::vector<uint32_t>(256, 0xFF35A0DE)};
}

// Handler that only records: each callback appends to or counts in a public field the tests
// inspect, and onCommand, when set, runs after the command is recorded.
struct Recorder : TrayHandler {
    int activations = 0;
    std::vector<int> commands;
    std::vector<TrayHost> hosts;
    // Lets a test react inside OnCommand, as the GTK test does by destroying the icon from within
    // its own menu.
    std::function<void(int)> onCommand;
    void OnActivate() override { ++activations; }
    void OnCommand(int command) override {
        commands.push_back(command);
        if (onCommand) {
            onCommand(command);
        }
    }
    void OnHostChanged(TrayHost host) override { hosts.push_back(host); }
};

TEST(TestTrayIcon, RecordsCallsAndRunsInjectedClicks) {
    Recorder handler;
    TestTrayIcon tray(handler);
    // Nothing has been shown, so there is nothing to click.
    EXPECT_FALSE(tray.ClickLeft()) << "no icon yet";
    tray.SetMenu(ProgramMenu());
    EXPECT_TRUE(tray.Show({.file = "/app/skins/icon.png"}, "ZELKOR9 Mouse"));
    // A 2 by 2 picture needs 4 pixels and gets 3; the refusal shows in the log as "show failed".
    EXPECT_FALSE(tray.Show({.width = 2, .height = 2, .pixels = {1, 2, 3}}, "bad"));
    // The recording backend built without a host argument reports XEmbed once shown.
    EXPECT_EQ(tray.Host(), TrayHost::XEmbed);

    EXPECT_TRUE(tray.ClickLeft());
    EXPECT_EQ(handler.activations, 1);
    // A right click opens the menu instead of activating, so activations stays at 1 below.
    EXPECT_TRUE(tray.ClickRight());
    ASSERT_TRUE(tray.OpenMenu());
    EXPECT_EQ(*tray.OpenMenu(), ProgramMenu());
    // The separator is passed as command 0; only entries with a command can be chosen.
    EXPECT_FALSE(tray.Choose(0)) << "separators carry no command";
    EXPECT_FALSE(tray.Choose(1234));
    EXPECT_TRUE(tray.Choose(kExitCommand));
    // Choosing a command closes the menu, so there is none open and a second choice fails.
    EXPECT_FALSE(tray.OpenMenu());
    EXPECT_FALSE(tray.Choose(kShowCommand)) << "the menu closed with the choice";
    EXPECT_EQ(handler.commands, std::vector<int>{kExitCommand});
    EXPECT_EQ(handler.activations, 1);

    tray.Remove();
    EXPECT_FALSE(tray.ClickRight());
    EXPECT_EQ(tray.Host(), TrayHost::None);
    // The log holds only menu, show and remove calls; clicks and menu choices are not recorded in
    // it.
    EXPECT_EQ(tray.Calls(), (std::vector<std::string>{"menu 2075:Show the window | - | 2076:Exit",
                                                      "show ZELKOR9 Mouse /app/skins/icon.png",
                                                      "show failed", "remove"}));
}

TEST(TestTrayIcon, WithoutHostNothingCanBeClickedAndChangesAreReported) {
    Recorder handler;
    // Built with no host, so the icon is shown yet unreachable until SetHost gives it one.
    TestTrayIcon tray(handler, TrayHost::None);
    tray.SetMenu(ProgramMenu());
    ASSERT_TRUE(tray.Show(BlueSquare(), "ZELKOR9 Mouse"));
    EXPECT_EQ(tray.Host(), TrayHost::None);
    EXPECT_FALSE(tray.ClickLeft());
    EXPECT_FALSE(tray.ClickRight());
    // A host change is reported to the handler, which the hosts check below relies on.
    tray.SetHost(TrayHost::StatusNotifier);
    EXPECT_TRUE(tray.ClickRight());
    // Closes the menu without a choice, so no command reaches the handler.
    tray.Dismiss();
    EXPECT_FALSE(tray.Choose(kShowCommand));
    EXPECT_EQ(handler.hosts, std::vector<TrayHost>{TrayHost::StatusNotifier});
    EXPECT_EQ(handler.activations, 0);
    EXPECT_TRUE(handler.commands.empty());
}

// ---- The GTK backend.

using test::FindProgram;

// Starts args[0] as given, with no PATH search, so callers pass a full path such as FindProgram
// returns. The argv pointers borrow from args and stay valid only while args does; stdout and
// stderr go to /dev/null so helpers cannot clutter the test output. Returns the child's pid, or -1
// when posix_spawn reports an error.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// One X server for the test program, ending with it.
class XServer {
public:
    // The lambda runs once per process through the function-local static, so a failure is cached
    // too and every later GTK case skips. The backend is restricted to X11 before gtk_init_check,
    // which returns FALSE when no display can be opened.
    static bool Start() {
        static const bool ready = [] {
            if (!test::StartPrivateXServer(1280, 800)) {
                return false;
            }
            ::setenv("NO_AT_BRIDGE", "1", 1);
            gdk_set_allowed_backends("x11");
            return gtk_init_check(nullptr, nullptr) != FALSE;
        }();
        return ready;
    }
};

// Pointer input through the X test extension, loaded at run time.
class XInput {
public:
    // libXtst is loaded at run time, so the tests need no link dependency on it; when it is absent
    // Ready stays false and the test skips. The display comes from GDK, so GTK must be initialised
    // first, which SetUp does.
    XInput() {
        void* xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (xtst == nullptr) {
            return;
        }
        motion_ = reinterpret_cast<Motion>(::dlsym(xtst, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<Button>(::dlsym(xtst, "XTestFakeButtonEvent"));
        display_ = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    }
    // All three must be found; a library missing either symbol leaves the input unusable.
    bool Ready() const { return motion_ != nullptr && button_ != nullptr && display_ != nullptr; }
    void MoveTo(int x, int y) {
        // Screen -1 with no delay moves the pointer on the current screen at once; the flush sends
        // the request before the test starts pumping.
        motion_(display_, -1, x, y, 0);
        gdk_display_flush(gdk_display_get_default());
    }
    void Press(unsigned button, bool down) {
        // Button 1 is the left and 3 the right; down is 1 for press and 0 for release.
        button_(display_, button, down ? 1 : 0, 0);
        gdk_display_flush(gdk_display_get_default());
    }

private:
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned, int, unsigned long);
    Motion motion_ = nullptr;
    Button button_ = nullptr;
    void* display_ = nullptr;
};

// Runs GTK's loop until `done` or `ms` pass; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int ms = 10'000) {
    // Example: the default 10'000 ms gives the condition ten seconds of pumping before false is
    // returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is checked before the deadline, so one met after the deadline has passed still
    // counts as success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Drains every pending event without blocking, then the poll with no descriptors sleeps 5
        // ms so the wait does not spin.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        ::poll(nullptr, 0, 5);
    }
    return true;
}

void Pump(int ms) {
    // A condition that never holds makes this run the loop for exactly ms, letting layout and the
    // X server settle.
    PumpUntil([] { return false; }, ms);
}

// The first visible toplevel `match` accepts.
GtkWidget* FindToplevel(const std::function<bool(GtkWidget*)>& match) {
    // The list is freed below, not its widgets, which GTK still owns; only mapped windows are
    // considered, and the search stops at the first match.
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        auto* widget = static_cast<GtkWidget*>(item->data);
        if (gtk_widget_get_mapped(widget) && match(widget)) {
            found = widget;
        }
    }
    g_list_free(windows);
    return found;
}

// Screen rectangle of `widget`: x, y, width, height.
std::array<int, 4> ScreenRect(GtkWidget* widget) {
    // Translates the widget's origin into its toplevel, then adds where that toplevel's window
    // sits on screen. Example: a widget at (4, 2) in a toplevel whose origin is (100, 0) starts at
    // screen (104, 2).
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    return {originX + x, originY + y, gtk_widget_get_allocated_width(widget),
            gtk_widget_get_allocated_height(widget)};
}

GtkWidget* TrayPlug() {
    // Matches by runtime type name; the width check waits until the icon has been given a real
    // size in the tray, so its rectangle is something the pointer can hit.
    return FindToplevel([](GtkWidget* widget) {
        return std::string(G_OBJECT_TYPE_NAME(widget)) == "GtkTrayIcon" &&
               gtk_widget_get_allocated_width(widget) > 1;
    });
}

GtkWidget* OpenMenuItem(const std::string& label) {
    GtkWidget* found = nullptr;
    // Each popup menu is a toplevel whose child is a GtkMenu; other toplevels are passed over.
    // Within a menu, a later item with the same label replaces an earlier one, and the height
    // check skips items not yet laid out.
    FindToplevel([&](GtkWidget* window) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (child == nullptr || !GTK_IS_MENU(child)) {
            return false;
        }
        GList* items = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* item = items; item != nullptr; item = item->next) {
            auto* widget = static_cast<GtkWidget*>(item->data);
            if (GTK_IS_MENU_ITEM(widget) && !GTK_IS_SEPARATOR_MENU_ITEM(widget) &&
                label == gtk_menu_item_get_label(GTK_MENU_ITEM(widget)) &&
                gtk_widget_get_allocated_height(widget) > 1) {
                found = widget;
            }
        }
        g_list_free(items);
        return found != nullptr;
    });
    return found;
}

class GtkTrayTest : public ::testing::Test {
protected:
    // Runs before every GTK case; without a display the case is skipped, not failed.
    void SetUp() override {
        if (!XServer::Start()) {
            GTEST_SKIP() << "no private X server (Xvfb) could be started";
        }
    }
    void TearDown() override {
        // Stops a trayer the test left running; StopTrayer sets trayer_ to -1, so it is not killed
        // twice.
        if (trayer_ > 0) {
            ::kill(trayer_, SIGTERM);
            ::waitpid(trayer_, nullptr, 0);
        }
    }
    bool StartTrayer() {
        const std::string trayer = FindProgram("trayer");
        if (trayer.empty()) {
            return false;
        }
        // A small 120 by 32 pixel tray on the top left edge, sized for one icon.
        trayer_ = Spawn({trayer, "--edge", "top", "--align", "left", "--widthtype", "pixel",
                         "--width", "120", "--heighttype", "pixel", "--height", "32"});
        // False when trayer is not installed or could not be spawned; callers then skip.
        return trayer_ > 0;
    }
    void StopTrayer() {
        ::kill(trayer_, SIGTERM);
        ::waitpid(trayer_, nullptr, 0);
        // Marks that no trayer runs, so TearDown leaves it alone.
        trayer_ = -1;
    }

    // Pid of the running trayer, or -1 when none was started or it has been stopped.
    pid_t trayer_ = -1;
};

TEST_F(GtkTrayTest, RefusesPicturesItCannotLoad) {
    Recorder handler;
    auto tray = CreateGtkTrayIcon(handler, {.allowStatusNotifier = false});
    test::TempDir dir;
    // A missing file, an empty non-picture, 15 pixels for a 4 by 4 picture, pixels for a 0 by 0
    // picture, and a 4096 pixel wide strip; each must be refused.
    const std::vector<TrayImage> bad{
        {.file = dir / "missing.png"},
        {.file = "/dev/null"},
        {.width = 4, .height = 4, .pixels = std::vector<uint32_t>(15, 0)},
        {.width = 0, .height = 0, .pixels = {1}},
        {.width = 4096, .height = 1, .pixels = std::vector<uint32_t>(4096, 0)},
    };
    for (const TrayImage& image : bad) {
        EXPECT_FALSE(tray->Show(image, "x")) << image.file << " " << image.width;
    }
    // After only refusals no icon is on display.
    EXPECT_FALSE(tray->IsShown());
}

TEST_F(GtkTrayTest, FollowsTheTrayAndActsOnButtonReleases) {
    XInput input;
    if (!input.Ready()) {
        GTEST_SKIP() << "the X test extension is not available";
    }
    Recorder handler;
    auto tray = CreateGtkTrayIcon(handler, {.allowStatusNotifier = false});
    tray->SetMenu(ProgramMenu());
    ASSERT_TRUE(tray->Show(BlueSquare(), "ZELKOR9 Mouse"));
    EXPECT_TRUE(tray->IsShown());
    // The icon is shown before any tray exists, so the report of trayer's arrival below shows the
    // icon following the tray.
    EXPECT_EQ(tray->Host(), TrayHost::None) << "no tray on this display yet";

    if (!StartTrayer()) {
        GTEST_SKIP() << "trayer is not installed";
    }
    ASSERT_TRUE(PumpUntil([&] { return !handler.hosts.empty(); }));
    EXPECT_EQ(handler.hosts, std::vector<TrayHost>{TrayHost::XEmbed});
    EXPECT_EQ(tray->Host(), TrayHost::XEmbed);
    GtkWidget* plug = nullptr;
    // The plug appears only once trayer embeds the icon; the assignment keeps it for ScreenRect.
    ASSERT_TRUE(PumpUntil([&] { return (plug = TrayPlug()) != nullptr; }));
    Pump(200);
    const auto icon = ScreenRect(plug);
    // Aims at the icon's middle; for a 24 by 24 icon at (10, 4) that is (22, 16).
    input.MoveTo(icon[0] + icon[2] / 2, icon[1] + icon[3] / 2);

    // The left button acts when it is released, not when pressed.
    input.Press(1, true);
    Pump(300);
    // Holding the left button for 300 ms must not activate; only the release does.
    EXPECT_EQ(handler.activations, 0);
    input.Press(1, false);
    ASSERT_TRUE(PumpUntil([&] { return handler.activations == 1; }));

    // The right button's release opens the menu at the pointer.
    input.Press(3, true);
    Pump(200);
    // While the right button is held no menu is open yet.
    EXPECT_EQ(OpenMenuItem("Exit"), nullptr);
    input.Press(3, false);
    GtkWidget* exit = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (exit = OpenMenuItem("Exit")) != nullptr; }));
    EXPECT_NE(OpenMenuItem("Show the window"), nullptr);
    Pump(200);
    const auto item = ScreenRect(exit);
    // The menu should open within 300 pixels of the click point, allowing for GTK placing it
    // beside the pointer.
    EXPECT_NEAR(item[0], icon[0] + icon[2] / 2, 300) << "opened near the pointer";
    input.MoveTo(item[0] + item[2] / 2, item[1] + item[3] / 2);
    Pump(100);
    // The exit entry ends the program, icon included, from inside its own menu.
    handler.onCommand = [&](int) { tray.reset(); };
    input.Press(1, true);
    input.Press(1, false);
    ASSERT_TRUE(PumpUntil([&] { return !handler.commands.empty(); }));
    EXPECT_EQ(handler.commands, std::vector<int>{kExitCommand});
    EXPECT_EQ(handler.activations, 1);
    Pump(200);
    // The hook has run, so the pointer was reset, and the pumping after it must not touch the
    // destroyed icon.
    EXPECT_EQ(tray, nullptr);
    EXPECT_EQ(TrayPlug(), nullptr) << "the icon left the tray";
}

TEST_F(GtkTrayTest, ReportsWhenTheTrayGoes) {
    if (!StartTrayer()) {
        GTEST_SKIP() << "trayer is not installed";
    }
    Recorder handler;
    auto tray = CreateGtkTrayIcon(handler, {.allowStatusNotifier = false});
    // Wait for trayer to own the tray before the icon looks for it.
    ASSERT_TRUE(PumpUntil([&] {
        // A fresh icon each round: once trayer owns the tray, a newly shown icon reports XEmbed.
        // The probe ends with the lambda, and its host reports go to the same handler, hence the
        // clear below.
        auto probe = CreateGtkTrayIcon(handler, {.allowStatusNotifier = false});
        return probe->Show(BlueSquare(), "probe") && probe->Host() == TrayHost::XEmbed;
    }));
    handler.hosts.clear();
    ASSERT_TRUE(tray->Show(BlueSquare(), "ZELKOR9 Mouse"));
    EXPECT_EQ(tray->Host(), TrayHost::XEmbed);
    ASSERT_TRUE(PumpUntil([] { return TrayPlug() != nullptr; }));
    // Ending trayer takes the tray away from under a shown icon.
    StopTrayer();
    ASSERT_TRUE(PumpUntil([&] { return !handler.hosts.empty(); }));
    EXPECT_EQ(handler.hosts.back(), TrayHost::None);
    EXPECT_EQ(tray->Host(), TrayHost::None);
    // Losing the tray does not hide the icon; it stays shown with no host.
    EXPECT_TRUE(tray->IsShown());
}

// ---- A session bus of its own with a StatusNotifierWatcher played by the test.

constexpr const char* kWatcherInterface = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the prior value, if any, so the destructor can restore it or unset a variable that did
    // not exist. name is kept as a pointer, so it must outlive this object, as string literals do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name); old != nullptr) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Copies are refused so that one variable is not restored twice.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SessionBus {
public:
    // Runs a private session daemon listening on a socket named bus inside dir, then waits up to
    // five seconds, checking every 10 ms, for that socket file to appear. Without dbus-daemon it
    // stays not ready.
    explicit SessionBus(const std::filesystem::path& dir) {
        const std::string daemon = FindProgram("dbus-daemon");
        if (daemon.empty()) {
            return;
        }
        address_ = "unix:path=" + (dir / "bus").string();
        pid_ = Spawn({daemon, "--session", "--nofork", "--address=" + address_});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pid_ > 0 && !std::filesystem::exists(dir / "bus") &&
               std::chrono::steady_clock::now() < deadline) {
            ::poll(nullptr, 0, 10);
        }
    }
    // Ends and reaps the daemon, which also ends every connection made to it.
    ~SessionBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Reports only that the daemon was spawned.
    bool Ready() const { return pid_ > 0; }
    const std::string& Address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// Takes the watcher's name on the bus and records the items that register.
class FakeWatcher {
public:
    // Connects as an authenticated message bus client so the connection gets a name of its own,
    // exports the watcher interface from kWatcherInterface at /StatusNotifierWatcher, then asks
    // the bus for the watcher's well-known name. The vtable is static because registration keeps
    // pointing at it; this is passed as user data to both callbacks.
    explicit FakeWatcher(const std::string& address) {
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_clear_error(&error);
        if (connection_ == nullptr) {
            return;
        }
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherInterface, nullptr);
        static const GDBusInterfaceVTable vtable{&OnCall, &OnGetProperty, nullptr, {}};
        object_ =
            g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        // The reply is dropped: Ready does not depend on the name being granted.
        if (reply != nullptr) {
            g_variant_unref(reply);
        }
    }
    ~FakeWatcher() {
        if (connection_ != nullptr) {
            // Unregisters before closing so no callback reaches this object after it is gone.
            g_dbus_connection_unregister_object(connection_, object_);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    // Leaves the bus, as a panel that quits.
    void Quit() {
        // Giving the name up is what an item watching for the watcher sees when a panel exits.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ReleaseName", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (reply != nullptr) {
            g_variant_unref(reply);
        }
    }

    // Calls the item and runs the loop until it answers: the item lives in this process, so a
    // blocking call would keep it from ever answering.
    GVariant* CallItem(const std::string& path, const char* interface, const char* method,
                       GVariant* parameters) const {
        struct Result {
            bool done = false;
            GVariant* reply = nullptr;
        } result;
        // The reply arrives through the callback; result lives on this stack frame, which the loop
        // below does not leave until the callback has written it. The 2000 ms timeout makes the
        // callback run with a null reply when the item never answers.
        g_dbus_connection_call(
            connection_, itemService.c_str(), path.c_str(), interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
            [](GObject* source, GAsyncResult* async, gpointer data) {
                auto* r = static_cast<Result*>(data);
                r->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), async, nullptr);
                r->done = true;
            },
            &result);
        while (!result.done) {
            // Blocks for the next event each round, which lets this process's item handle the call
            // and the reply be delivered.
            g_main_context_iteration(nullptr, TRUE);
        }
        // Null on any error or timeout; otherwise the caller owns the reply.
        return result.reply;
    }

    // Property `name` of the registered item, or nothing.
    GVariant* ItemProperty(const char* name) const {
        // Properties.Get answers with a variant boxed in a tuple; it is unboxed below, and the
        // caller owns the result.
        GVariant* reply = CallItem(itemPath, "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (reply == nullptr) {
            return nullptr;
        }
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        g_variant_unref(reply);
        return boxed;
    }
    std::string ItemString(const char* name) const {
        GVariant* value = ItemProperty(name);
        if (value == nullptr) {
            // An empty string stands for a property that could not be read, which the polling in
            // the test waits through.
            return {};
        }
        std::string text = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        return text;
    }
    // The item's menu: (id, label or "-" for a separator) of each entry.
    std::vector<std::pair<int, std::string>> Menu(const std::string& menuPath) const {
        // GetLayout from the root id 0 with depth -1 and no property filter. The reply's second
        // child is the root layout, whose third child holds the entries, each a boxed (id,
        // properties, children); only the top level is read.
        GVariant* reply = CallItem(menuPath, "com.canonical.dbusmenu", "GetLayout",
                                   g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        std::vector<std::pair<int, std::string>> entries;
        if (reply == nullptr) {
            return entries;
        }
        GVariant* layout = g_variant_get_child_value(reply, 1);
        GVariant* children = g_variant_get_child_value(layout, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            g_variant_get_child(child, 0, "i", &id);
            GVariant* properties = g_variant_get_child_value(child, 1);
            const gchar* text = nullptr;
            std::string label = "-";
            // An entry with no label is reported as "-", the form separators take here.
            if (g_variant_lookup(properties, "label", "&s", &text)) {
                label = text;
            }
            entries.emplace_back(id, label);
            g_variant_unref(properties);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(layout);
        g_variant_unref(reply);
        return entries;
    }
    void Click(const std::string& menuPath, int id) const {
        // Sends a clicked event with an empty int32 payload and timestamp 0 to the entry with that
        // id.
        GVariant* reply =
            CallItem(menuPath, "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
        if (reply != nullptr) {
            g_variant_unref(reply);
        }
    }

    // Ready means connected and exported; it does not show whether the watcher's name was granted.
    bool Ready() const { return connection_ != nullptr && object_ != 0; }
    // Bus name and object path of the item that last registered, filled by OnCall; itemService
    // stays empty until then.
    std::string itemService;
    std::string itemPath;

private:
    static void OnCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
        auto* self = static_cast<FakeWatcher*>(data);
        // The argument may be an object path or a service name: a path is kept, otherwise the path
        // /StatusNotifierItem is assumed. Either way the service is taken from the caller's own
        // bus name.
        if (std::string(method) == "RegisterStatusNotifierItem") {
            const gchar* item = nullptr;
            g_variant_get(parameters, "(&s)", &item);
            self->itemService = sender;
            self->itemPath = item[0] == '/' ? item : "/StatusNotifierItem";
        }
        // Every method, host registration included, is answered with an empty reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError**, gpointer data) {
        auto* self = static_cast<FakeWatcher*>(data);
        const std::string property = name;
        if (property == "IsStatusNotifierHostRegistered") {
            // Always claims a host, so an item sees somewhere to show itself.
            return g_variant_new_boolean(TRUE);
        }
        if (property == "ProtocolVersion") {
            return g_variant_new_int32(0);
        }
        // Any other property read is RegisteredStatusNotifierItems: one entry once an item
        // registered, an empty list before.
        const gchar* items[] = {self->itemService.c_str(), nullptr};
        return g_variant_new_strv(items, self->itemService.empty() ? 0 : 1);
    }

    GDBusConnection* connection_ = nullptr;
    guint object_ = 0;
};

TEST_F(GtkTrayTest, UsesAStatusNotifierHostWhenTheSessionHasOne) {
    // Checks whether the library is already loaded and, if not, tries to load it; skips only when
    // neither works.
    if (::dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_NOLOAD) == nullptr &&
        ::dlopen("libayatana-appindicator3.so.1", RTLD_LAZY) == nullptr) {
        GTEST_SKIP() << "libayatana-appindicator3 is not installed";
    }
    test::TempDir dir;
    SessionBus bus(dir.path());
    if (!bus.Ready()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // Both variables must be set before the icon is created so it finds this bus, and its picture
    // lands in the temporary dir. They are restored after the icon and watcher, declared later,
    // are destroyed.
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    FakeWatcher watcher(bus.Address());
    ASSERT_TRUE(watcher.Ready());

    Recorder handler;
    // Without the option the backend may use a StatusNotifier host, which the watcher makes
    // available.
    auto tray = CreateGtkTrayIcon(handler);
    tray->SetMenu(ProgramMenu());
    ASSERT_TRUE(tray->Show(BlueSquare(), "ZELKOR9 Mouse"));
    EXPECT_EQ(tray->Host(), TrayHost::StatusNotifier);
    // Registration happens after Show, from the main loop, so the test pumps until the watcher
    // records it.
    ASSERT_TRUE(PumpUntil([&] { return !watcher.itemService.empty(); }));

    std::string title;
    // Polled, because the item may answer before its properties hold their values.
    ASSERT_TRUE(PumpUntil([&] { return !(title = watcher.ItemString("Title")).empty(); }));
    EXPECT_EQ(title, "ZELKOR9 Mouse");
    EXPECT_EQ(watcher.ItemString("Status"), "Active");
    const std::filesystem::path icon = watcher.ItemString("IconName");
    // The icon's picture is expected as a file in a zelkor9 folder of the runtime dir set above.
    EXPECT_EQ(icon.parent_path(), dir / "zelkor9");
    EXPECT_TRUE(std::filesystem::exists(icon)) << icon;

    GVariant* menuPath = watcher.ItemProperty("Menu");
    ASSERT_NE(menuPath, nullptr);
    const std::string menu = g_variant_get_string(menuPath, nullptr);
    g_variant_unref(menuPath);
    std::vector<std::pair<int, std::string>> entries;
    // Polled until all three entries, separator included, are exported.
    ASSERT_TRUE(PumpUntil([&] { return (entries = watcher.Menu(menu)).size() == 3; }));
    EXPECT_EQ(entries[0].second, "Show the window");
    EXPECT_EQ(entries[1].second, "-");
    EXPECT_EQ(entries[2].second, "Exit");
    // Clicking the last entry by its exported id must reach the handler as the Exit command.
    watcher.Click(menu, entries[2].first);
    ASSERT_TRUE(PumpUntil([&] { return !handler.commands.empty(); }));
    EXPECT_EQ(handler.commands, std::vector<int>{kExitCommand});

    // The panel quits: the icon falls back to the X11 tray, of which this display has none.
    watcher.Quit();
    ASSERT_TRUE(PumpUntil([&] { return !handler.hosts.empty(); }));
    // Exactly one report: showing on the StatusNotifier host earlier produced no host change, and
    // losing it leaves None, as this display has no X11 tray.
    EXPECT_EQ(handler.hosts, std::vector<TrayHost>{TrayHost::None});
    tray.reset();
    // Destroying the icon removes the picture file it wrote.
    EXPECT_FALSE(std::filesystem::exists(icon)) << "the picture goes with the icon";
}

} // namespace
} // namespace zelkor9
