/*
 * Tests the rule that decides which header pages stay open, and the main pages dialog built from
 * reset settings for a given sensor. The fixture resets global UI state, fills every text slot
 * with "T" plus its number, resets all profiles and builds the DPI tables. It then opens a dialog
 * subclass that counts settled slider drags and reaches controls by numeric id. Tests click
 * controls through the headless window system and check bounds, visibility, texts and global
 * masks, or compare painted pixels with the background at two scales. Globals such as ScreenScale,
 * DpiHighlightMask and the skin root outlive a test, so the constructor and destructor set and
 * reset them.
 */
#include "model/DpiTable.h"
#include "model/Settings.h"
#include "model/TextNumbers.h"
#include "platform/gfx/Canvas.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "tests/support/TempDir.h"
#include "text/TextTable.h"
#include "ui/pages/CDPIRadioButton.h"
#include "ui/pages/CDPIValueShowControl.h"
#include "ui/pages/CMainPagesDlg.h"
#include "ui/pages/PageHeaders.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace zelkor9 {
namespace {

namespace fs = std::filesystem;

// Each id must be a header id, since the result of HeaderIndex is dereferenced without a check.
std::array<bool, kHeaderCount> OpenSet(std::initializer_list<unsigned> ids) {
    std::array<bool, kHeaderCount> open{};
    for (const unsigned id : ids) {
        open[*HeaderIndex(id)] = true;
    }
    return open;
}

struct HeaderCase {
    // The before set already holds the state after the click's own toggle. For example, clicking
    // 3002 while only 3001 is open has closed 3002 before the rule runs.
    std::initializer_list<unsigned> before; // the clicked header already toggled
    unsigned clicked;
    std::initializer_list<unsigned> after;
};

TEST(HeaderRule, KeepsAtMostTheFirstOpenPageOfTheSearchOrder) {
    const HeaderCase cases[] = {
        {{3001, 3002, 3011}, 3011, {3001, 3011}},       // 3001 is searched before 3002
        {{3012, 3013}, 3013, {3012, 3013}},             // nothing searched is open
        {{3001}, 3002, {3001}},                         // 3002 was closed by the click
        {{3004, 3003, 3014, 3001}, 3001, {3001, 3004}}, // later ones and the last column
        {{3002, 3012, 3014}, 3014, {3002, 3014}},       // 3014 also closes 3012
        {{3012, 3013, 3014}, 3014, {3012, 3013, 3014}}, // ... only when it keeps one
        {{3011, 3012, 3003}, 3003, {3011, 3003}},
        {{3003, 3013, 3012}, 3012, {3003, 3012}},
        {{3002, 3004, 3013}, 3013, {3002, 3013}},
        {{3002, 3004}, 1234, {3002, 3004}}, // no header
    };
    for (const HeaderCase& c : cases) {
        // In the first case, 3001 comes before 3002 in the search order, so 3002 closes while 3001
        // and the clicked 3011 stay open.
        EXPECT_EQ(ApplyHeaderRule(OpenSet(c.before), c.clicked), OpenSet(c.after))
            << "clicked " << c.clicked;
    }
}

// The dialog with what the tests look at.
class PagesDlg : public CMainPagesDlg {
public:
    using CMainPagesDlg::CMainPagesDlg;
    int settled = 0;

protected:
    // Counts each call, so a test can see how many times one drag settles.
    void OnSliderSettled() override { ++settled; }
};

class MainPagesTest : public ::testing::Test {
protected:
    // Global UI state and the DPI highlight mask are cleared first so nothing from an earlier test
    // leaks in. Profiles are reset with the numbered texts, so default names read "T" plus a
    // number.
    explicit MainPagesTest(uint16_t sensor = 0x3399) {
        ResetUiState();
        DpiHighlightMask = 0;
        SkinImage::SetRoot(ZELKOR9_APP_DIR);
        for (int n = 0; n < TextTable::kSize; ++n) {
            texts.Set(n, u"T" + DecimalText(n));
        }
        settings.sensorId = sensor;
        for (int p = 0; p < kProfileCount; ++p) {
            ResetProfile(settings.profiles[static_cast<size_t>(p)], p, texts, sensor);
        }
        BuildDpiTables(sensor, dpi);
    }
    ~MainPagesTest() override {
        // The dialog is destroyed first and then the loop's pending work runs, so anything its
        // teardown queued runs before the skin root and global state are reset.
        dialog.reset();
        loop.RunPending();
        SkinImage::SetRoot({});
        ResetUiState();
    }

    PagesDlg& Open() {
        dialog = std::make_unique<PagesDlg>(screen, MainPagesModel{settings, texts, dpi});
        EXPECT_TRUE(dialog->Create());
        // Creating the dialog builds the controls. ShowProfile then fills them from the current
        // profile, which is what the tests inspect.
        dialog->ShowProfile();
        return *dialog;
    }
    // Control `id` of the dialog; a missing one fails the test.
    template <class T> T& Get(unsigned id) const {
        // Throws rather than asserting so it can return a reference; googletest reports the
        // uncaught exception as a failure of the test.
        T* control = dialog->Find<T>(id);
        if (control == nullptr) {
            throw std::runtime_error("no control " + std::to_string(id));
        }
        return *control;
    }
    Point ScreenAt(Point client) const { return dialog->GetWindow()->ClientToScreen(client); }
    // Integer division rounds the centre down, so a control with an even width is hit just left of
    // its middle.
    static Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void ClickControl(unsigned id) {
        screen.Click(ScreenAt(Centre(Get<CControlBase>(id).GetBounds())));
    }

    test::TempDir data;
    TextTable texts;
    Settings settings{data.path(), texts};
    DpiTable dpi;
    ManualEventLoop loop;
    // Built on the loop declared just before it. The dialog is declared last, so it is also
    // destroyed before both.
    HeadlessWindowSystem screen{loop};
    std::unique_ptr<PagesDlg> dialog;
};

TEST_F(MainPagesTest, OpeningLiftOffShowsItsPageAndPushesTheHeadersBelowDown) {
    PagesDlg& d = Open();
    const Rect debounceBefore = Get<CControlBase>(3012).GetBounds();
    ASSERT_TRUE(d.IsHeaderOpen(3001));

    ClickControl(3011);
    EXPECT_TRUE(d.IsHeaderOpen(3001));
    EXPECT_TRUE(d.IsHeaderOpen(3011));
    const Rect header = Get<CControlBase>(3011).GetBounds();
    const CControlBase& radio = Get<CControlBase>(3510);
    EXPECT_TRUE(radio.IsDrawn());
    EXPECT_GT(radio.GetBounds().top, header.bottom);
    EXPECT_LT(radio.GetBounds().bottom, Get<CControlBase>(3012).GetBounds().top);
    // Opening the lift-off page pushes the debounce header down by 36 pixels. Closing it must
    // restore the exact previous bounds.
    EXPECT_EQ(Get<CControlBase>(3012).GetBounds().top, debounceBefore.top + 36);
    EXPECT_TRUE(Get<CControlBase>(3290).IsDrawn()); // the DPI page stays

    ClickControl(3011);
    EXPECT_FALSE(Get<CControlBase>(3510).IsDrawn());
    EXPECT_EQ(Get<CControlBase>(3012).GetBounds(), debounceBefore);
}

TEST_F(MainPagesTest, ShowsTheListedProfilesAsTabsInListOrder) {
    settings.config.SetProfileShowCount(3);
    const std::array<int, kProfileCount> order{2, 0, 4, 1, 3};
    for (int i = 0; i < kProfileCount; ++i) {
        settings.config.SetProfileShowList(i, order[static_cast<size_t>(i)]);
    }
    settings.config.SetCurrentProfile(4);
    settings.profiles[4].Buttons[15].Name = u"Sixteenth";
    Open();

    int lastLeft = -1;
    for (int i = 0; i < 3; ++i) {
        const int profile = order[static_cast<size_t>(i)];
        // Tab ids are 2049 plus the profile number, and each tab's text is the numbered text 85
        // plus the profile. Left edges must increase in the order of the show list: 2, then 0,
        // then 4.
        const auto& tab = Get<CTabControl>(2049u + static_cast<unsigned>(profile));
        EXPECT_TRUE(tab.IsDrawn());
        EXPECT_EQ(tab.GetText(), u"T" + DecimalText(85 + profile));
        EXPECT_GT(tab.GetBounds().left, lastLeft);
        lastLeft = tab.GetBounds().left;
        EXPECT_EQ(tab.IsSelected(), profile == 4);
    }
    // Profiles 1 and 3 are outside the first three entries of the show list, so their tabs are not
    // drawn.
    EXPECT_FALSE(Get<CControlBase>(2050).IsDrawn());
    EXPECT_FALSE(Get<CControlBase>(2052).IsDrawn());
    // The combo shows the current profile's name. Profile 4 gives T89, that is 85 + 4, and button
    // 16 of the same profile shows its custom name.
    EXPECT_EQ(Get<CComboButton>(3100).DisplayText(), u"T89");
    EXPECT_EQ(Get<CComboButton>(2028).DisplayText(), u"Sixteenth");
}

TEST_F(MainPagesTest, PollingPageChecksTheRadioOfTheRateClass) {
    struct Case {
        int rateClass;
        uint8_t index;
        uint32_t bit;
        bool sevenRadios;
        bool eighthRadio;
    };
    const Case cases[] = {
        {1, 0, 0x10000, false, false}, {1, 2, 0x40000, false, false}, {1, 6, 0x80000, false, false},
        {4, 4, 0x10, true, false},     {4, 6, 0x20, true, false},     {8, 3, 0x08, true, true},
        {8, 6, 0x40, true, true},      {8, 9, 0x40, true, true},
    };
    PagesDlg& d = Open();
    for (const Case& c : cases) {
        settings.Current().PollingRateValue = {c.index, 0, 0};
        d.SetRateClass(c.rateClass);
        d.ShowProfile();
        SCOPED_TRACE("class " + std::to_string(c.rateClass) + " index " + std::to_string(c.index));
        // Only the rate bits of the shared radio mask are compared. Class 1 uses the bits from
        // 0x10000 up, and index 6 and index 9 of class 8 check the same radio, 0x40.
        EXPECT_EQ(RadioGroupMask & 0xF007Fu, c.bit);
        EXPECT_EQ(Get<CControlBase>(3034).Shown() != 0, c.sevenRadios);
        EXPECT_EQ(Get<CControlBase>(3040).Shown() != 0, c.eighthRadio);
        EXPECT_EQ(Get<CControlBase>(3152).Shown() != 0, c.eighthRadio);
        EXPECT_EQ(Get<CControlBase>(3030).Shown() != 0, !c.sevenRadios);
        for (unsigned i = 0; i < 4; ++i) { // only the text of the checked rate
            EXPECT_EQ(Get<CControlBase>(3142 + i).Shown() != 0, c.bit == (0x10000u << i));
        }
    }
}

TEST_F(MainPagesTest, DpiSectionShowsLevelsFromTheSensorTable) {
    ProfileSettings& profile = settings.Current();
    profile.XYSettingValueX[0] = 99;
    profile.XYSettingValueY[0] = 7;
    // Bits 0, 1 and 3 are set, so level radios 3290, 3291 and 3293 are enabled and their check
    // buttons checked.
    profile.DPIOffOnFlagValue = 0x0B; // levels 1, 2 and 4
    profile.CurrentDPILevelValue = 3;
    PagesDlg& d = Open();

    EXPECT_EQ(d.CurrentDpiLevel(), 3);
    EXPECT_EQ(Get<CDPIRadioButton>(3290).NumberText(), u"5000");
    EXPECT_EQ(Get<CDPIValueShowControl>(3300).XIndex(), 99);
    EXPECT_EQ(Get<CDPIValueShowControl>(3300).YIndex(), 7);
    EXPECT_EQ(Get<CDPIValueShowControl>(3300).Steps(), dpi.StepCount());
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        const bool enabled = ((0x0Bu >> k) & 1u) != 0;
        const auto& level = Get<CDPIRadioButton>(3290 + k);
        EXPECT_EQ(level.Disabled() != 0, !enabled) << k;
        EXPECT_EQ(Get<CCheckButton>(3260 + k).GetCheck() != 0, enabled) << k;
        // The current level, 3, is drawn red and the others grey, whether or not they are enabled.
        EXPECT_EQ(level.TextColour(), k == 3 ? (Rgb{255, 0, 0}) : (Rgb{180, 180, 180})) << k;
        EXPECT_EQ(Get<CColorSelectButton>(3270 + k).GetColor(),
                  Rgb::FromColorRef(profile.DPILevelIndication[k]));
    }
}

TEST_F(MainPagesTest, CapturingWhatWasShownLeavesTheProfileUnchanged) {
    ProfileSettings& profile = settings.Current();
    profile.SetAngleSnap(1);
    profile.SetMotionWakeup(1);
    profile.SetKeyDebounce(30);
    profile.SetPowerDownTime(5);
    profile.SetScrollWheelPageEnable(1);
    profile.SetLiftDetectionHeight(1);
    profile.SetTiltSpeed(3);
    profile.SetPointerSpeed(7);
    profile.DPIOffOnFlagValue = 0x85;
    profile.CurrentDPILevelValue = 2;
    // Effects other than 1, 4 and 10 share one direction; those three keep their own.
    profile.Lighting1ModeValue = {3, 0, 0};
    profile.Lighting1Direction = {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0};
    const ProfileSettings before = profile;
    PagesDlg& d = Open();

    // Capturing reads every control back into the profile. The equality shows that showing and
    // capturing lose none of the values set above.
    d.CaptureProfile();
    EXPECT_EQ(settings.Current(), before);
}

TEST_F(MainPagesTest, DraggingTheDebounceSliderShowsItsValueAndSettlesOnce) {
    PagesDlg& d = Open();
    ClickControl(3012);
    ASSERT_TRUE(d.IsHeaderOpen(3012));
    const Rect thumb = Get<CSliderControl>(3530).ThumbRect();
    const Rect track = Get<CSliderControl>(3530).GetBounds();

    screen.MoveMouse(ScreenAt(Centre(thumb)));
    screen.Press(MouseButton::Left);
    // The drag goes past the right end of the track, so the value is clamped at the top of the
    // range and shown while the button is still held.
    screen.MoveMouse(ScreenAt({track.right + 40, Centre(thumb).y}));
    EXPECT_EQ(Get<CStaticText>(3532).DisplayText(), u"30ms");
    // Moving the thumb alone does not settle it.
    EXPECT_EQ(d.settled, 0);
    screen.Release(MouseButton::Left);

    screen.MoveMouse(ScreenAt({track.right + 45, track.bottom + 30}));
    screen.MoveMouse(ScreenAt({track.right + 50, track.bottom + 30}));
    // Settling is counted once after the release, though two moves follow it.
    EXPECT_EQ(d.settled, 1);
}

// Paints the window at a scale and leaves the picture in /tmp for a look.
class MainPagesPaint : public MainPagesTest, public ::testing::WithParamInterface<float> {
protected:
    // Profiles are reset again after the English texts load, because the base constructor reset
    // them with the numbered texts.
    MainPagesPaint() : MainPagesTest(0x3104) { // no lift-off header
        ScreenScale = GetParam();
        LoadEnglish();
        for (int p = 0; p < kProfileCount; ++p) {
            ResetProfile(settings.profiles[static_cast<size_t>(p)], p, texts, 0x3104);
        }
        settings.config.SetProfileShowCount(3);
    }
    // The shipped English texts, read the way the program reads a language.
    void LoadEnglish() {
        // The English file is copied under the name the loader reads, in a temporary directory. If
        // it fails to load, the numbered texts and the current font stay in use.
        test::TempDir language;
        fs::create_directories(language.path() / "config");
        fs::copy_file(fs::path(ZELKOR9_APP_DIR) / "config" / "Lan_EN.txt",
                      language.path() / "config" / "Lan.txt");
        ControlFont font;
        if (LoadLanguage(language.path(), ScreenScale, texts, font).loaded) {
            SetControlFont(font);
        }
    }
    Canvas Picture() {
        // Pending paints are flushed first so the snapshot shows the current state, not an older
        // frame.
        screen.PaintPending();
        return screen.Snapshot(*dialog->GetWindow());
    }
    bool ShowsBackground(const Canvas& picture, Point p) const {
        // The background cache is what the window shows where no control or page draws. A match
        // means nothing covers that point.
        return picture.GetPixel(p.x, p.y) == dialog->BackgroundCache().GetPixel(p.x, p.y);
    }
};

TEST_P(MainPagesPaint, DrawsTheMouseAndTheDpiBoxOnlyWhileItsPageIsOpen) {
    PagesDlg& d = Open();
    const float s = ScreenScale;
    // Design coordinates are scaled and truncated toward zero, as a cast to int does.
    const auto at = [s](int x, int y) {
        return Point{static_cast<int>(static_cast<float>(x) * s),
                     static_cast<int>(static_cast<float>(y) * s)};
    };
    const Point mouseBody = at(637, 400);
    // The point lies on the DPI box's bottom edge below all closed headers, so no header covers it
    // once the page closes.
    const Point dpiBoxEdge = at(1000, 114 + 195); // bottom edge, below every closed header
    Canvas open = Picture();
    EXPECT_FALSE(ShowsBackground(open, mouseBody));
    EXPECT_FALSE(ShowsBackground(open, dpiBoxEdge));
    // Only 2.0 is above 1.5 of the two scales run, so each scale writes its own file.
    const std::string name = s > 1.5f ? "/tmp/main-pages-2.0.png" : "/tmp/main-pages-1.0.png";
    EXPECT_TRUE(open.SavePng(name));

    ClickControl(3001);
    // Control 3400 is hidden by hand and the dialog invalidated before the closed picture is
    // taken.
    Get<CControlBase>(3400).SetVisible(0);
    d.Invalidate();
    Canvas closed = Picture();
    EXPECT_TRUE(ShowsBackground(closed, mouseBody));
    EXPECT_TRUE(ShowsBackground(closed, dpiBoxEdge));
}

// The paint test runs once at scale 1.0 and once at scale 2.0.
INSTANTIATE_TEST_SUITE_P(Scales, MainPagesPaint, ::testing::Values(1.0f, 2.0f));

} // namespace
} // namespace zelkor9
