// Painting read back as pixels: controls drawn off screen from solid test pictures, so each
// pixel tells which picture, row or colour the look state chose.
#include "tests/ui/ToolkitFixture.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectCheckButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CVScrollBar.h"
#include "ui/toolkit/CVerticalSliderControl.h"
#include "ui/toolkit/ControlPainter.h"

#include <gtest/gtest.h>

namespace zelkor9::test {
namespace {

// Background colour that no test picture uses, so a pixel that still has it was not painted by
// Draw.
constexpr Rgb kBackground{7, 7, 7};
constexpr Rgb kRed{220, 0, 0};
constexpr Rgb kGreen{0, 220, 0};
constexpr Rgb kBlue{0, 0, 220};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kDark{20, 20, 20};
constexpr Rgb kYellow{250, 250, 0};

// Fixture that writes each solid test picture into a temporary folder and points SkinImage at that
// folder, so controls load pictures by relative paths such as pictures/nr.png.
class PainterTest : public ::testing::Test {
protected:
    PainterTest() {
        // UI state is reset here and again in the destructor, so each test starts from the same
        // state and leaves none behind.
        ResetUiState();
        Solid("nr.png", {11, 11}, kRed);
        Solid("ov.png", {11, 11}, kGreen);
        Solid("dn.png", {11, 11}, kBlue);
        Solid("full.png", {28, 60}, kWhite);
        Solid("empty.png", {28, 60}, kDark);
        Solid("charging.png", {28, 60}, kGreen);
        Canvas bolt(28, 60); // transparent but for a mark in the middle
        bolt.Fill({10, 20, 18, 30}, kYellow);
        // Saved directly and not through Solid, so the pictures folder must already exist; the
        // Solid calls above create it.
        bolt.SavePng((root / "pictures/bolt.png").string());
        Solid("thumb.png", {13, 13}, kRed);
        Solid("bar_bg.png", {12, 110}, kDark);
        Solid("bar_fill.png", {12, 110}, kYellow);
        Solid("arrows.png", {54, 18}, kWhite);
        SkinImage::SetRoot(root.path());
    }
    ~PainterTest() override {
        // Clearing the root stops later tests from resolving pictures against this fixture's
        // folder.
        SkinImage::SetRoot({});
        ResetUiState();
    }
    void Solid(const char* name, Size size, Rgb colour) {
        WriteSolidPng(root / "pictures" / name, size, colour);
    }
    Canvas Blank(int width, int height) {
        // Each canvas starts filled with kBackground, so pixels a control leaves alone read back
        // as that colour.
        Canvas canvas(width, height);
        canvas.Fill(canvas.Bounds(), kBackground);
        return canvas;
    }

    TempDir root;
    Recorder host;
};

TEST_F(PainterTest, CheckButtonPicksTheFramePictureAndTextColour) {
    // Both scales run the same cases, and the bounds and the canvas are both built through the
    // scale.
    for (const float scale : {1.0f, 2.0f}) {
        ScreenScale = scale;
        const Rect bounds = ScaledRect(10, 10, 90, 40);
        CCheckButton check(&host, 3001, bounds, u"HHHH", TextFormat::Center);
        ASSERT_TRUE(check.LoadImages("pictures/nr.png", "pictures/ov.png", "pictures/dn.png"));
        struct Case {
            int state, checked;
            Rgb image, text;
        };
        // Each row gives the mouse state, the check state, the expected picture and the expected
        // text colour; checked at the normal state draws like pressed, a blue picture with yellow
        // text.
        const Case cases[] = {{0, 0, kRed, {180, 180, 180}},
                              {1, 0, kGreen, {255, 255, 255}},
                              {2, 0, kBlue, {255, 255, 0}},
                              {0, 1, kBlue, {255, 255, 0}}};
        // The same control is reused, so each case sets both the mouse state and the check and
        // draws onto a fresh blank canvas.
        for (const Case& c : cases) {
            check.SetMouseState(c.state);
            check.SetCheck(c.checked);
            Canvas canvas = Blank(Scaled(100), Scaled(50));
            check.Draw(canvas, canvas.Bounds());
            // The picture fills the bounds exactly, stretched; the text sits in the middle.
            EXPECT_EQ(canvas.GetPixel(bounds.left, bounds.top), c.image) << scale << c.state;
            EXPECT_EQ(canvas.GetPixel(bounds.right - 1, bounds.bottom - 1), c.image);
            // The pixels just outside the left and right edges stay background, so the picture is
            // stretched to the bounds and no further.
            EXPECT_EQ(canvas.GetPixel(bounds.left - 1, bounds.top), kBackground);
            EXPECT_EQ(canvas.GetPixel(bounds.right, bounds.bottom - 1), kBackground);
            // The text is only searched for somewhere inside the bounds, not at a fixed pixel.
            EXPECT_TRUE(HasColour(canvas, bounds, c.text)) << scale << " " << c.state;
        }
        // Once its pictures are released, the button paints nothing at its corner.
        check.ReleaseImages();
        Canvas canvas = Blank(Scaled(100), Scaled(50));
        check.Draw(canvas, canvas.Bounds());
        EXPECT_EQ(canvas.GetPixel(bounds.left, bounds.top), kBackground); // no picture left
    }
}

TEST_F(PainterTest, BatteryShowsItsLevelFromTheBottom) {
    // Canvas and bounds are 28 by 60, the size of the battery pictures, so canvas rows match
    // picture rows one to one.
    CBattery battery(&host, 0, {0, 0, 28, 60}, u"");
    ASSERT_TRUE(battery.LoadImages("pictures/full.png", "pictures/empty.png",
                                   "pictures/charging.png", "pictures/bolt.png"));
    struct Case {
        int mode, level;
        int firstFullRow; // rows from here down show the full (or charging) picture
        Rgb fill;
    };
    // Each case names the first row that shows the fill picture; the row above it must show the
    // other state.
    const Case cases[] = {{CBattery::kModeLevel, 50, 32, kWhite},
                          {CBattery::kModeLevel, 0, 56, kWhite},
                          {CBattery::kModeLevel, 100, 7, kWhite},
                          {CBattery::kModeCharging, 25, 45, kGreen}};
    for (const Case& c : cases) {
        battery.SetMode(c.mode);
        battery.SetLevel(c.level);
        Canvas canvas = Blank(28, 60);
        battery.Draw(canvas, canvas.Bounds());
        // Only level mode draws the empty picture above the level; in charging mode those rows
        // stay background.
        const Rgb above = c.mode == CBattery::kModeLevel ? kDark : kBackground;
        EXPECT_EQ(canvas.GetPixel(2, c.firstFullRow - 1), above) << c.level;
        EXPECT_EQ(canvas.GetPixel(2, c.firstFullRow), c.fill) << c.level;
        EXPECT_EQ(canvas.GetPixel(2, 59), c.fill);
    }
    // The charged state shows the whole full picture with the bolt picture on top. The bolt's mark
    // fills x 10 to 17 and y 20 to 29, so (14, 25) is yellow, while (2, 2) shows white through the
    // transparent part.
    battery.SetMode(CBattery::kModeCharged);
    Canvas canvas = Blank(28, 60);
    battery.Draw(canvas, canvas.Bounds());
    EXPECT_EQ(canvas.GetPixel(2, 2), kWhite);
    EXPECT_EQ(canvas.GetPixel(14, 25), kYellow); // the bolt over it
}

TEST_F(PainterTest, SlidersDrawTheThumbAtItsStopAndTheFillFromTheBottom) {
    CSliderControl slider(&host, 2041, {0, 0, 100, 13}, 5, 6, 7, u"");
    ASSERT_TRUE(slider.LoadThumbImage("pictures/thumb.png"));
    slider.SetIndex(2); // stop 49: thumb from 43
    Canvas canvas = Blank(110, 20);
    slider.Draw(canvas, canvas.Bounds());
    // The 13-pixel thumb is centred on the stop: 49 - 6 = 43 to 49 + 6 = 55, so 42 and 56 stay
    // background.
    EXPECT_EQ(canvas.GetPixel(43, 6), kRed);
    EXPECT_EQ(canvas.GetPixel(55, 6), kRed);
    EXPECT_EQ(canvas.GetPixel(42, 6), kBackground);
    EXPECT_EQ(canvas.GetPixel(56, 6), kBackground);

    CVerticalSliderControl bar(&host, 3280, {0, 0, 12, 110}, 10, 0, 0, u"");
    ASSERT_TRUE(bar.LoadImages("pictures/bar_bg.png", "pictures/bar_fill.png"));
    bar.SetValue(4); // 55 rows filled
    canvas = Blank(12, 110);
    bar.Draw(canvas, canvas.Bounds());
    // The bar fills upward: rows 55 to 109 are the 55 filled rows out of 110, and row 54 still
    // shows the dark background picture.
    EXPECT_EQ(canvas.GetPixel(6, 54), kDark);
    EXPECT_EQ(canvas.GetPixel(6, 55), kYellow);
    EXPECT_EQ(canvas.GetPixel(6, 109), kYellow);
}

TEST_F(PainterTest, ScrollBarColoursFollowThePointer) {
    CVScrollBar bar(&host, 3600, {0, 0, 18, 200}, u"");
    // The same 54 by 18 picture serves both arrows; only its colour is checked.
    ASSERT_TRUE(bar.LoadArrowImages("pictures/arrows.png", "pictures/arrows.png"));
    bar.SetScrollState(10, 20, 100); // thumb rows 35 to 67
    Canvas canvas = Blank(18, 200);
    bar.Draw(canvas, canvas.Bounds());
    EXPECT_EQ(canvas.GetPixel(5, 5), kWhite);   // up arrow
    EXPECT_EQ(canvas.GetPixel(5, 195), kWhite); // down arrow, inside the bounds
    // Row 25 lies between the up arrow and the thumb, so it shows the track; the thumb has an
    // outer edge at column 0 and at row 67 and an inner body at column 5.
    EXPECT_EQ(canvas.GetPixel(5, 25), ControlPainter::kScrollTrack);
    EXPECT_EQ(canvas.GetPixel(0, 40), ControlPainter::kThumbOuter);
    EXPECT_EQ(canvas.GetPixel(5, 40), ControlPainter::kThumbInner);
    EXPECT_EQ(canvas.GetPixel(5, 67), ControlPainter::kThumbOuter); // the outer edge below

    // A move onto the thumb sets the over state, and the next Draw onto the same canvas switches
    // both thumb colours to their over variants.
    bar.OnMouseMove(0, 5, 40);
    ASSERT_TRUE(bar.OverThumb());
    bar.Draw(canvas, canvas.Bounds());
    EXPECT_EQ(canvas.GetPixel(0, 40), ControlPainter::kThumbOuterOver);
    EXPECT_EQ(canvas.GetPixel(5, 40), ControlPainter::kThumbInnerOver);
}

TEST_F(PainterTest, ColourSlotFillsInsideItsFrame) {
    ScreenScale = 2.0f;
    // At scale 2 the 21 by 20 design rect becomes 42 by 40, the canvas size.
    CColorSelectCheckButton slot(&host, 3180, ScaledRect(0, 0, 21, 20), Rect{}, u"");
    ASSERT_TRUE(slot.LoadImages("pictures/nr.png", "pictures/dn.png"));
    slot.SetColor({10, 120, 200});
    Canvas canvas = Blank(42, 40);
    slot.Draw(canvas, canvas.Bounds());
    EXPECT_EQ(canvas.GetPixel(5, 5), kRed); // frame: 3 design pixels, 6 here
    // The fill runs from device pixel 6 to 35 across and 6 to 33 down, because the right and
    // bottom frame start at 42 - 6 = 36 and 40 - 6 = 34.
    EXPECT_EQ(canvas.GetPixel(6, 6), (Rgb{10, 120, 200}));
    EXPECT_EQ(canvas.GetPixel(35, 33), (Rgb{10, 120, 200}));
    EXPECT_EQ(canvas.GetPixel(36, 34), kRed);
    // Checking swaps the frame to the second picture, dn.png, which is blue.
    slot.SetCheck(1);
    slot.Draw(canvas, canvas.Bounds());
    EXPECT_EQ(canvas.GetPixel(5, 5), kBlue);
}

} // namespace
} // namespace zelkor9::test
