// The program for real: zelkor9 --virtual-mouse on a private X server with trayer as the
// notification area, clicked with xdotool like a person would, photographed on the way. The
// emulated mouse says through its control FIFO what it received.
#include "model/AppConfig.h"
#include "model/UserData.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"
#include "ui/pages/CMainPagesDlg.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelkor9 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as text; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the program puts control `id` at scale 1: the same layout code, drawn headless.
Rect DesignBounds(unsigned id) {
    // Resets the global UI state first, so the layout matches scale 1 whatever ran before in this
    // process.
    ResetUiState();
    SkinImage::SetRoot(ZELKOR9_APP_DIR);
    test::TempDir data;
    // The program's own data from the app folder with a throwaway user folder; the empty last
    // component gives each path a trailing separator.
    UserData user(fs::path(ZELKOR9_APP_DIR) / "", data.path() / "");
    LoadUserData(user, 1.0, u"EN");
    ManualEventLoop loop;
    HeadlessWindowSystem screen(loop);
    CMainPagesDlg window(screen, {user.settings, user.texts, user.dpiTable});
    // An empty Rect tells the caller the layout could not be built; the tests assert on IsEmpty.
    if (!window.Create()) {
        return {};
    }
    window.ShowProfile();
    // Bounds are in the window's own coordinates, so callers add the X window's position to reach
    // screen pixels; a missing control also gives an empty Rect.
    const CControlBase* control = window.FindControl(id);
    const Rect bounds = control != nullptr ? control->GetBounds() : Rect{};
    // The window is destroyed before the temporary data folder goes out of scope.
    window.DestroyWindow();
    return bounds;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Parses the KEY=VALUE lines of xdotool's shell output: "WIDTH=1127" sets width to 1127, keys that
// are not printed stay 0, and nullopt comes back when RunCapture gives no output.
std::optional<Geometry> WindowGeometry(const std::string& xdotool, const std::string& window) {
    const auto out = test::RunCapture({xdotool, "getwindowgeometry", "--shell", window});
    if (!out) {
        return std::nullopt;
    }
    Geometry g;
    std::istringstream lines(*out);
    std::string line;
    while (std::getline(lines, line)) {
        // atoi reads from just past the key; a value with no digits gives 0.
        const auto value = [&](const char* key) { return std::atoi(line.c_str() + strlen(key)); };
        if (line.starts_with("X="))
            g.x = value("X=");
        if (line.starts_with("Y="))
            g.y = value("Y=");
        if (line.starts_with("WIDTH="))
            g.width = value("WIDTH=");
        if (line.starts_with("HEIGHT="))
            g.height = value("HEIGHT=");
    }
    return g;
}

// The main window: the visible "ZELKOR9 Mouse" window of the main window's size.
std::optional<std::pair<std::string, Geometry>> MainWindow(const std::string& xdotool) {
    // The search may return several visible windows whose names match, one id per line.
    const auto ids = test::RunCapture({xdotool, "search", "--onlyvisible", "--name", "ZELKOR9"});
    if (!ids) {
        return std::nullopt;
    }
    std::istringstream list(*ids);
    std::string id;
    while (list >> id) {
        // The first match with the main window's width wins; matches of any other width are
        // skipped.
        if (const auto g = WindowGeometry(xdotool, id); g && g->width == 1127) {
            return std::make_pair(id, *g);
        }
    }
    return std::nullopt;
}

class ProgramOnXvfb : public ::testing::Test {
protected:
    // Xvfb and xdotool are required, so the test is skipped without them; import is optional, and
    // only the screenshots depend on it.
    void SetUp() override {
        xdotool_ = test::FindProgram("xdotool");
        import_ = test::FindProgram("import");
        if (xdotool_.empty() || test::FindProgram("Xvfb").empty()) {
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        }
        ASSERT_TRUE(server_.Start(1920, 1080));
        // The program gets a runtime folder of its own with owner-only access, the accessibility
        // bridge off and no session bus address, so it reaches no outside desktop service.
        fs::create_directories(run_.path());
        ::chmod(run_.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run_.path().c_str(), 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Screenshots go to ZELKOR9_E2E_DIR, made here so that import can write into it.
        fs::create_directories(ZELKOR9_E2E_DIR);
    }

    // Captures the whole root window; without import it does nothing, so a missing tool never
    // fails a test.
    void Shoot(const std::string& name) {
        if (!import_.empty()) {
            const fs::path file = fs::path(ZELKOR9_E2E_DIR) / name;
            test::RunCapture({import_, "-window", "root", file.string()});
            std::printf("screenshot: %s\n", file.c_str());
        }
    }
    // Moves the pointer and clicks in one xdotool run; button 3 is the right button.
    void Click(int x, int y, int button = 1) {
        test::RunCapture({xdotool_, "mousemove", std::to_string(x), std::to_string(y), "click",
                          std::to_string(button)});
    }
    bool Tell(const std::string& command) {
        // O_NONBLOCK makes open fail at once, instead of blocking, when nothing has the FIFO open
        // for reading, so Tell returns false.
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        const std::string line = command + "\n";
        // One write of the whole line; a short write counts as a failure.
        const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        return ok;
    }

    std::string xdotool_;
    std::string import_;
    test::XvfbServer server_;
    test::TempDir run_;
    test::TempDir data_;
    // Built from run_, which is declared above and so constructed first.
    fs::path fifo_ = run_.path() / "mouse";
    fs::path output_ = run_.path() / "zelkor9.out";
};

TEST_F(ProgramOnXvfb, HeaderTabAndTrayExitWorkOnARealDisplay) {
    test::Child trayer;
    const std::string trayerPath = test::FindProgram("trayer");
    if (!trayerPath.empty()) {
        // trayer puts a 64 by 32 notification area at the top-left corner; without it the tray
        // steps are skipped and the program is ended by a signal.
        ASSERT_TRUE(trayer.Start({trayerPath, "--edge", "top", "--align", "left", "--widthtype",
                                  "pixel", "--width", "64", "--heighttype", "pixel", "--height",
                                  "32", "--transparent", "false"}));
        // Waits up to 5 s for the trayer window before the program starts, so the icon has a
        // notification area to go to.
        ASSERT_TRUE(test::WaitFor(
            [&] {
                return test::RunCapture({xdotool_, "search", "--class", "trayer"}).has_value();
            },
            5s));
    }
    test::Child program;
    // The program's output goes to output_, which the failure messages and the log check read.
    ASSERT_TRUE(program.Start({ZELKOR9_EXE, "--virtual-mouse", "--mouse-control", fifo_.string(),
                               "--data-dir", data_.path().string()},
                              output_));
    std::optional<std::pair<std::string, Geometry>> main;
    // The assignment keeps the last lookup, so `main` holds the found window once the wait
    // succeeds; on a timeout the program's output is printed.
    ASSERT_TRUE(test::WaitFor([&] { return (main = MainWindow(xdotool_)).has_value(); }, 15s))
        << ReadText(output_);
    const Geometry at = main->second;
    // A short pause lets the window finish painting before the first screenshot.
    std::this_thread::sleep_for(500ms);
    Shoot("e2e-1-started.png");

    // A page header: the lighting page opens under its header.
    const Rect header = DesignBounds(3002);
    ASSERT_FALSE(header.IsEmpty());
    // The control's centre in design pixels plus the window's screen position.
    Click(at.x + (header.left + header.right) / 2, at.y + (header.top + header.bottom) / 2);
    std::this_thread::sleep_for(400ms);
    Shoot("e2e-2-lighting-page.png");

    // A profile tab: the window writes that profile to the mouse 20 ms later.
    ASSERT_TRUE(Tell("clear-log"));
    const Rect tab = DesignBounds(2050);
    ASSERT_FALSE(tab.IsEmpty());
    Click(at.x + (tab.left + tab.right) / 2, at.y + (tab.top + tab.bottom) / 2);
    std::this_thread::sleep_for(1500ms); // the apply, then its progress animation
    Shoot("e2e-3-profile-2.png");
    // The output's size before the print marks where the new log starts, so an earlier log line is
    // never matched.
    const size_t before = ReadText(output_).size();
    ASSERT_TRUE(Tell("print"));
    ASSERT_TRUE(test::WaitFor(
        [&] { return ReadText(output_).find("log: ", before) != std::string::npos; }, 5s));
    // A short wait lets the rest of the log reach the file before it is read.
    std::this_thread::sleep_for(200ms);
    const std::string all = ReadText(output_);
    const std::string log = all.substr(all.find("log: ", before));
    // The buttons and the DPI levels of the newly shown profile were received.
    EXPECT_NE(log.find("SET 0x06 acknowledged: buttons"), std::string::npos) << log;
    EXPECT_NE(log.find("SET 0x06 acknowledged: DPI"), std::string::npos) << log;

    // The close button only hides the window; starting the program again brings it back,
    // twenty times in a row, and every later start ends at once.
    const Rect close = DesignBounds(2001);
    Click(at.x + (close.left + close.right) / 2, at.y + (close.top + close.bottom) / 2);
    ASSERT_TRUE(test::WaitFor([&] { return !MainWindow(xdotool_).has_value(); }, 5s));
    // Each further start runs with a 5 s limit in RunCapture and must take under 3 s, while the
    // running program shows its window again.
    for (int i = 0; i < 20; ++i) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(test::RunCapture(
                        {ZELKOR9_EXE, "--virtual-mouse", "--data-dir", data_.path().string()}, 5s)
                        .has_value())
            << "start " << i;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    }
    EXPECT_TRUE(test::WaitFor([&] { return MainWindow(xdotool_).has_value(); }, 5s));
    EXPECT_TRUE(program.Running());

    // The tray's exit entry: right click on the icon, then the last entry of its menu.
    if (!trayerPath.empty()) {
        const auto tray = test::RunCapture({xdotool_, "search", "--class", "trayer"});
        ASSERT_TRUE(tray.has_value());
        const auto trayAt = WindowGeometry(xdotool_, tray->substr(0, tray->find('\n')));
        ASSERT_TRUE(trayAt.has_value());
        // Right-clicks 12 pixels in from the tray's left edge, at half its height, where the icon
        // is expected.
        Click(trayAt->x + 12, trayAt->y + trayAt->height / 2, 3);
        std::this_thread::sleep_for(500ms);
        Shoot("e2e-4-tray-menu.png");
        test::RunCapture({xdotool_, "key", "Up", "Return"});
    } else {
        ::kill(program.Pid(), SIGTERM);
    }
    // Whether it is ended from the tray or by SIGTERM, the program must end within 10 s with
    // status 0.
    const auto status = program.Wait(10s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0) << ReadText(output_);
    // The tab's switch was pending; ending the program saved it.
    AppConfig saved;
    ASSERT_TRUE(saved.ReadConfigFile(data_.path() / "config" / "config.ini"));
    // CurrentProfile counts from 0, so 1 is the profile of tab 2050.
    EXPECT_EQ(saved.CurrentProfile(), 1);
}

} // namespace
} // namespace zelkor9
