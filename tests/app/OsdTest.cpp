// The on-screen display: its three lines from a profile and the sensor table, and its window
// on the in-memory screen (placement, stacking, opacity and what it paints).
#include "app/COSDDialog.h"
#include "app/OsdLines.h"
#include "model/DpiTable.h"
#include "model/ProfileSettings.h"
#include "platform/gfx/Canvas.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "ui/toolkit/UiState.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zelkor9 {
namespace {

// Sensor 0x3395 steps 50 DPI from 50 to 26000: index i is (i + 1) x 50 DPI.
constexpr uint16_t kSensor = 0x3395;

// One case of MakeOsdLines: the level the profile reports, the X index written for it and the
// polling index, against the three expected lines of level label, DPI and rate.
struct LinesCase {
    uint8_t level;
    uint16_t xAtLevel; // X index stored at the level (at level 1 when the level is above 8)
    uint8_t polling;
    OsdLines expected;
};

// Each X index is (index + 1) x 50 DPI here, so 15 gives 800 and 519 gives 26000. Polling indices
// 0 to 6 double from 125 Hz to 8000 Hz, and 7 and 255 are expected to stay at 8000 Hz. The label
// is the level plus one with no limit, so 255 reads DPI-256.
TEST(OsdLinesTest, LinesFromLevelTableValueAndPollingIndex) {
    DpiTable table;
    // The assertion stops the test when the sensor's table cannot be built, since every case reads
    // from it.
    ASSERT_TRUE(BuildDpiTables(kSensor, table));
    const LinesCase cases[] = {
        {0, 15, 0, {u"DPI-1", u"800", u"125Hz"}},
        {1, 1, 1, {u"DPI-2", u"100", u"250Hz"}},
        {2, 9, 2, {u"DPI-3", u"500", u"500Hz"}},
        {3, 31, 3, {u"DPI-4", u"1600", u"1000Hz"}},
        {4, 199, 4, {u"DPI-5", u"10000", u"2000Hz"}},
        {5, 63, 5, {u"DPI-6", u"3200", u"4000Hz"}},
        {6, 99, 6, {u"DPI-7", u"5000", u"8000Hz"}},
        {7, 519, 7, {u"DPI-8", u"26000", u"8000Hz"}},  // the last level, the top value
        {8, 15, 255, {u"DPI-9", u"800", u"8000Hz"}},   // beyond level 8: level 1's value
        {255, 31, 0, {u"DPI-256", u"1600", u"125Hz"}}, // no wrap of the level number
        {0, 600, 0, {u"DPI-1", u"0", u"125Hz"}},       // an index beyond the table
    };
    for (const LinesCase& c : cases) {
        ProfileSettings profile;
        // Every slot holds index 7 (400 DPI), so reading any slot but the one the case writes
        // would show 400 instead of the expected value.
        profile.XYSettingValueX = {7, 7, 7, 7, 7, 7, 7, 7};
        profile.XYSettingValueY = {3, 3, 3, 3, 3, 3, 3, 3}; // never shown
        profile.CurrentDPILevelValue = c.level;
        // Levels at or past kDpiLevelCount write slot 0 instead, so the level-8 and level-255
        // cases expect level 1's value (15 gives 800, 31 gives 1600).
        profile.XYSettingValueX[c.level < kDpiLevelCount ? c.level : 0] = c.xAtLevel;
        // The expected rates follow the first entry alone; no case varies the other two.
        profile.PollingRateValue = {c.polling, 0x55, 0xAA};
        // int{} makes the level print as a number rather than as a character.
        EXPECT_EQ(MakeOsdLines(profile, table), c.expected) << int{c.level};
    }
}

// OsdValueX gives the value line's design x from its length in characters and the control font
// face. With 宋体, five and four characters start at 34 and 44, against 16 and 34 for other faces;
// every other length starts at 50 for all faces. OsdRateX is 50 for six characters and 57
// otherwise.
TEST(OsdLinesTest, ValueAndRatePlacementByLengthAndFace) {
    struct Case {
        size_t length;
        int songTi;
        int other;
    };
    const Case cases[] = {{5, 34, 16}, {4, 44, 34}, {3, 50, 50}, {1, 50, 50}, {6, 50, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(OsdValueX(c.length, u"宋体"), c.songTi) << c.length;
        EXPECT_EQ(OsdValueX(c.length, u"Tahoma"), c.other) << c.length;
        EXPECT_EQ(OsdValueX(c.length, u"微软雅黑"), c.other) << c.length;
    }
    EXPECT_EQ(OsdRateX(6), 50); // "1000Hz" and up
    EXPECT_EQ(OsdRateX(5), 57); // "125Hz" to "500Hz"
    EXPECT_EQ(OsdRateX(7), 57);
}

// The in-memory screen with a work area of the test's choosing (a panel takes part of it).
class WorkAreaScreen final : public WindowSystem {
public:
    // Windows are created on the headless screen itself, so a test inspects them through `screen`;
    // only WorkArea answers from `work`, which a test sets before opening a display.
    explicit WorkAreaScreen(EventLoop& loop) : screen(loop) {}

    HeadlessWindowSystem screen;
    // Starts as the whole screen, as if no panel took space.
    Rect work = HeadlessWindowSystem::kScreen;

    std::unique_ptr<Window> CreateDialog(const WindowParams& params,
                                         WindowHandler& handler) override {
        return screen.CreateDialog(params, handler);
    }
    std::unique_ptr<Window> CreatePopup(const WindowParams& params,
                                        WindowHandler& handler) override {
        return screen.CreatePopup(params, handler);
    }
    Rect WorkArea() const override { return work; }
    Rect ScreenBounds() const override { return screen.ScreenBounds(); }
    int ScreenDpi() const override { return screen.ScreenDpi(); }
    Point CursorPos() const override { return screen.CursorPos(); }
    EventLoop& Loop() const override { return screen.Loop(); }
};

class Blank : public WindowHandler {
public:
    // Fills the whole canvas black whatever rect was asked for, so the main window paints
    // something.
    void OnPaint(Canvas& canvas, const Rect&) override { canvas.Fill(canvas.Bounds(), {0, 0, 0}); }
};

class OsdWindowTest : public ::testing::Test {
protected:
    // The tests assign ScreenScale and ControlFontFace, which outlive the fixture, so the state is
    // reset both before and after each test.
    OsdWindowTest() { ResetUiState(); }
    ~OsdWindowTest() override { ResetUiState(); }

    ManualEventLoop loop;
    WorkAreaScreen system{loop};
    // Binds to a member of `system`, which must be declared above to be constructed first.
    HeadlessWindowSystem& screen = system.screen;
};

constexpr Rgb kWhite{255, 255, 255};

// Leftmost column of `area` holding a white pixel.
std::optional<int> FirstWhiteColumn(const Canvas& canvas, const Rect& area) {
    // Scans column by column, so the first hit is the leftmost white pixel in any of the area's
    // rows; an empty area or one without white gives nullopt.
    for (int x = area.left; x < area.right; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            if (canvas.GetPixel(x, y) == kWhite) {
                return x;
            }
        }
    }
    return std::nullopt;
}

TEST_F(OsdWindowTest, PlacedAtTheBottomRightOfTheWorkAreaOnTopWithoutTakingTheFocus) {
    struct Case {
        float scale;
        Rect work;
        Rect bounds;
    };
    // The display is 180 by 140 design pixels, scaled and set against the work area's bottom-right
    // corner: at 1.5 it is 270 by 210, so in {0, 30, 1900, 1080} it sits at 1900 - 270 = 1630 and
    // 1080 - 210 = 870.
    const Case cases[] = {
        {1.0f, HeadlessWindowSystem::kScreen, {1740, 940, 1920, 1080}},
        {1.0f, {64, 0, 1920, 1040}, {1740, 900, 1920, 1040}},
        {1.5f, {0, 30, 1900, 1080}, {1630, 870, 1900, 1080}},
        {2.0f, HeadlessWindowSystem::kScreen, {1560, 800, 1920, 1080}},
    };
    Blank mainHandler;
    WindowParams mainParams;
    mainParams.bounds = {100, 100, 600, 400};
    // A shown, active main window lets the checks below tell whether opening the display took the
    // focus.
    std::unique_ptr<Window> main = screen.CreateDialog(mainParams, mainHandler);
    ASSERT_NE(main, nullptr);
    main->Show(true);
    ASSERT_EQ(screen.ActiveWindow(), main.get());
    for (const Case& c : cases) {
        ScreenScale = c.scale;
        system.work = c.work;
        // A new display for each case, so each placement comes from its own Open with that case's
        // scale and work area.
        COSDDialog osd(system);
        ASSERT_TRUE(osd.Open());
        Window* window = osd.GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Bounds(), c.bounds) << c.scale;
        EXPECT_TRUE(window->IsVisible());
        EXPECT_TRUE(window->IsTopMost());
        // The expected opacity is 128 out of 255.
        EXPECT_NEAR(window->Opacity(), 128.0 / 255.0, 1e-9);
        EXPECT_EQ(screen.ActiveWindow(), main.get()) << "the display took the focus";
        EXPECT_EQ(screen.Stack().front(), window);
        main->BringToFront();
        EXPECT_EQ(screen.Stack().front(), window) << "the main window covered the display";

        // Opening again keeps the one window; closing takes it away.
        ASSERT_TRUE(osd.Open());
        EXPECT_EQ(osd.GetWindow(), window);
        // After Close the stack holds only the main window again, so the next case starts from the
        // same screen.
        osd.Close();
        EXPECT_FALSE(osd.IsOpen());
        EXPECT_EQ(osd.GetWindow(), nullptr);
        EXPECT_EQ(screen.Stack(), std::vector<Window*>{main.get()});
    }
}

TEST_F(OsdWindowTest, PaintsTheLinesInWhiteOnItsColourWithTheValuePlacedByLengthAndFace) {
    struct Case {
        float scale;
        std::u16string face;
        std::u16string value;
        int designX;
    };
    const Case cases[] = {
        {1.0f, u"Tahoma", u"26000", 16}, {1.0f, u"宋体", u"26000", 34},
        {1.0f, u"Tahoma", u"1600", 34},  {1.0f, u"宋体", u"1600", 44},
        {1.0f, u"Tahoma", u"800", 50},   {2.0f, u"Tahoma", u"26000", 16},
    };
    for (const Case& c : cases) {
        ScreenScale = c.scale;
        ControlFontFace = c.face;
        // Scaled turns design pixels into window pixels at the current ScreenScale; at 2.0 the
        // window is 360 by 280.
        const auto s = [&](int design) { return Scaled(design); };
        COSDDialog osd(system);
        ASSERT_TRUE(osd.Open());
        osd.SetLines({u"DPI-8", c.value, u"1000Hz"}, u"Profile 1");
        const Canvas shown = screen.Snapshot(*osd.GetWindow());
        ASSERT_EQ(shown.GetSize(), (Size{s(180), s(140)}));
        // Pixels just inside the corners hold the fill colour, not text.
        EXPECT_EQ(shown.GetPixel(1, 1), COSDDialog::kFill);
        EXPECT_EQ(shown.GetPixel(shown.Width() - 2, shown.Height() - 2), COSDDialog::kFill);

        // Each line draws white text in its band, starting at (or just after) its x.
        struct Band {
            int x;
            int top;
            int bottom;
        };
        const Band bands[] = {
            {58, 20, 44},        // level, font A
            {c.designX, 44, 92}, // value, font B
            {50, 92, 116},       // rate, 6 characters
            {57, 116, 140},      // profile name
        };
        // Each band is searched across the window's full width within its scaled rows; the first
        // white column must fall within nine design pixels from the band's x.
        for (const Band& b : bands) {
            const std::optional<int> first =
                FirstWhiteColumn(shown, {0, s(b.top), shown.Width(), s(b.bottom)});
            ASSERT_TRUE(first.has_value()) << "no text at y " << b.top;
            EXPECT_GE(*first, s(b.x)) << "y " << b.top;
            EXPECT_LT(*first, s(b.x + 9)) << "y " << b.top;
        }
    }
}

TEST_F(OsdWindowTest, LinesGivenBeforeOpeningAreShownAndNewLinesRepaint) {
    COSDDialog osd(system);
    // Given in window pixels without Scaled, like the comparisons below.
    const Rect valueBand{0, 44, 180, 92};
    const auto valueStart = [&] {
        // Gives -1 when the band holds no white, which fails the GE check below.
        return FirstWhiteColumn(screen.Snapshot(*osd.GetWindow()), valueBand).value_or(-1);
    };
    // Lines set before Open are kept and painted once the window exists.
    osd.SetLines({u"DPI-1", u"800", u"125Hz"}, u"Work");
    ASSERT_TRUE(osd.Open());
    // "800" has three characters, which start at 50.
    EXPECT_GE(valueStart(), 50);
    osd.SetLines({u"DPI-1", u"26000", u"125Hz"}, u"Work");
    // A start left of 34 can only come from the five-character placement of a face other than 宋体
    // (16), so the new lines were painted without reopening.
    EXPECT_LT(valueStart(), 34);

    // A closed display keeps its lines for the next opening.
    osd.Close();
    // Reopening paints the lines kept since the last SetLines, so the value still starts between
    // 16 and 34.
    ASSERT_TRUE(osd.Open());
    EXPECT_LT(valueStart(), 34);
    EXPECT_GE(valueStart(), 16);
}

} // namespace
} // namespace zelkor9
