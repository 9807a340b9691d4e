// zelkor9: the configuration program of the ZELKOR9 mouse. See ProgramUsage for the options.
#include "app/CKorvaneDlg.h"
#include "app/ProgramOptions.h"
#include "model/UserData.h"
#include "platform/hid/CombinedHidBackend.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/instance/UnixSingleInstance.h"
#include "platform/loop/GLibEventLoop.h"
#include "platform/paths/Paths.h"
#include "platform/shell/GtkShell.h"
#include "platform/tray/GtkTrayIcon.h"
#include "platform/window/GtkWindowSystem.h"
#include "text/LanguageSeed.h"
#include "tools/virtual-mouse/MouseConsole.h"
#include "tools/virtual-mouse/VirtualMouse.h"
#include "ui/toolkit/SkinImage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace zelkor9;
namespace fs = std::filesystem;

// The names a running instance is found by.
constexpr const char* kMutexName = "20210610 Mouse 33XX";
constexpr const char* kWindowClass = "Korvane_Orvel";
// Counted from the first frame, on timer id 2 of the quitKey owner, so KillTimers at the end
// removes it too.
constexpr unsigned kScreenshotDelayMs = 400;

// A namespace-scope constant, set during initialisation before main runs, so --timing measures
// from program start.
const auto kStart = std::chrono::steady_clock::now();

// Reads the number after "VmRSS:" in kB; strtol skips the spaces, so "VmRSS:   51234 kB" gives
// 51234. It returns -1 when the file or line is missing.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// A private folder for the emulated mouse's bus, gone when the program ends.
class PrivateBus {
public:
    // mkdtemp replaces the six X's and makes the folder with mode 0700; it falls back to /tmp
    // without a runtime folder. On failure dir_ stays empty, which main checks.
    PrivateBus() {
        const char* runtime = g_get_user_runtime_dir();
        std::string pattern =
            (fs::path(runtime != nullptr ? runtime : "/tmp") / "zelkor9-mouse-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
        }
    }
    // The empty check keeps remove_all from running on an empty path; errors are ignored.
    ~PrivateBus() {
        std::error_code error;
        if (!dir_.empty()) {
            fs::remove_all(dir_, error);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

// Commands for the emulated mouse from a FIFO, one per line; replies on standard output.
class MouseControl {
public:
    MouseControl(vmouse::VirtualMouse& mouse, std::string path)
        : console_(mouse), path_(std::move(path)) {}
    // The watch is removed before the channel is released, so OnReadable cannot run on a destroyed
    // object. The channel closes its descriptor on unref, and the FIFO is unlinked only when this
    // object made it.
    ~MouseControl() {
        if (watch_ != 0) {
            g_source_remove(watch_);
        }
        if (channel_ != nullptr) {
            g_io_channel_unref(channel_);
        }
        if (made_) {
            ::unlink(path_.c_str());
        }
    }
    MouseControl(const MouseControl&) = delete;
    MouseControl& operator=(const MouseControl&) = delete;

    bool Open() {
        // mkfifo fails if the path exists; an existing FIFO is then accepted, checked with lstat
        // so that a symlink is refused, and made_ stays false so it is not unlinked later.
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        struct stat info {};
        if (!made_ && (::lstat(path_.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode))) {
            return false;
        }
        // Open for writing too, so that writers coming and going never read as the end.
        const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        channel_ = g_io_channel_unix_new(fd);
        g_io_channel_set_close_on_unref(channel_, TRUE);
        // A null encoding makes the channel binary, so bytes are read as they are, without UTF-8
        // checks.
        g_io_channel_set_encoding(channel_, nullptr, nullptr);
        watch_ = g_io_add_watch(channel_, G_IO_IN, &MouseControl::OnReadable, this);
        return true;
    }

private:
    static gboolean OnReadable(GIOChannel* channel, GIOCondition, gpointer data) {
        auto* self = static_cast<MouseControl*>(data);
        char buffer[512];
        gsize got = 0;
        // Drains everything available; reading stops at AGAIN, at an error or when nothing was
        // read.
        while (g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, nullptr) ==
                   G_IO_STATUS_NORMAL &&
               got > 0) {
            self->pending_.append(buffer, got);
        }
        size_t end = 0;
        // Only complete lines run; with "dpi up\nprint" buffered, "dpi up" executes and "print"
        // waits in pending_ for its newline.
        while ((end = self->pending_.find('\n')) != std::string::npos) {
            const std::string line = self->pending_.substr(0, end);
            self->pending_.erase(0, end + 1);
            const vmouse::ConsoleReply reply = self->console_.Execute(line);
            std::printf("%s%s\n", reply.ok ? "" : "error: ", reply.text.c_str());
            std::fflush(stdout);
        }
        return TRUE;
    }

    vmouse::MouseConsole console_;
    std::string path_;
    std::string pending_;
    GIOChannel* channel_ = nullptr;
    guint watch_ = 0;
    bool made_ = false;
};

bool SaveScreenshot(const fs::path& file) {
    GdkWindow* root = gdk_get_default_root_window();
    if (root == nullptr) {
        return false;
    }
    // The whole root window at its full size is grabbed; the pixbuf is released whether or not the
    // save works.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    if (shot == nullptr) {
        return false;
    }
    const gboolean saved = gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved != FALSE;
}

// The pictures of the main window, the large background first: every picture of the skins
// folder but the frames of the other windows.
std::vector<std::string> MainWindowPictures(const fs::path& appDir) {
    // The background and the two mouse pictures come first in this order; the find below keeps
    // them from being listed twice.
    std::vector<std::string> names{"skins/Frame_main.bmp", "skins/mouse/mouse_nr.png",
                                   "skins/mouse/mouse_nr2.png"};
    std::error_code error;
    const fs::path skins = appDir / "skins";
    // An iteration error, such as a missing skins folder, ends the walk quietly, leaving only the
    // fixed names. Other PNGs follow in directory order.
    for (auto it = fs::recursive_directory_iterator(skins, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = "skins/" + path.lexically_relative(skins).generic_string();
        if (!it->is_regular_file() || path.extension() != ".png" ||
            std::find(names.begin(), names.end(), name) != names.end()) {
            continue;
        }
        names.push_back(name);
    }
    // A .bmp, so the PNG filter above never adds it; it is placed last.
    names.push_back("skins/Frame_Lighting_Setting.bmp");
    return names;
}

gboolean OnSignal(gpointer data) {
    static_cast<CKorvaneDlg*>(data)->Exit();
    // Keeps the handler installed, so a repeated signal calls Exit again; main removes both
    // watches after Run.
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ProgramOptions options;
    // A bad argument prints the error and usage to standard error and ends with status 2.
    if (const std::string error = ParseProgramOptions(args, options); !error.empty()) {
        std::fprintf(stderr, "zelkor9: %s\n%s", error.c_str(), ProgramUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(ProgramUsage(), stdout);
        return 0;
    }

    GLibEventLoop loop;
    CKorvaneDlg* window = nullptr;
    UnixSingleInstance instance(loop);
    const InstanceRole role =
        instance.Acquire(kMutexName, kWindowClass, CKorvaneDlg::kShowMessage, [&](uint32_t m) {
            if (window != nullptr && m == CKorvaneDlg::kShowMessage) {
                window->SendMessage({CKorvaneDlg::kShowMessage, 0, 0});
            }
        });
    // A second start always ends with status 0; only the message tells whether the running
    // instance answered.
    if (!ShouldRun(role)) {
        std::fputs(role == InstanceRole::Notified
                       ? "zelkor9: already running; its window was asked to show itself\n"
                       : "zelkor9: already running, but it did not answer\n",
                   stderr);
        return 0;
    }

    // The font configuration and the skin pictures are read beside the display's start-up:
    // they are the slowest parts of the first frame.
    const fs::path appDir = options.appDir ? AsFolder(*options.appDir) : DefaultAppDir();
    const fs::path dataDir = options.dataDir ? AsFolder(*options.dataDir) : DefaultDataDir();
    SkinImage::SetRoot(appDir);
    SkinImage::Preload(MainWindowPictures(appDir));
    // The jthread joins on leaving main, so every return waits for FcInit to finish.
    std::jthread fontWarmUp([] { FcInit(); });

    std::unique_ptr<WindowSystem> system = CreateGtkWindowSystem(loop);
    if (system == nullptr) {
        std::fputs("zelkor9: cannot open the display (is DISPLAY set?)\n", stderr);
        // Preloading began above, so it is ended before this early return.
        SkinImage::EndPreload();
        return 1;
    }

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<vmouse::VirtualMouse> mouse;
    std::unique_ptr<MouseControl> control;
    std::unique_ptr<HidBackend> backend;
    if (options.virtualMouse) {
        bus = std::make_unique<PrivateBus>();
        if (bus->Dir().empty()) {
            std::fputs("zelkor9: cannot make a folder for the emulated mouse\n", stderr);
            return 1;
        }
        // The same private folder goes to the mouse and to the HID backend, so the program sees
        // only the emulated mouse.
        options.mouse.busDir = bus->Dir();
        mouse = std::make_unique<vmouse::VirtualMouse>(options.mouse);
        if (mouse->Start() < 0) {
            std::fputs("zelkor9: the emulated mouse cannot be plugged in\n", stderr);
            return 1;
        }
        VirtualHidOptions hid;
        hid.busDir = bus->Dir();
        backend = std::make_unique<VirtualHidBackend>(hid);
        if (!options.mouseControl.empty()) {
            control = std::make_unique<MouseControl>(*mouse, options.mouseControl);
            if (!control->Open()) {
                std::fprintf(stderr, "zelkor9: cannot make the FIFO %s\n",
                             options.mouseControl.c_str());
                return 1;
            }
        }
    } else {
        backend = CreateSystemHidBackend();
    }
    std::unique_ptr<Shell> shell = CreateGtkShell();

    UserData data(appDir, dataDir);
    const std::u16string locale = LanguageCodeForLocale(MessagesLocaleFromEnvironment());
    CKorvaneDlg dialog(*system, ProgramServices{data, *backend, *shell, locale});
    // From here on, show requests from other starts reach the dialog.
    window = &dialog;
    std::unique_ptr<TrayIcon> tray = CreateGtkTrayIcon(dialog);
    dialog.AttachTray(tray.get());

    const guint termWatch = g_unix_signal_add(SIGTERM, &OnSignal, &dialog);
    const guint intWatch = g_unix_signal_add(SIGINT, &OnSignal, &dialog);
    int quitKey = 0;
    // The address of quitKey is the owner of both timers: id 1 quits, id 2 takes the screenshot.
    if (options.quitAfterMs > 0) {
        loop.SetTimer(
            &quitKey, 1, options.quitAfterMs, [&] { dialog.Exit(); }, TimerMode::OneShot);
    }
    dialog.onFirstFrame = [&] {
        SkinImage::EndPreload(); // what the main window did not take is not needed
        if (options.timing) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - kStart)
                                .count();
            std::printf("first frame after %lld ms, resident memory %ld KiB\n",
                        static_cast<long long>(ms), ResidentKiB());
            std::fflush(stdout);
        }
        if (options.screenshot) {
            loop.SetTimer(
                &quitKey, 2, kScreenshotDelayMs,
                [&] {
                    if (SaveScreenshot(*options.screenshot)) {
                        std::printf("screenshot saved to %s\n", options.screenshot->c_str());
                    } else {
                        std::fprintf(stderr, "zelkor9: cannot save the screenshot to %s\n",
                                     options.screenshot->c_str());
                    }
                    std::fflush(stdout);
                },
                TimerMode::OneShot);
        }
    };

    // Blocks in the event loop until Exit.
    const int result = dialog.Run();
    SkinImage::EndPreload();
    loop.KillTimers(&quitKey);
    g_source_remove(termWatch);
    g_source_remove(intWatch);
    // Cleared before the dialog is destroyed, so a late show request is ignored.
    window = nullptr;
    tray.reset();
    // The console refers to the emulated mouse, so it goes before the mouse is stopped.
    control.reset();
    if (mouse != nullptr) {
        mouse->Stop();
    }
    instance.Release();
    // Only a failed modal loop gives status 1; any other result gives 0.
    return result == EventLoop::kModalFailed ? 1 : 0;
}
