// The GTK backend on a private X server (Xvfb): windows appear where they are put, showing
// what they painted, as a screenshot of the server tells. Skipped where Xvfb or ImageMagick's
// import is not installed.
#include "platform/loop/GLibEventLoop.h"
#include "platform/window/GtkWindowSystem.h"
#include "tests/platform/GfxPrinters.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelkor9 {
namespace {

constexpr Rgb kBlue{53, 160, 222};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 200, 0};
constexpr Rgb kBlack{0, 0, 0};

using test::FindProgram;

// One X server for the whole test program, on a display number it picks itself. It ends
// with the test program (it is told to when its parent dies), so GTK's connection never
// outlives it.
class XServer {
public:
    static const XServer& Get() {
        static XServer server;
        return server;
    }
    bool Ready() const { return ready_; }

private:
    XServer() : ready_(test::StartPrivateXServer(1920, 1080)) {}
    bool ready_;
};

// Fills its window with one colour and a red square at (10,10)-(30,30).
class Painter : public WindowHandler {
public:
    explicit Painter(Rgb colour) : colour_(colour) {}
    int paints = 0;
    int changes = 0;
    void OnPaint(Canvas& canvas, const Rect&) override {
        ++paints;
        canvas.Fill(canvas.Bounds(), colour_);
        canvas.Fill({10, 10, 30, 30}, kRed);
    }
    void OnEditChanged(int) override { ++changes; }

private:
    Rgb colour_;
};

// Input as a user makes it, through the X server's test extension (loaded at run time, so
// nothing is linked for it).
class XInput {
public:
    XInput() {
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11_ == nullptr || xtst_ == nullptr) {
            return;
        }
        open_ = Symbol<void*(const char*)>(x11_, "XOpenDisplay");
        close_ = Symbol<int(void*)>(x11_, "XCloseDisplay");
        sync_ = Symbol<int(void*, int)>(x11_, "XSync");
        keycode_ = Symbol<unsigned char(void*, unsigned long)>(x11_, "XKeysymToKeycode");
        motion_ = Symbol<int(void*, int, int, int, unsigned long)>(xtst_, "XTestFakeMotionEvent");
        button_ = Symbol<int(void*, unsigned, int, unsigned long)>(xtst_, "XTestFakeButtonEvent");
        key_ = Symbol<int(void*, unsigned, int, unsigned long)>(xtst_, "XTestFakeKeyEvent");
        if (open_ && close_ && sync_ && keycode_ && motion_ && button_ && key_) {
            display_ = open_(nullptr);
        }
    }
    ~XInput() {
        if (display_ != nullptr) {
            close_(display_);
        }
    }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool Ready() const { return display_ != nullptr; }
    void MoveTo(int x, int y) {
        motion_(display_, 0, x, y, 0);
        sync_(display_, 0);
    }
    void Button(unsigned button, bool press) {
        button_(display_, button, press ? 1 : 0, 0);
        sync_(display_, 0);
    }
    void Click(int x, int y, unsigned button = 1) {
        MoveTo(x, y);
        Button(button, true);
        Button(button, false);
    }
    // Presses and releases the key of `keysym`.
    void Key(unsigned long keysym) {
        const unsigned code = keycode_(display_, keysym);
        key_(display_, code, 1, 0);
        key_(display_, code, 0, 0);
        sync_(display_, 0);
    }

private:
    template <class Fn> static std::function<Fn> Symbol(void* library, const char* name) {
        void* address = ::dlsym(library, name);
        if (address == nullptr) {
            return {};
        }
        return std::function<Fn>(reinterpret_cast<Fn*>(address));
    }
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    std::function<void*(const char*)> open_;
    std::function<int(void*)> close_;
    std::function<int(void*, int)> sync_;
    std::function<unsigned char(void*, unsigned long)> keycode_;
    std::function<int(void*, int, int, int, unsigned long)> motion_;
    std::function<int(void*, unsigned, int, unsigned long)> button_;
    std::function<int(void*, unsigned, int, unsigned long)> key_;
};

using Log = std::vector<std::string>;

// Records mouse events, keys, activation and edit notifications, prefixed by its name.
class Recorder : public WindowHandler {
public:
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void OnPaint(Canvas& canvas, const Rect&) override {
        painted = true;
        canvas.Fill(canvas.Bounds(), kBlue);
    }
    void OnMouse(const MouseEvent& e) override {
        static constexpr const char* kActions[] = {"move", "leave", "hover", "down", "up", "dbl"};
        if (e.action == MouseAction::Move) {
            return; // how many moves the server makes of one jump is its own business
        }
        log_.push_back(name_ + ": " + kActions[static_cast<int>(e.action)] + " " +
                       std::to_string(e.point.x) + "," + std::to_string(e.point.y));
    }
    bool OnKey(const KeyEvent& e) override {
        if (e.action == KeyAction::Char) {
            log_.push_back(name_ + ": char " + std::to_string(static_cast<unsigned>(e.ch)));
        } else if (e.action == KeyAction::Down) {
            log_.push_back(name_ + ": key " + std::to_string(e.vk));
        }
        return false;
    }
    // Popups only: without a window manager a dialog's activation follows the pointer.
    void OnActivate(bool active) override {
        if (!active && name_ == "popup") {
            log_.push_back(name_ + ": deactivate");
        }
    }
    void OnEditChanged(int id) override {
        log_.push_back(name_ + ": changed " + std::to_string(id));
    }
    bool OnEditChar(int, char32_t ch) override { return ch >= '0' && ch <= '9'; }
    bool painted = false;

private:
    std::string name_;
    Log& log_;
};

class GtkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XServer::Get().Ready()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        import_ = FindProgram("import");
        if (import_.empty()) {
            GTEST_SKIP() << "ImageMagick's import is not installed";
        }
        loop_ = std::make_unique<GLibEventLoop>();
        system_ = CreateGtkWindowSystem(*loop_);
        ASSERT_TRUE(system_) << "no display";
    }

    // Runs the loop (and with it GTK) for `ms` milliseconds.
    void Run(unsigned ms) {
        static char key;
        loop_->SetTimer(
            &key, 1, ms, [this] { loop_->EndModal(0); }, TimerMode::OneShot);
        loop_->RunModal();
    }

    // Runs the loop until `done` or about a second has passed.
    template <class Done> bool RunUntil(Done done) {
        for (int i = 0; i < 50 && !done(); ++i) {
            Run(20);
        }
        return done();
    }

    Image Screenshot() {
        const std::string file = (dir_ / "screen.png").string();
        const std::string command = import_ + " -window root " + file + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            return {};
        }
        return Image::Load(file);
    }

    test::TempDir dir_;
    std::string import_;
    std::unique_ptr<GLibEventLoop> loop_;
    std::unique_ptr<WindowSystem> system_;
};

TEST_F(GtkWindowTest, WindowsShowWhatTheyPaintWhereTheyArePut) {
    EXPECT_EQ(system_->WorkArea(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(system_->ScreenBounds(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(system_->ScreenDpi(), 96);

    Painter dialogPainter(kBlue);
    auto dialog =
        system_->CreateDialog({Rect::FromXywh(100, 120, 200, 150), "ZELKOR9 Mouse"}, dialogPainter);
    ASSERT_TRUE(dialog);
    constexpr Rgb kYellow{255, 255, 0};
    ASSERT_TRUE(dialog->CreateEdit(
        2017, {{10, 100, 190, 122}, Font::Create("Tahoma", -13), kBlack, kYellow, true}));
    dialog->SetEditText(2017, u"123");
    EXPECT_EQ(dialog->EditText(2017), u"123");
    EXPECT_EQ(dialogPainter.changes, 1);
    dialog->FocusEdit(2017);
    dialog->Show();

    Painter popupPainter(kGreen);
    auto popup =
        system_->CreatePopup({Rect::FromXywh(400, 400, 60, 40), "", dialog.get()}, popupPainter);
    ASSERT_TRUE(popup);
    popup->Show();
    ASSERT_TRUE(RunUntil([&] { return dialogPainter.paints > 0 && popupPainter.paints > 0; }));
    Run(50);
    EXPECT_EQ(dialog->FocusedEdit(), 2017);
    EXPECT_EQ(dialog->EditCaret(2017), 3);

    Image shot = Screenshot();
    ASSERT_FALSE(shot.IsNull());
    EXPECT_EQ(shot.GetSize(), (Size{1920, 1080}));
    EXPECT_EQ(shot.GetPixel(100 + 150, 120 + 50), kBlue);
    EXPECT_EQ(shot.GetPixel(100 + 15, 120 + 15), kRed);
    // The edit box exactly at its rectangle, in its colours, left of its centred text.
    EXPECT_EQ(shot.GetPixel(100 + 10, 120 + 100), kYellow);
    EXPECT_EQ(shot.GetPixel(100 + 189, 120 + 121), kYellow);
    EXPECT_EQ(shot.GetPixel(100 + 9, 120 + 110), kBlue);
    EXPECT_EQ(shot.GetPixel(100 + 50, 120 + 99), kBlue);
    EXPECT_EQ(shot.GetPixel(100 + 50, 120 + 122), kBlue);
    EXPECT_EQ(shot.GetPixel(100 + 190, 120 + 110), kBlue);
    EXPECT_EQ(shot.GetPixel(99, 119), kBlack);
    EXPECT_EQ(shot.GetPixel(100 + 199, 120 + 149), kBlue);
    EXPECT_EQ(shot.GetPixel(100 + 200, 120 + 150), kBlack);
    EXPECT_EQ(shot.GetPixel(430, 420), kGreen);

    // Hidden and moved: the screen follows.
    popup->Hide();
    dialog->Move({700, 100});
    Run(100);
    shot = Screenshot();
    ASSERT_FALSE(shot.IsNull());
    EXPECT_EQ(shot.GetPixel(430, 420), kBlack);
    EXPECT_EQ(shot.GetPixel(150, 170), kBlack);
    EXPECT_EQ(shot.GetPixel(700 + 150, 100 + 50), kBlue);
    EXPECT_EQ(dialog->Bounds(), Rect::FromXywh(700, 100, 200, 150));

    popup.reset();
    dialog.reset();
    Run(50);
    shot = Screenshot();
    EXPECT_EQ(shot.GetPixel(700 + 150, 100 + 50), kBlack);
}

TEST_F(GtkWindowTest, InputFromTheServerIsRoutedAsOnTheTestBackend) {
    XInput input;
    if (!input.Ready()) {
        GTEST_SKIP() << "the X test extension is not available";
    }
    Log log;
    Recorder dialogHandler("dialog", log);
    Recorder popupHandler("popup", log);
    auto dialog =
        system_->CreateDialog({Rect::FromXywh(100, 100, 300, 200), "input"}, dialogHandler);
    ASSERT_TRUE(dialog->CreateEdit(7, {{10, 150, 290, 172}, Font::Create("Tahoma", -13)}));
    dialog->FocusEdit(7);
    dialog->Show();
    auto popup =
        system_->CreatePopup({Rect::FromXywh(500, 100, 100, 100), "", dialog.get()}, popupHandler);
    popup->Show();
    ASSERT_TRUE(RunUntil([&] { return dialogHandler.painted && popupHandler.painted; }));
    Run(30);
    log.clear();
    const auto expect = [&](const Log& wanted) {
        RunUntil([&] { return log.size() >= wanted.size(); });
        Run(20);
        EXPECT_EQ(log, wanted);
        log.clear();
    };

    input.Click(550, 150); // in the popup
    expect({"popup: down 50,50", "popup: up 50,50"});
    input.Click(150, 130); // on the dialog: the popup hears of it first
    expect({"popup: deactivate", "dialog: down 50,30", "dialog: up 50,30"});
    input.Click(1000, 800); // outside every window: caught by the popup's grab
    expect({"popup: deactivate"});
    input.Click(151, 130); // the press elsewhere ended the last double click
    input.Click(151, 130);
    expect({"popup: deactivate", "dialog: down 51,30", "dialog: up 51,30", "popup: deactivate",
            "dialog: dbl 51,30", "dialog: up 51,30"});

    // The capture takes the pointer from the popup's grab, and gives it back when released.
    dialog->SetCapture();
    input.Click(550, 150);
    input.Click(1000, 800);
    expect(
        {"dialog: down 450,50", "dialog: up 450,50", "dialog: down 900,700", "dialog: up 900,700"});
    dialog->ReleaseCapture();
    input.Click(1000, 800);
    expect({"popup: deactivate"});

    // Keys go to the dialog first, then what it lets through to the focused edit box,
    // through its character filter.
    popup.reset();
    input.MoveTo(150, 130);
    Run(20);
    log.clear();
    input.Key('1');
    input.Key('a');
    input.Key('2');
    input.Key(0xff1b); // Escape
    expect({"dialog: key 49", "dialog: char 49", "dialog: changed 7", "dialog: key 65",
            "dialog: char 97", "dialog: key 50", "dialog: char 50", "dialog: changed 7",
            "dialog: key 27", "dialog: char 27"});
    EXPECT_EQ(dialog->EditText(7), u"12");
    EXPECT_EQ(dialog->EditCaret(7), 2);
}

} // namespace
} // namespace zelkor9
