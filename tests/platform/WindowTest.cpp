// Windows on the in-memory backend: the test moves the pointer, presses buttons and keys
// on a 1920 x 1080 screen and reads back what the windows painted.
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/platform/GfxPrinters.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zelkor9 {
namespace {

using Log = std::vector<std::string>;

constexpr Rgb kBlue{53, 160, 222};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 200, 0};

std::string Describe(const MouseEvent& e) {
    static constexpr const char* kActions[] = {"move", "leave", "hover", "down", "up", "dbl"};
    std::string out = kActions[static_cast<int>(e.action)];
    if (e.button != MouseButton::None) {
        out += e.button == MouseButton::Left ? " L" : " R";
    }
    if (e.action != MouseAction::Leave && e.action != MouseAction::Hover) {
        out += " " + std::to_string(e.point.x) + "," + std::to_string(e.point.y);
    }
    if (e.keys != 0) {
        out += " k" + std::to_string(e.keys);
    }
    return out;
}

// Records what reaches it (into a log it may share with other handlers, prefixed by its
// name) and paints with `paint`.
class Recorder : public WindowHandler {
public:
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

    std::function<void(Canvas&, const Rect&)> paint;
    std::function<void(const MouseEvent&)> onMouse;
    std::function<bool(const KeyEvent&)> onKey;
    std::function<void(bool)> onActivate;
    std::function<bool(int, char32_t)> filter;
    std::vector<Rect> updates;

    void OnPaint(Canvas& canvas, const Rect& update) override {
        updates.push_back(update);
        if (paint) {
            paint(canvas, update);
        }
    }
    void OnMouse(const MouseEvent& event) override {
        Add(Describe(event));
        if (onMouse) {
            onMouse(event);
        }
    }
    bool OnKey(const KeyEvent& event) override {
        if (event.action == KeyAction::Char) {
            Add("char " + std::to_string(static_cast<unsigned>(event.ch)));
        } else {
            Add(std::string(event.action == KeyAction::Down ? "keydown " : "keyup ") +
                std::to_string(event.vk));
        }
        return onKey ? onKey(event) : false;
    }
    void OnActivate(bool active) override {
        Add(active ? "activate" : "deactivate");
        if (onActivate) {
            onActivate(active);
        }
    }
    void OnEditChanged(int editId) override { Add("changed " + std::to_string(editId)); }
    bool OnEditChar(int editId, char32_t ch) override { return filter ? filter(editId, ch) : true; }
    void OnCloseRequest() override { Add("close"); }

private:
    void Add(const std::string& entry) {
        log_.push_back(name_.empty() ? entry : name_ + ": " + entry);
    }
    std::string name_;
    Log& log_;
};

class WindowTest : public ::testing::Test {
protected:
    ManualEventLoop loop;
    HeadlessWindowSystem screen{loop};
    Log log;

    std::unique_ptr<Window> Dialog(Recorder& handler, Rect bounds, bool show = true) {
        auto window = screen.CreateDialog({bounds, "test"}, handler);
        if (show && window) {
            window->Show();
        }
        return window;
    }
    std::unique_ptr<Window> Popup(Recorder& handler, Rect bounds, Window* owner = nullptr) {
        auto window = screen.CreatePopup({bounds, "", owner}, handler);
        window->Show();
        return window;
    }
    Log Take() { return std::exchange(log, {}); }
};

TEST_F(WindowTest, PaintsInvalidatedAreasClippedAndKeepsTheRest) {
    Recorder handler("", log);
    Rgb fill = kBlue;
    handler.paint = [&fill](Canvas& canvas, const Rect&) {
        canvas.Fill(canvas.Bounds(), fill);
        canvas.Fill({10, 10, 20, 20}, kRed);
    };
    auto window = Dialog(handler, Rect::FromXywh(100, 100, 200, 100));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ClientSize(), (Size{200, 100}));

    Canvas shown = screen.Snapshot(*window);
    ASSERT_EQ(shown.GetSize(), (Size{200, 100}));
    EXPECT_EQ(shown.GetPixel(0, 0), kBlue);
    EXPECT_EQ(shown.GetPixel(15, 15), kRed);
    EXPECT_EQ(handler.updates, (std::vector<Rect>{{0, 0, 200, 100}}));

    // Two areas invalidated: one paint, clipped to exactly those areas.
    fill = kGreen;
    window->Invalidate({50, 50, 60, 60});
    window->Invalidate({80, 50, 90, 60});
    window->Invalidate({52, 52, 55, 55});    // inside the first: adds nothing
    window->Invalidate({190, 90, 400, 400}); // cut to the window
    screen.PaintPending();
    EXPECT_EQ(handler.updates.back(), (Rect{50, 50, 200, 100}));
    EXPECT_EQ(handler.updates.size(), 2u);
    shown = screen.Snapshot(*window);
    EXPECT_EQ(shown.GetPixel(55, 55), kGreen);
    EXPECT_EQ(shown.GetPixel(85, 55), kGreen);
    EXPECT_EQ(shown.GetPixel(195, 95), kGreen);
    EXPECT_EQ(shown.GetPixel(70, 55), kBlue); // between the two areas
    EXPECT_EQ(shown.GetPixel(15, 15), kRed);

    // Update paints at once; nothing pending means no paint at all.
    window->Invalidate({0, 0, 5, 5});
    window->Update();
    EXPECT_EQ(handler.updates.size(), 3u);
    screen.PaintPending();
    EXPECT_EQ(handler.updates.size(), 3u);

    // A handler that forgets to pop its clips does not narrow the next paint.
    handler.paint = [](Canvas& canvas, const Rect&) {
        canvas.PushClip({0, 0, 1, 1});
        canvas.Fill(canvas.Bounds(), kRed);
    };
    window->Invalidate({0, 0, 5, 5});
    window->Update();
    handler.paint = [](Canvas& canvas, const Rect&) { canvas.Fill(canvas.Bounds(), kBlue); };
    window->Invalidate({0, 0, 5, 5});
    window->Update();
    EXPECT_EQ(screen.Snapshot(*window).GetPixel(0, 0), kBlue);

    // Minimised windows do not paint; restored they paint everything again.
    window->Minimize();
    window->Invalidate({0, 0, 5, 5});
    window->Update();
    screen.PaintPending();
    const size_t paints = handler.updates.size();
    EXPECT_EQ(paints, 5u);
    window->Restore();
    screen.PaintPending();
    EXPECT_EQ(handler.updates.back(), (Rect{0, 0, 200, 100}));

    window->Resize({50, 40});
    EXPECT_EQ(window->Bounds(), Rect::FromXywh(100, 100, 50, 40));
    EXPECT_EQ(screen.Snapshot(*window).GetSize(), (Size{50, 40}));
    EXPECT_EQ(handler.updates.back(), (Rect{0, 0, 50, 40}));
}

TEST_F(WindowTest, MouseEventsArriveInOrderInWindowPixels) {
    Recorder handler("", log);
    auto window = Dialog(handler, Rect::FromXywh(100, 200, 300, 200));
    Take(); // activation

    screen.MoveMouse({110, 220});
    screen.Press(MouseButton::Left);
    screen.MoveMouse({115, 225});
    screen.Release(MouseButton::Left);
    screen.Click({120, 230}, MouseButton::Right);
    screen.KeyDown(vk::kShift);
    screen.Click({121, 230});
    screen.KeyUp(vk::kShift);
    EXPECT_EQ(Take(), (Log{"move 10,20", "down L 10,20 k1", "move 15,25 k1", "up L 15,25",
                           "move 20,30", "down R 20,30 k2", "up R 20,30", "keydown 16",
                           "move 21,30 k4", "down L 21,30 k5", "up L 21,30 k4", "keyup 16"}));

    // Double clicks: the second press within the time and distance becomes the double
    // click; a third starts over.
    loop.Advance(1000);
    screen.DoubleClick({150, 250});
    screen.Click({150, 250});
    EXPECT_EQ(Take(),
              (Log{"move 50,50", "down L 50,50 k1", "up L 50,50", "move 50,50", "dbl L 50,50 k1",
                   "up L 50,50", "move 50,50", "down L 50,50 k1", "up L 50,50"}));
    const struct {
        const char* name;
        int64_t wait;
        Point second;
        MouseButton button;
        bool pressElsewhere;
        bool isDouble;
    } cases[] = {
        {"at once", 0, {160, 260}, MouseButton::Left, false, true},
        {"within the time", 500, {160, 260}, MouseButton::Left, false, true},
        {"too late", 501, {160, 260}, MouseButton::Left, false, false},
        {"2 pixels away", 0, {162, 258}, MouseButton::Left, false, true},
        {"3 pixels away", 0, {163, 260}, MouseButton::Left, false, false},
        {"right button", 0, {160, 260}, MouseButton::Right, false, true},
        {"a press on no window between", 0, {160, 260}, MouseButton::Left, true, false},
    };
    for (const auto& c : cases) {
        loop.Advance(2000);
        screen.Click({160, 260}, c.button);
        if (c.pressElsewhere) {
            screen.Click({1500, 900});
        }
        loop.Advance(c.wait);
        screen.MoveMouse(c.second);
        Take();
        screen.Press(c.button);
        screen.Release(c.button);
        EXPECT_EQ(Take()[0].substr(0, 3), c.isDouble ? "dbl" : "dow") << c.name;
    }
}

TEST_F(WindowTest, HoverAndLeaveAreArmedOnceByTrackMouse) {
    Log shared;
    Recorder a("a", shared);
    Recorder b("b", shared);
    auto first = Dialog(a, Rect::FromXywh(0, 0, 100, 100));
    auto second = Dialog(b, Rect::FromXywh(100, 0, 100, 100));
    screen.MoveMouse({50, 50});
    shared.clear();

    EXPECT_TRUE(first->TrackMouse(1));
    loop.Advance(1);
    screen.MoveMouse({51, 50});
    loop.Advance(5);             // armed once: no second hover
    screen.MoveMouse({150, 50}); // onto the neighbour
    screen.MoveMouse({160, 50});
    EXPECT_EQ(shared,
              (Log{"a: hover", "a: move 51,50", "a: leave", "b: move 50,50", "b: move 60,50"}));
    shared.clear();

    // A hover that waits for the pointer to rest: every move starts the wait again.
    second->TrackMouse(50);
    loop.Advance(40);
    screen.MoveMouse({161, 50});
    loop.Advance(40);
    EXPECT_EQ(shared, (Log{"b: move 61,50"}));
    loop.Advance(10);
    EXPECT_EQ(shared.back(), "b: hover");
    shared.clear();

    // Arming while the pointer is elsewhere: the leave is queued, not sent from inside.
    EXPECT_TRUE(first->TrackMouse(1));
    EXPECT_TRUE(shared.empty());
    loop.RunPending();
    EXPECT_EQ(shared, (Log{"a: leave"}));
    shared.clear();

    // Hiding the window under the pointer ends its tracking with a leave; hiding the active
    // window deactivates it.
    second->TrackMouse(1000);
    second->Hide();
    EXPECT_EQ(shared, (Log{"b: leave", "b: deactivate"}));
    EXPECT_FALSE(second->TrackMouse(1));
}

TEST_F(WindowTest, CaptureTakesEveryMouseEventUntilReleased) {
    Log shared;
    Recorder a("a", shared);
    Recorder b("b", shared);
    Recorder menu("menu", shared);
    auto first = Dialog(a, Rect::FromXywh(0, 0, 100, 100));
    auto second = Dialog(b, Rect::FromXywh(200, 0, 100, 100));
    auto popup = Popup(menu, Rect::FromXywh(500, 500, 50, 50));
    screen.MoveMouse({50, 50});
    screen.Press(MouseButton::Left);
    shared.clear();

    first->SetCapture();
    first->TrackMouse(1000);
    EXPECT_TRUE(first->HasCapture());
    screen.MoveMouse({250, 50});  // over the other dialog
    screen.MoveMouse({-20, 700}); // over no window
    screen.Release(MouseButton::Left);
    screen.Click({520, 520}); // inside the popup: still ours, and no dismissal
    screen.Click({900, 900});
    EXPECT_EQ(shared, (Log{"a: move 250,50 k1", "a: move -20,700 k1", "a: up L -20,700",
                           "a: move 520,520", "a: down L 520,520 k1", "a: up L 520,520",
                           "a: move 900,900", "a: down L 900,900 k1", "a: up L 900,900"}));
    shared.clear();

    // Released with the pointer elsewhere: the leave is due now.
    first->ReleaseCapture();
    EXPECT_FALSE(first->HasCapture());
    EXPECT_EQ(shared, (Log{"a: leave"}));
    shared.clear();
    screen.MoveMouse({250, 50});
    EXPECT_EQ(shared, (Log{"b: move 50,50"}));

    // Taking the capture takes it from the holder; a hidden window cannot take it.
    first->SetCapture();
    second->SetCapture();
    EXPECT_FALSE(first->HasCapture());
    EXPECT_TRUE(second->HasCapture());
    second->Hide();
    EXPECT_FALSE(second->HasCapture());
    second->SetCapture();
    EXPECT_FALSE(second->HasCapture());
}

TEST_F(WindowTest, PressOutsideEveryPopupDismissesThemBeforeThePressGoesOn) {
    Log shared;
    Recorder owner("owner", shared);
    Recorder menu("menu", shared);
    Recorder submenu("submenu", shared);
    auto dialog = Dialog(owner, Rect::FromXywh(0, 0, 400, 400));
    auto popup = Popup(menu, Rect::FromXywh(100, 100, 100, 200), dialog.get());
    auto sub = Popup(submenu, Rect::FromXywh(200, 100, 100, 100), dialog.get());
    shared.clear();

    screen.Click({150, 150}); // in the menu
    screen.Click({250, 150}); // in the submenu
    EXPECT_EQ(shared,
              (Log{"menu: move 50,50", "menu: down L 50,50 k1", "menu: up L 50,50",
                   "submenu: move 50,50", "submenu: down L 50,50 k1", "submenu: up L 50,50"}));
    shared.clear();

    // On the owner: both popups hear of it first (the top one first), then the owner gets
    // the press.
    screen.Click({10, 10});
    EXPECT_EQ(shared, (Log{"owner: move 10,10", "submenu: deactivate", "menu: deactivate",
                           "owner: down L 10,10 k1", "owner: up L 10,10"}));
    shared.clear();

    // Outside every window of the program: dismissals only.
    screen.Click({1000, 1000});
    EXPECT_EQ(shared, (Log{"submenu: deactivate", "menu: deactivate"}));
    shared.clear();

    // Dismissal handlers that close the popups, as owners do.
    menu.onActivate = [&popup](bool) { popup.reset(); };
    submenu.onActivate = [&sub](bool) { sub.reset(); };
    screen.Click({150, 350}); // where the menu was: the owner's area
    EXPECT_FALSE(popup);
    EXPECT_FALSE(sub);
    EXPECT_EQ(shared, (Log{"owner: move 150,350", "submenu: deactivate", "menu: deactivate",
                           "owner: down L 150,350 k1", "owner: up L 150,350"}));
    EXPECT_EQ(screen.WindowAt({150, 150}), dialog.get());

    // A popup that destroys itself from its own press handler.
    Recorder lone("lone", shared);
    auto third = Popup(lone, Rect::FromXywh(600, 600, 50, 50));
    lone.onMouse = [&third](const MouseEvent& e) {
        if (e.action == MouseAction::Down) {
            third.reset();
        }
    };
    shared.clear();
    screen.Click({610, 610});
    EXPECT_FALSE(third);
    EXPECT_EQ(shared, (Log{"lone: move 10,10", "lone: down L 10,10 k1"}));
}

TEST_F(WindowTest, StackingActivationAndOpacity) {
    Log shared;
    Recorder a("a", shared);
    Recorder b("b", shared);
    Recorder osd("osd", shared);
    Recorder menu("menu", shared);
    a.paint = [](Canvas& c, const Rect&) { c.Fill(c.Bounds(), kRed); };
    b.paint = [](Canvas& c, const Rect&) { c.Fill(c.Bounds(), kGreen); };
    osd.paint = [](Canvas& c, const Rect&) { c.Fill(c.Bounds(), {200, 100, 50}); };
    menu.paint = [](Canvas& c, const Rect&) { c.Fill(c.Bounds(), kBlue); };

    EXPECT_EQ(screen.WorkArea(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(screen.ScreenDpi(), 96);

    auto first = Dialog(a, Rect::FromXywh(0, 0, 100, 100));
    auto popup = Popup(menu, Rect::FromXywh(50, 50, 100, 100));
    auto second = Dialog(b, Rect::FromXywh(25, 25, 100, 100));
    EXPECT_EQ(shared, (Log{"a: activate", "a: deactivate", "b: activate"}));
    // The popup stays above the dialog shown after it.
    EXPECT_EQ(screen.Stack(), (std::vector<Window*>{popup.get(), second.get(), first.get()}));
    EXPECT_EQ(screen.WindowAt({60, 60}), popup.get());
    EXPECT_EQ(screen.WindowAt({30, 30}), second.get());
    EXPECT_EQ(screen.WindowAt({10, 10}), first.get());
    EXPECT_EQ(screen.WindowAt({500, 500}), nullptr);
    shared.clear();

    first->BringToFront();
    EXPECT_EQ(screen.Stack(), (std::vector<Window*>{popup.get(), first.get(), second.get()}));
    EXPECT_EQ(shared, (Log{"b: deactivate", "a: activate"}));
    shared.clear();
    screen.Click({110, 110}); // the popup's area, over both dialogs
    EXPECT_EQ(shared, (Log{"menu: move 60,60", "menu: down L 60,60 k1", "menu: up L 60,60"}));
    shared.clear();
    screen.Click({120, 30}); // the second dialog: a press activates it
    EXPECT_EQ(shared, (Log{"b: move 95,5", "menu: deactivate", "a: deactivate", "b: activate",
                           "b: down L 95,5 k1", "b: up L 95,5"}));
    EXPECT_TRUE(second->IsActive());
    EXPECT_EQ(screen.ActiveWindow(), second.get());
    screen.ActivateOtherProgram();
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(shared.back(), "b: deactivate");

    // A half-transparent top-most display over the red dialog.
    auto display = screen.CreateDialog({Rect::FromXywh(0, 0, 20, 20), "", nullptr, true}, osd);
    display->Show(false);
    display->SetOpacity(0.5);
    first->BringToFront();
    // Top-most windows stay above the raised dialog, in the order they were shown.
    EXPECT_EQ(screen.Stack(),
              (std::vector<Window*>{display.get(), popup.get(), first.get(), second.get()}));
    EXPECT_FALSE(display->IsActive());
    const Canvas shot = screen.ScreenShot();
    const Rgb blended = *shot.GetPixel(5, 5);
    EXPECT_NEAR(blended.r, (200 + 255) / 2, 1);
    EXPECT_NEAR(blended.g, 50, 1);
    EXPECT_NEAR(blended.b, 25, 1);
    EXPECT_EQ(shot.GetPixel(60, 60), kBlue);
    EXPECT_EQ(shot.GetPixel(1000, 1000), (Rgb{0, 0, 0}));

    popup->Hide();
    EXPECT_EQ(screen.WindowAt({60, 60}), first.get());
    first->Minimize();
    EXPECT_TRUE(first->IsMinimized());
    EXPECT_EQ(screen.WindowAt({10, 10}), display.get());
    EXPECT_EQ(screen.WindowAt({30, 30}), second.get());
}

TEST_F(WindowTest, DraggingMovesTheWindowAndHidesTheDragFromTheHandler) {
    Recorder handler("", log);
    auto window = Dialog(handler, Rect::FromXywh(100, 100, 200, 100));
    handler.onMouse = [&window](const MouseEvent& e) {
        if (e.action == MouseAction::Down && e.point.y < 20) { // the caption strip
            window->BeginMoveDrag();
        }
    };
    window->SetCapture();
    Take();

    screen.MoveMouse({150, 105});
    screen.Press(MouseButton::Left);
    EXPECT_TRUE(screen.IsDragging());
    EXPECT_FALSE(window->HasCapture());
    screen.MoveMouse({180, 145});
    screen.MoveMouse({250, 305});
    screen.Release(MouseButton::Left);
    EXPECT_FALSE(screen.IsDragging());
    EXPECT_EQ(window->Bounds(), Rect::FromXywh(200, 300, 200, 100));
    EXPECT_EQ(Take(), (Log{"move 50,5", "down L 50,5 k1"}));

    screen.MoveMouse({260, 310});
    screen.Click({260, 380});
    EXPECT_EQ(Take(), (Log{"move 60,10", "move 60,80", "down L 60,80 k1", "up L 60,80"}));
}

TEST_F(WindowTest, KeysGoToTheActiveEnabledDialog) {
    Log shared;
    Recorder a("a", shared);
    Recorder b("b", shared);
    auto first = Dialog(a, Rect::FromXywh(0, 0, 100, 100));
    auto second = Dialog(b, Rect::FromXywh(200, 0, 100, 100));
    shared.clear();

    screen.KeyDown(vk::kReturn, U'\r');
    screen.KeyUp(vk::kReturn);
    screen.Type(u"a1");
    EXPECT_EQ(shared,
              (Log{"b: keydown 13", "b: char 13", "b: keyup 13", "b: keydown 65", "b: char 97",
                   "b: keyup 65", "b: keydown 49", "b: char 49", "b: keyup 49"}));
    shared.clear();

    // A swallowed key down types no character; Control suppresses characters.
    b.onKey = [](const KeyEvent& e) { return e.action == KeyAction::Down && e.vk == vk::kEscape; };
    screen.KeyDown(vk::kEscape, 0x1B);
    screen.KeyDown(vk::kControl);
    screen.KeyDown('C', U'c');
    screen.KeyUp('C');
    screen.KeyUp(vk::kControl);
    EXPECT_EQ(shared, (Log{"b: keydown 27", "b: keydown 17", "b: keydown 67", "b: keyup 67",
                           "b: keyup 17"}));
    shared.clear();

    // A disabled dialog (the owner of a modal one) gets neither keys nor the mouse.
    second->SetEnabled(false);
    screen.KeyDown('X', U'x');
    screen.Click({250, 50});
    EXPECT_TRUE(shared.empty());
    second->SetEnabled(true);
    screen.RequestClose(*second);
    EXPECT_EQ(shared, (Log{"b: close"}));
    EXPECT_TRUE(second->IsVisible()); // the handler decides

    EXPECT_EQ(VirtualKeyFromKeysym(0xff0d, 28), vk::kReturn);
    EXPECT_EQ(VirtualKeyFromKeysym(0xff8d, 96), vk::kReturn); // keypad Enter
    EXPECT_EQ(VirtualKeyFromKeysym(0xff1b, 1), vk::kEscape);
    EXPECT_EQ(VirtualKeyFromKeysym(0xff51, 105), vk::kLeft);
    EXPECT_EQ(VirtualKeyFromKeysym('q', 16), unsigned{'Q'});
    EXPECT_EQ(VirtualKeyFromKeysym(0x6c9, 16), unsigned{'Q'}); // Cyrillic short i on the Q key
    EXPECT_EQ(VirtualKeyFromKeysym(0xffb7, 71), 0x67u);        // keypad 7
    EXPECT_EQ(VirtualKeyFromKeysym(0xffc9, 88), 0x7Bu);        // F12
    EXPECT_EQ(VirtualKeyFromKeysym('#', 4), unsigned{'3'});
    EXPECT_EQ(VirtualKeyFromKeysym(0x12345, 0), 0u);
}

TEST_F(WindowTest, EditBoxesTypeFilterAndReportChanges) {
    Recorder handler("", log);
    auto window = Dialog(handler, Rect::FromXywh(100, 100, 300, 100));
    const Font font = Font::Create("Tahoma", -13);
    ASSERT_TRUE(window->CreateEdit(2017, {{10, 40, 290, 62}, font}));
    EXPECT_FALSE(window->CreateEdit(2017, {{0, 0, 1, 1}, font}));
    EXPECT_FALSE(window->CreateEdit(-5, {{0, 0, 1, 1}, font}));
    EXPECT_EQ(window->FocusedEdit(), kNoEdit);

    window->SetEditText(2017, u"Profile");
    window->SetEditText(2017, u"Profile"); // unchanged: no notification
    window->FocusEdit(2017);
    EXPECT_EQ(window->FocusedEdit(), 2017);
    EXPECT_EQ(window->EditCaret(2017), 7);
    Take();

    handler.filter = [](int, char32_t ch) { return ch >= '0' && ch <= '9'; };
    screen.Type(u"1x2");
    EXPECT_EQ(window->EditText(2017), u"Profile12");
    EXPECT_EQ(Take(),
              (Log{"keydown 49", "char 49", "changed 2017", "keyup 49", "keydown 88", "char 120",
                   "keyup 88", "keydown 50", "char 50", "changed 2017", "keyup 50"}));

    // Editing keys move the caret and delete; a swallowed Back deletes nothing.
    screen.KeyDown(vk::kBack, 8);
    screen.KeyDown(vk::kHome);
    screen.KeyDown(vk::kDelete);
    screen.KeyDown(vk::kRight);
    screen.KeyDown(vk::kRight);
    screen.Type(u"7");
    EXPECT_EQ(window->EditText(2017), u"ro7file1");
    EXPECT_EQ(window->EditCaret(2017), 3);
    handler.onKey = [](const KeyEvent& e) { return e.action == KeyAction::Char && e.ch == 8; };
    screen.KeyDown(vk::kBack, 8);
    EXPECT_EQ(window->EditText(2017), u"ro7file1");
    handler.onKey = nullptr;
    Take();

    // Text set by the program is not filtered and notifies once.
    window->SetEditText(2017, u"名前 😀");
    EXPECT_EQ(Take(), (Log{"changed 2017"}));
    EXPECT_EQ(window->EditCaret(2017), 5);
    screen.KeyDown(vk::kBack, 8); // a character outside the BMP goes as a whole
    EXPECT_EQ(window->EditText(2017), u"名前 ");

    // The edit box takes the mouse itself: the window sees a leave, a press focuses it.
    window->TrackMouse(1000);
    ASSERT_TRUE(window->CreateEdit(3, {{10, 5, 100, 25}, font}));
    window->FocusEdit(3);
    screen.MoveMouse({105, 105});
    Take();
    screen.MoveMouse({150, 150}); // over edit 2017
    screen.Click({150, 150});
    EXPECT_EQ(Take(), (Log{"leave"}));
    EXPECT_EQ(window->FocusedEdit(), 2017);
    EXPECT_EQ(screen.WindowAt({150, 150}), window.get());

    // Hidden or disabled, it leaves the focus and the mouse to the window.
    window->ShowEdit(2017, false);
    EXPECT_EQ(window->FocusedEdit(), kNoEdit);
    screen.Click({150, 150});
    EXPECT_EQ(Take(), (Log{"move 50,50", "down L 50,50 k1", "up L 50,50"}));
    window->ShowEdit(2017, true);
    window->EnableEdit(2017, false);
    window->FocusEdit(2017);
    EXPECT_EQ(window->FocusedEdit(), kNoEdit);
    window->EnableEdit(2017, true);

    // What the screen shows: the edit box over the window's paint.
    handler.paint = [](Canvas& c, const Rect&) { c.Fill(c.Bounds(), kBlue); };
    window->SetEditStyle(2017, {{10, 40, 290, 62}, font, {0, 0, 0}, {255, 255, 255}, true});
    window->SetEditRect(2017, {10, 40, 290, 62});
    const Canvas shown = screen.Snapshot(*window);
    EXPECT_EQ(shown.GetPixel(12, 42), (Rgb{255, 255, 255}));
    EXPECT_EQ(shown.GetPixel(5, 50), kBlue);

    window->DestroyEdit(2017);
    EXPECT_FALSE(window->HasEdit(2017));
    EXPECT_EQ(window->EditText(2017), u"");
    EXPECT_EQ(window->EditCaret(2017), -1);
}

TEST_F(WindowTest, AWindowDestroyedInItsOwnCallbackHearsNothingMore) {
    Log shared;
    Recorder a("a", shared);
    Recorder b("b", shared);
    auto below = Dialog(b, Rect::FromXywh(0, 0, 200, 200));
    auto window = Dialog(a, Rect::FromXywh(0, 0, 100, 100));
    a.onMouse = [&window](const MouseEvent& e) {
        if (e.action == MouseAction::Down) {
            window.reset();
        }
    };
    window->SetCapture();
    window->TrackMouse(5);
    shared.clear();
    screen.MoveMouse({10, 10});
    screen.Press(MouseButton::Left);
    loop.Advance(10);
    screen.Release(MouseButton::Left);
    EXPECT_FALSE(window);
    // The capture went with the window: the release goes to what is under the pointer.
    EXPECT_EQ(shared, (Log{"a: move 10,10", "a: down L 10,10 k1", "b: up L 10,10"}));

    // Painting that destroys the window.
    Recorder c("c", shared);
    auto third = Dialog(c, Rect::FromXywh(0, 0, 10, 10));
    c.paint = [&third](Canvas&, const Rect&) { third.reset(); };
    screen.PaintPending();
    EXPECT_FALSE(third);
}

} // namespace
} // namespace zelkor9
