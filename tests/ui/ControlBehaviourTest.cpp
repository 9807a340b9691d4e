// The controls' state machines on their own: no window, no pixels. A recorder stands in for
// the dialog and collects the notifications.
#include "tests/ui/ToolkitFixture.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CLinkButton.h"
#include "ui/toolkit/CPowerManageButton.h"
#include "ui/toolkit/CRadioButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/CVScrollBar.h"
#include "ui/toolkit/CVerticalSliderControl.h"

#include <gtest/gtest.h>

namespace zelkor9::test {
namespace {

using Notes = std::vector<Sent>;

// Calls ResetUiState on construction and on destruction, so each test starts from the shared UI
// state that ResetUiState sets and hands the same state on. Tests below assign globals such as
// ScreenScale and RadioGroupMask directly and rely on this.
class ControlTest : public ::testing::Test {
protected:
    ControlTest() { ResetUiState(); }
    ~ControlTest() override { ResetUiState(); }
    // Recorder passed as the parent of every control. Take returns the notifications gathered
    // since the last Take, so tests call it to drain them before the next check.
    Recorder host;
};

// ---------------------------------------------------------------------------------------
// Scale rule

TEST(ScaleRuleTest, FullScreenClientAreaPicksTheScale) {
    struct Case {
        int width, height;
        float scale;
    };
    // Both dimensions must pass a threshold for a larger scale. For example, 1920 x 1201 gives
    // 1.5, but 1800 x 1500 stays 1.0 because the width is not past 1800. In the same way, 2400 x
    // 1601 stays 1.5 and 2401 x 1600 stays 1.5, while 2560 x 1601 gives 2.0. A zero-sized area
    // falls back to 1.0.
    const Case cases[] = {
        {1920, 1050, 1.0f}, {1920, 1200, 1.0f}, {1920, 1201, 1.5f}, {2560, 1400, 1.5f},
        {2560, 1601, 2.0f}, {2401, 1600, 1.5f}, {1800, 1500, 1.0f}, {1801, 1201, 1.5f},
        {2400, 1601, 1.5f}, {3840, 2100, 2.0f}, {0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenScaleFor(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

TEST(ScaleRuleTest, DpiScaleAndScaledCoordinatesTruncate) {
    EXPECT_EQ(DpiScaleFor(96), 1.0f);
    EXPECT_EQ(DpiScaleFor(144), 1.5f);
    EXPECT_EQ(DpiScaleFor(0), 1.0f); // unknown
    // At 1.5, each coordinate is multiplied and truncated: 7 gives 10.5, so 10.
    ScreenScale = 1.5f;
    EXPECT_EQ(Scaled(7), 10);
    // Each edge is scaled separately: 3 becomes 4.5, so 4, and 161 becomes 241.5, so 241.
    EXPECT_EQ(ScaledRect(1, 3, 161, 25), (Rect{1, 4, 241, 37}));
    // Resets here so the second half does not start with ScreenScale at 1.5.
    ResetUiState();

    ManualEventLoop loop;
    HeadlessWindowSystem screen(loop);
    // The scale is set to 2.0 first so the checks prove that InitScreenScale overwrote it rather
    // than leaving it.
    ScreenScale = 2.0f;
    InitScreenScale(screen); // 1920 x 1080 at 96 dpi
    EXPECT_EQ(ScreenScale, 1.0f);
    EXPECT_EQ(DpiScale, 1.0f);
    ResetUiState();
}

// ---------------------------------------------------------------------------------------
// Common state machine and the buttons

TEST_F(ControlTest, CheckButtonTogglesOnlyOnAReleaseInside) {
    // The bounds are 10..21 on both axes, so (15, 15) is inside and (40, 40) is outside.
    CCheckButton check(&host, 3501, {10, 10, 21, 21}, u"", 0);
    EXPECT_TRUE(check.OnMouseMove(0, 15, 15));
    EXPECT_EQ(check.MouseState(), kStateOver);
    EXPECT_TRUE(check.OnLButtonDown(1, 15, 15));
    EXPECT_EQ(check.OnMouseMove(1, 40, 40), false); // pressed: moves change nothing
    // A release outside still returns true and resets the state to normal, but it does not toggle
    // and does not send Clicked. Only the press was reported.
    EXPECT_TRUE(check.OnLButtonUp(0, 40, 40));      // released outside
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_EQ(check.MouseState(), kStateNormal);
    // Each Sent holds the control id, a value and the notification kind.
    EXPECT_EQ(host.Take(), (Notes{{3501, 0, NotifyPressed}}));

    // A press and release inside toggles 0 to 1 and adds Clicked after Pressed.
    check.OnLButtonDown(1, 15, 15);
    check.OnLButtonUp(0, 15, 15);
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(host.Take(), (Notes{{3501, 0, NotifyPressed}, {3501, 0, NotifyClicked}}));

    // The state is set before the handler runs.
    int seen = -1;
    // The handler runs during OnLButtonUp. This third click toggles 1 back to 0, so seeing 0
    // proves the toggle happens before Clicked is sent.
    host.onMessage = [&](const Message& m) {
        if (m.lParam == NotifyClicked) {
            seen = check.GetCheck();
        }
    };
    check.OnLButtonDown(1, 15, 15);
    check.OnLButtonUp(0, 15, 15);
    EXPECT_EQ(seen, 0);

    // Drains the notifications of the previous click so the emptiness check below covers only the
    // disabled calls.
    host.Take();
    // While disabled, every handler returns false, the check value stays at the 0 left by the last
    // toggle, and nothing is reported.
    check.SetDisabled(1);
    EXPECT_FALSE(check.OnMouseMove(0, 15, 15));
    EXPECT_FALSE(check.OnLButtonDown(1, 15, 15));
    EXPECT_FALSE(check.OnLButtonUp(0, 15, 15));
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_TRUE(host.Take().empty());
}

TEST_F(ControlTest, CheckButtonFrames) {
    CCheckButton check(&host, 3001, {0, 0, 10, 10}, u"caption", 0);
    struct Case {
        int state, checked, frame;
    };
    // When checked, the frame is Down in every mouse state. When unchecked, mouse states 0, 1 and
    // 2 map to Normal, Over and Down.
    const Case cases[] = {{0, 0, CCheckButton::kFrameNormal}, {1, 0, CCheckButton::kFrameOver},
                          {2, 0, CCheckButton::kFrameDown},   {0, 1, CCheckButton::kFrameDown},
                          {1, 1, CCheckButton::kFrameDown},   {2, 1, CCheckButton::kFrameDown}};
    for (const Case& c : cases) {
        check.SetMouseState(c.state);
        check.SetCheck(c.checked);
        EXPECT_EQ(check.Frame(), c.frame) << c.state << "/" << c.checked;
    }
    // With a single caption, every frame shows it. After SetTexts, the Down frame shows the second
    // text and the other frames show the first, which GetText also returns.
    EXPECT_EQ(check.FrameText(CCheckButton::kFrameDown), u"caption");
    check.SetTexts(u"Off", u"On");
    EXPECT_EQ(check.GetText(), u"Off");
    EXPECT_EQ(check.FrameText(CCheckButton::kFrameOver), u"Off");
    EXPECT_EQ(check.FrameText(CCheckButton::kFrameDown), u"On");
    // The Down frame is yellow by default until SetCheckedColourWhite switches it to white.
    EXPECT_EQ(check.FrameColour(CCheckButton::kFrameDown), (Rgb{255, 255, 0}));
    check.SetCheckedColourWhite();
    EXPECT_EQ(check.FrameColour(CCheckButton::kFrameDown), (Rgb{255, 255, 255}));
}

TEST_F(ControlTest, RadioClickReplacesItsGroupsBitsOnly) {
    struct Case {
        uint32_t before;
        unsigned id;
        uint32_t after;
    };
    // In each row, the click clears the bits of its id's group and sets that id's bit. For
    // example, 0xFFFFFFFF loses bits 0 to 6 (0xFFFFFF80) and gains bit 2 (0xFFFFFF84). Bits of
    // other groups survive.
    const Case cases[] = {
        {0x0030007F, 3036, 0x00300004}, // bits 0-6 cleared, bit 2 set, other groups kept
        {0xFFFFFFFF, 3036, 0xFFFFFF84},
        {0x00000080, 2010, 0x00000100}, // wheel mode
        {0x00100000, 3511, 0x00200000}, // lift-off distance
        {0x0000E000, 2032, 0x00004000},
        {0x12345678, 3100, 0x12345678}, // in no group: only notifies
    };
    for (const Case& c : cases) {
        RadioGroupMask = c.before;
        // A fresh button per case, so IsSelected reflects only this click.
        CRadioButton radio(&host, c.id, {0, 0, 15, 15}, u"");
        radio.OnLButtonDown(1, 5, 5);
        radio.OnLButtonUp(0, 5, 5);
        EXPECT_EQ(RadioGroupMask, c.after) << std::hex << c.before << " " << std::dec << c.id;
        EXPECT_EQ(host.Take().back(), (Sent{c.id, 0, NotifyClicked}));
        // Only ids that GroupOf places in a group report themselves as selected after the click.
        EXPECT_EQ(radio.IsSelected(), CRadioButton::GroupOf(c.id).has_value());
    }
    RadioGroupMask = 0;
    // A lone release at x 50, outside the 15-pixel bounds, must leave the mask untouched.
    CRadioButton radio(&host, 3040, {0, 0, 15, 15}, u"");
    radio.OnLButtonUp(0, 50, 5); // outside
    EXPECT_EQ(RadioGroupMask, 0u);
}

TEST_F(ControlTest, ImageButtonClickCarriesItsIdAndTheListButtonReportsEveryMove) {
    CImageButton list(&host, 3502, {0, 0, 69, 20}, u"", 0);
    CImageButton other(&host, 2047, {0, 0, 69, 20}, u"", 0);
    for (int x : {5, 6, 7}) {
        list.OnMouseMove(0, x, 5);
        other.OnMouseMove(0, x, 5);
    }
    // Only id 3502 reports Hover, once per move inside, even though its state does not change
    // between moves. Id 2047 stays silent.
    EXPECT_EQ(host.Take(),
              (Notes{{3502, 0, NotifyHover}, {3502, 0, NotifyHover}, {3502, 0, NotifyHover}}));
    list.OnMouseMove(0, 100, 5); // outside: state 0, no report
    EXPECT_TRUE(host.Take().empty());
    other.OnLButtonDown(1, 5, 5);
    other.OnLButtonUp(0, 5, 5);
    // The Clicked of this button carries its own id as the value, while Pressed carries 0.
    EXPECT_EQ(host.Take(), (Notes{{2047, 0, NotifyPressed}, {2047, 2047, NotifyClicked}}));
}

TEST_F(ControlTest, LinkReportsEnterAndLeaveOncePerCrossing) {
    CLinkButton link(&host, 1234, {0, 0, 50, 10}, u"web", 0);
    // The id passed to the constructor is not used. The link always takes kId, which is 3503 in
    // the notes below.
    EXPECT_EQ(link.Id(), CLinkButton::kId);
    for (int x : {5, 6, 60, 61, 7}) {
        link.OnMouseMove(0, x, 5);
    }
    // Moves to x 5 and 6 give one Enter, moves to 60 and 61 give one Leave, and x 7 enters again.
    EXPECT_EQ(host.Take(), (Notes{{3503, 0, NotifyHoverEnter},
                                  {3503, 0, NotifyHoverLeave},
                                  {3503, 0, NotifyHoverEnter}}));
    link.OnLButtonDown(1, 5, 5);
    link.OnMouseMove(1, 60, 5); // pressed: no leave
    EXPECT_EQ(host.Take(), (Notes{{3503, 0, NotifyPressed}}));
}

TEST_F(ControlTest, ComboReportsTheFirstFiveMovesThenOneLeave) {
    constexpr unsigned kGroup = 1028;
    // The first id, 1028, is the group message and 2013 is the button's own id. Hover notes use
    // the group as the number and the own id as the value.
    CComboButton combo(&host, kGroup, 2013, {0, 0, 190, 25}, u"", 0);
    for (int i = 0; i < 8; ++i) {
        combo.OnMouseMove(0, 10 + i, 10);
    }
    // Eight moves inside give only five reports, then reporting stops until the pointer leaves.
    EXPECT_EQ(host.Take(), Notes(5, Sent{kGroup, 2013, NotifyHoverEnter}));
    combo.OnMouseMove(0, 300, 10);
    combo.OnMouseMove(0, 301, 10);
    // Two moves outside produce a single Leave.
    EXPECT_EQ(host.Take(), (Notes{{kGroup, 2013, NotifyHoverLeave}}));
    // Counting starts again after leaving.
    combo.OnMouseMove(0, 10, 10);
    EXPECT_EQ(host.Take(), (Notes{{kGroup, 2013, NotifyHoverEnter}}));

    // While its popup is open, leaving is not reported.
    combo.SetOpen(true);
    combo.OnMouseMove(0, 300, 10);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_TRUE(combo.Highlighted());

    // The press is the button's own notification; the click goes to the group message.
    combo.SetOpen(false);
    combo.OnLButtonDown(1, 10, 10);
    combo.OnLButtonUp(0, 10, 10);
    EXPECT_EQ(host.Take(), (Notes{{2013, 0, NotifyPressed}, {kGroup, 2013, NotifyClicked}}));
    // With the disabled look, the shown text is replaced by a fixed string.
    combo.SetDisabledLook(true);
    EXPECT_EQ(combo.ShownText(), u"Disable");
}

TEST_F(ControlTest, TabsSelectTheirIndexAndReportRightClicks) {
    CTabControl tab(&host, 2051, {0, 0, 110, 30}, u"Profile 3", 0);
    CTabControl sub(&host, 3008, {0, 40, 110, 70}, u"", 0);
    tab.OnLButtonDown(1, 5, 5);
    tab.OnLButtonUp(0, 5, 5);
    // The sub tab receives only a release, with no press, and still sets CurrentSubTab.
    sub.OnLButtonUp(0, 5, 45);
    // Id 2051 selects main tab 2 and id 3008 selects sub tab 8.
    EXPECT_EQ(CurrentMainTab, 2);
    EXPECT_EQ(CurrentSubTab, 8);
    tab.OnRButtonUp(0, 5, 5);
    // A right click is reported with the tab's id as the value.
    EXPECT_EQ(host.Take().back(), (Sent{2051, 2051, NotifyRightClicked}));

    struct Case {
        unsigned id;
        int current, state, frame;
    };
    // A tab whose index is current shows Selected, or SelectedOver while hovered. An unselected
    // tab that is pressed also shows Selected. The sub-tab row gives Selected even when hovered.
    const Case cases[] = {
        {2051, 2, 0, CTabControl::kFrameSelected}, {2051, 2, 1, CTabControl::kFrameSelectedOver},
        {2051, 1, 2, CTabControl::kFrameSelected}, {2051, 1, 1, CTabControl::kFrameOver},
        {3008, 8, 1, CTabControl::kFrameSelected}, {3008, 0, 0, CTabControl::kFrameNormal},
    };
    for (const Case& c : cases) {
        CTabControl t(&host, c.id, {0, 0, 10, 10}, u"", 0);
        // Both globals are set so one value serves whichever kind of tab the id is.
        CurrentMainTab = c.current;
        CurrentSubTab = c.current;
        t.SetMouseState(c.state);
        EXPECT_EQ(t.Frame(), c.frame) << c.id << " " << c.current << " " << c.state;
    }
}

// ---------------------------------------------------------------------------------------
// Sliders

TEST_F(ControlTest, SliderStopsAndSnapping) {
    CSliderControl slider(&host, 2041, {0, 0, 100, 13}, 5, 0, 0, u"");
    // With no thumb widths, the 100 pixels are split into four equal gaps.
    EXPECT_EQ(slider.Stops(), (std::vector<int>{0, 25, 50, 75, 100}));
    struct Case {
        int x, index;
    };
    // The index changes at x 12, 37, 62 and 87, which is half a pixel below each midpoint (such as
    // 12.5). Points outside the range stay at the end indices.
    const Case cases[] = {{-50, 0}, {11, 0}, {12, 1}, {36, 1}, {37, 2},
                          {61, 2},  {62, 3}, {86, 3}, {87, 4}, {500, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(slider.Snap(c.x), c.index) << c.x;
    }
    // Thumb widths shift the ends: the lighting speed slider, 3 stops.
    CSliderControl speed(&host, 3200, {42, 67, 187, 80}, 3, 6, 7, u"");
    // The end stops are moved in by the thumb widths: 42 + 6 = 48 and 187 - 7 = 180. The middle
    // stop is (48 + 180) / 2 = 114.
    EXPECT_EQ(speed.Stops(), (std::vector<int>{48, 114, 180}));
    // Fewer than two stops: everything snaps to 0 and nothing divides by zero.
    CSliderControl one(&host, 1, {0, 0, 100, 13}, 1, 0, 0, u"");
    CSliderControl none(&host, 2, {0, 0, 100, 13}, 0, 0, 0, u"");
    EXPECT_EQ(one.Snap(90), 0);
    EXPECT_EQ(none.Snap(90), 0);
    // With no stops, SetIndex cannot move the index away from 0.
    none.SetIndex(3);
    EXPECT_EQ(none.GetIndex(), 0);
}

TEST_F(ControlTest, SliderDragFollowsThePointerAndStaysAtTheEndPastIt) {
    CSliderControl slider(&host, 3530, {0, 0, 100, 13}, 5, 6, 7, u"");
    slider.SetIndex(1);
    const Rect thumb = slider.ThumbRect();
    // The thumb extends 6 pixels left and 7 pixels right of the current stop.
    EXPECT_EQ(thumb, (Rect{slider.Stops()[1] - 6, 0, slider.Stops()[1] + 7, 13}));

    // A press 2 pixels inside the thumb starts a drag.
    slider.OnLButtonDown(1, thumb.left + 2, 5);
    EXPECT_TRUE(slider.IsDragging());
    slider.OnMouseMove(1, 60, 5);
    for (int x : {120, 200, 300}) {
        EXPECT_TRUE(slider.DragTo(x));
        EXPECT_EQ(slider.GetIndex(), 4);
    }
    // Every drag step is reported with the index as the value, even when the index stays at 4 past
    // the end.
    EXPECT_EQ(host.Take(), (Notes{{3530, 0, NotifyPressed},
                                  {3530, 3, NotifyDragging},
                                  {3530, 4, NotifyDragging},
                                  {3530, 4, NotifyDragging},
                                  {3530, 4, NotifyDragging}}));
    // The drag position is held at 94 (100 - 6) instead of following the pointer to 300.
    EXPECT_EQ(slider.DragX(), 100 - 6);
    // Releasing outside ends the drag and keeps index 4. DragTo then refuses to move anything.
    slider.OnLButtonUp(0, 300, 5); // outside: the drag ends where it is
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_FALSE(slider.DragTo(10));
    EXPECT_EQ(slider.GetIndex(), 4);

    // A press beside the thumb does not drag; the release snaps to the stop there.
    slider.OnLButtonDown(1, 30, 5);
    EXPECT_FALSE(slider.IsDragging());
    slider.OnLButtonUp(0, 30, 5);
    EXPECT_EQ(slider.GetIndex(), slider.Snap(30));
    EXPECT_EQ(host.Take().back(), (Sent{3530, 0, NotifyClicked}));
}

TEST_F(ControlTest, VerticalSliderValueFromPoint) {
    CVerticalSliderControl bar(&host, 3280, {0, 0, 12, 110}, 10, 0, 0, u"");
    struct Case {
        int y, value;
    };
    // The rows fit 11-pixel bands (110 / 10) counted down from the top: 55 / 11 = 5, so 9 - 5 = 4.
    // Points beyond either end clamp to 9 or 0.
    const Case cases[] = {{-5, 9}, {0, 9}, {10, 9}, {11, 8}, {55, 4}, {109, 0}, {110, 0}, {500, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar.ValueFromPoint(c.y), c.value) << c.y;
    }
    // The move to y 20 sets value 8 and reports it. The release keeps 8 and reports Clicked with
    // value 0.
    bar.OnLButtonDown(1, 5, 100);
    bar.OnMouseMove(1, 5, 20);
    bar.OnLButtonUp(0, 5, 20);
    EXPECT_EQ(bar.GetValue(), 8);
    EXPECT_EQ(
        host.Take(),
        (Notes{{3280, 0, NotifyPressed}, {3280, 8, NotifyDragging}, {3280, 0, NotifyClicked}}));
}

// ---------------------------------------------------------------------------------------
// Power dial and battery

TEST_F(ControlTest, PowerDialSectors) {
    struct Case {
        float scale;
        Point design; // design pixels from the dial's top-left
        int sector;   // -1: nothing changes
    };
    // The cases cover the lower left (sector 0), the upper left (1), the split between 3 and 4 at
    // x 70/71, the right side (7) and the apex, which belongs to 0. The two corners hit no sector.
    const Case cases[] = {
        {1.0f, {20, 68}, 0}, {1.0f, {12, 50}, 1},   {1.0f, {70, 40}, 3}, // on the 3/4 edge
        {1.0f, {71, 40}, 4}, {1.0f, {125, 60}, 7},  {1.0f, {70, 71}, 0}, // the apex
        {1.0f, {2, 2}, -1},  {1.0f, {135, 74}, -1},                      // corners
        {1.5f, {70, 40}, 3}, {2.0f, {125, 60}, 7},  {2.0f, {2, 2}, -1},
    };
    for (const Case& c : cases) {
        ScreenScale = c.scale;
        // The dial is laid out in design pixels and scaled with the current ScreenScale, so the
        // same design points are tested at each scale.
        const Rect bounds = {Scaled(100), Scaled(50), Scaled(100 + 138), Scaled(50 + 76)};
        CPowerManageButton dial(&host, 0, bounds, u"", 0);
        // Presets sector 6 so a miss shows up as 6 unchanged.
        dial.SetSelectedSector(6);
        const int x = bounds.left + Scaled(c.design.x);
        const int y = bounds.top + Scaled(c.design.y);
        dial.OnLButtonDown(1, x, y);
        // Drains the press note so only the release's notifications are compared.
        host.Take();
        dial.OnLButtonUp(0, x, y);
        const int expected = c.sector < 0 ? 6 : c.sector;
        EXPECT_EQ(dial.SelectedSector(), expected)
            << c.scale << " " << c.design.x << "," << c.design.y;
        EXPECT_EQ(dial.SelectedValue(), CPowerManageButton::kValues[static_cast<size_t>(expected)]);
        // A hit reports Clicked with id 3500, although the dial was built with id 0. A miss
        // reports nothing.
        const Notes expectedNotes = c.sector < 0 ? Notes{} : Notes{{3500, 0, NotifyClicked}};
        EXPECT_EQ(host.Take(), expectedNotes);
    }
    CPowerManageButton dial(&host, 0, {0, 0, 138, 76}, u"", 0);
    // The value 10 selects sector 6. The value 7 is not in kValues, so the call fails and the
    // sector stays.
    EXPECT_TRUE(dial.SetSelectedValue(10));
    EXPECT_EQ(dial.SelectedSector(), 6);
    EXPECT_FALSE(dial.SetSelectedValue(7));
    EXPECT_EQ(dial.SelectedSector(), 6);
}

TEST_F(ControlTest, BatteryFillRows) {
    struct Case {
        float scale;
        int percent;
        int fillTop;   // from the bounds' top
        int sourceTop; // row of the 60-row image
    };
    // At scale 1.0, the fill starts at row 7 for 100% and at row 56 for 0% and 1%. Percentages
    // outside 0..100 give the rows of the nearest end.
    const Case cases[] = {
        {1.0f, 100, 7, 7},  {1.0f, 0, 56, 56},  {1.0f, 1, 56, 56}, {1.0f, 50, 32, 32},
        {1.0f, 255, 7, 7},  {1.0f, -3, 56, 56}, // outside 0..100: taken as the nearest end
        {1.5f, 100, 10, 7}, {1.5f, 0, 84, 56},  {1.5f, 96, 12, 8}, // odd height: one row up
        {2.0f, 100, 14, 7}, {2.0f, 0, 112, 56},
    };
    for (const Case& c : cases) {
        ScreenScale = c.scale;
        const Rect bounds = {Scaled(20), Scaled(20), Scaled(48), Scaled(80)};
        const CBattery battery(&host, 0, bounds, u"");
        const CBattery::FillRows rows = battery.Fill(c.percent, {28, 60});
        // The destination offset is the scaled source row: 7 at 1.5 gives 10.5, so 10, and 56
        // gives 84.
        EXPECT_EQ(rows.dest.top - bounds.top, c.fillTop) << c.scale << " " << c.percent;
        EXPECT_EQ(rows.source.top, c.sourceTop) << c.scale << " " << c.percent;
        EXPECT_EQ(rows.dest.left, bounds.left);
        // The destination always covers the scaled rows from the source top to the image bottom.
        EXPECT_EQ(rows.dest.Height(), Scaled(60 - c.sourceTop));
    }
    // A battery built with extra arguments still takes kId and reports itself disabled.
    const CBattery battery(&host, 1, {0, 0, 28, 60}, u"", 1, 1, 0);
    EXPECT_EQ(battery.Id(), CBattery::kId);
    EXPECT_EQ(battery.Disabled(), 1);
}

// ---------------------------------------------------------------------------------------
// Scroll bar

class ScrollBarTest : public ControlTest {
protected:
    // Writes two 54 x 18 solid PNGs under a temporary root and points SkinImage at it, so the
    // relative paths given to LoadArrowImages resolve. The destructor clears the root again.
    ScrollBarTest() {
        WriteSolidPng(root / "pictures/up.png", {54, 18}, {1, 2, 3});
        WriteSolidPng(root / "pictures/down.png", {54, 18}, {1, 2, 3});
        SkinImage::SetRoot(root.path());
    }
    ~ScrollBarTest() override { SkinImage::SetRoot({}); }
    TempDir root;
};

TEST_F(ScrollBarTest, LayoutPartsAndDrag) {
    CVScrollBar bar(&host, 3600, {0, 0, 18, 200}, u"");
    ASSERT_TRUE(bar.LoadArrowImages("pictures/up.png", "pictures/down.png"));
    // The arrows take 18 rows at each end of the 200-row bar, so the track runs from 18 to 182.
    EXPECT_EQ(bar.Track(), (Rect{0, 18, 18, 182}));
    bar.SetScrollState(10, 20, 100); // span 165: top 18 + 17, 33 rows
    EXPECT_EQ(bar.Thumb(), (Rect{0, 35, 18, 67}));
    bar.SetScrollState(0, 500, 100); // a page larger than the range fills the track
    EXPECT_EQ(bar.Thumb(), (Rect{0, 18, 18, 182}));
    bar.SetScrollState(0, 0, 0); // no range: the whole track, values kept
    // Page keeps the 500 set before, so a zero range changes the layout only.
    EXPECT_EQ(bar.Page(), 500);
    bar.SetScrollState(10, 20, 100);

    struct Case {
        int y;
        uintptr_t part;
    };
    // At y 5 the press hits the up arrow, at 190 the down arrow, at 25 the track above the thumb
    // (35..67), at 100 the track below it, and at 40 the thumb. The press note carries the part as
    // its value.
    for (const Case& c :
         {Case{5, CVScrollBar::kPartUpArrow}, Case{190, CVScrollBar::kPartDownArrow},
          Case{25, CVScrollBar::kPartPageUp}, Case{100, CVScrollBar::kPartPageDown},
          Case{40, CVScrollBar::kPartThumb}}) {
        bar.OnLButtonDown(1, 5, c.y);
        EXPECT_EQ(host.Take(), (Notes{{3600, c.part, NotifyPressed}})) << c.y;
        // Every press but the thumb is released at once. The thumb press is left held for the drag
        // below.
        if (c.y != 40) {
            bar.OnLButtonUp(0, 5, c.y);
            host.Take();
        }
    }
    // Dragging from y 40 (5 below the thumb top) down past the end.
    host.Take();
    ASSERT_TRUE(bar.IsDragging());
    bar.OnMouseMove(1, 5, 60);
    // The pointer moved 20 rows, so the thumb top goes from 35 to 55. The position becomes 37 *
    // 100 / 165 = 22.
    EXPECT_EQ(bar.ShownThumb().top, 55);
    EXPECT_EQ(host.Take(), (Notes{{3600, 0, NotifyDragging}}));
    EXPECT_EQ(bar.Position(), (55 - 18) * 100 / 165);
    // A far move clamps the thumb bottom to the track end. The next move cannot go further, so
    // only the first of the two is reported.
    bar.OnMouseMove(1, 5, 400);
    EXPECT_EQ(bar.ShownThumb().bottom, 182);
    bar.OnMouseMove(1, 5, 401); // at the end already: no move, no report
    EXPECT_EQ(host.Take().size(), 1u);
    const int end = bar.Position();
    // A release outside during a drag still reports Clicked. The thumb is then laid out again from
    // the position, rounding end / 100 * 165 to the nearest row.
    bar.OnLButtonUp(0, 5, 400); // outside while dragging: still reported, thumb snaps
    EXPECT_EQ(host.Take(), (Notes{{3600, 0, NotifyClicked}}));
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(bar.Thumb().top, 18 + static_cast<int>(end / 100.0 * 165 + 0.5));
}

} // namespace
} // namespace zelkor9::test
