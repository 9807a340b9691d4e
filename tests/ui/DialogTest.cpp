// The dialog base on the in-memory screen: hot, pressed and capture rules, window drags,
// handlers that open modal dialogs or remove controls, the open-dialog table and the cached
// background.
#include "tests/ui/ToolkitFixture.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectButton.h"
#include "ui/toolkit/CColorSelectCheckButton.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/CWndPopup.h"

#include <gtest/gtest.h>
#include <memory>

namespace zelkor9::test {
namespace {

// Swatch colours, so snapshots show which control painted a pixel. Green is used only by the
// background test.
constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kBlue{0, 0, 200};
constexpr Rgb kGreen{0, 200, 0};

class DialogTest : public ToolkitTest {
protected:
    // Two swatch buttons overlapping in the middle, A first; a check button beside them.
    void Build(TestDialog& dialog) {
        // Runs during Create. The pointers returned by Add are kept so tests can inspect the
        // controls. A (10..60, 10..40) and B (40..90, 20..50) overlap in 40..60 x 20..40, and the
        // check button lies apart at 100..140.
        dialog.init = [this](TestDialog& d) {
            a = d.Add<CColorSelectButton>(0, 3600, Rect{10, 10, 60, 40}, Rect{10, 10, 60, 40}, u"");
            b = d.Add<CColorSelectButton>(0, 3601, Rect{40, 20, 90, 50}, Rect{40, 20, 90, 50}, u"");
            check = d.Add<CCheckButton>(0, 3602, Rect{100, 10, 140, 30}, u"", 0u);
            a->SetColor(kRed);
            b->SetColor(kBlue);
        };
        ASSERT_TRUE(dialog.Create());
        // Drains whatever creation reported so tests see only their own notifications.
        dialog.Take();
    }
    // At turns client coordinates into screen points for the in-memory screen.
    void Move(const TestDialog& d, Point client) { screen.MoveMouse(At(d, client)); }
    void Click(const TestDialog& d, Point client) { screen.Click(At(d, client)); }

    CColorSelectButton* a = nullptr;
    CColorSelectButton* b = nullptr;
    CCheckButton* check = nullptr;
};

TEST_F(DialogTest, TheLaterOfOverlappingControlsIsHotAndPaintedOnTop) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    Move(dialog, {45, 25}); // inside both
    // B was added after A, so it wins the shared point. The blue pixel shows it is also painted
    // over A.
    EXPECT_EQ(dialog.HotControl(), b);
    Click(dialog, {45, 25});
    EXPECT_EQ(dialog.Take(),
              (std::vector<Sent>{{3601, 0, NotifyPressed}, {3601, 0, NotifyClicked}}));
    const Canvas shown = screen.Snapshot(*dialog.GetWindow());
    EXPECT_EQ(shown.GetPixel(45, 25), kBlue);
    EXPECT_EQ(shown.GetPixel(15, 15), kRed);

    // A later group wins over group 0.
    auto* top = dialog.Add<CColorSelectButton>(3, 3603, Rect{0, 0, 300, 200}, Rect{}, u"");
    Move(dialog, {200, 150});
    Move(dialog, {45, 26});
    EXPECT_EQ(dialog.HotControl(), top);
    // Hidden controls are neither hot nor drawn.
    dialog.SetGroupVisible(3, 0);
    Move(dialog, {200, 150});
    EXPECT_EQ(dialog.HotControl(), nullptr);
    Move(dialog, {45, 25});
    EXPECT_EQ(dialog.HotControl(), b);
}

TEST_F(DialogTest, MovingOntoAnAdjacentControlRepaintsBothAndHoldingKeepsTheHotControl) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    Move(dialog, {15, 15});
    EXPECT_EQ(dialog.HotControl(), a);
    EXPECT_EQ(a->MouseState(), kStateOver);
    // Flushes earlier invalidations so the paints recorded below come only from the hot change.
    screen.PaintPending();
    Move(dialog, {85, 45}); // B only
    EXPECT_EQ(dialog.HotControl(), b);
    EXPECT_EQ(a->MouseState(), kStateNormal);
    EXPECT_EQ(b->MouseState(), kStateOver);
    dialog.paints.clear();
    screen.PaintPending();
    // The old and new hot controls are repainted in one rectangle that contains both bounds.
    ASSERT_EQ(dialog.paints.size(), 1u);
    EXPECT_TRUE(dialog.paints[0].Contains(a->GetBounds()));
    EXPECT_TRUE(dialog.paints[0].Contains(b->GetBounds()));

    // While the button is held on B, moving over A and the check button changes nothing.
    screen.Press(MouseButton::Left);
    EXPECT_TRUE(dialog.GetWindow()->HasCapture());
    Move(dialog, {15, 15});
    Move(dialog, {120, 20});
    EXPECT_EQ(dialog.HotControl(), b);
    EXPECT_EQ(a->MouseState(), kStateNormal);
    EXPECT_EQ(check->MouseState(), kStateNormal);
    // The release at (120, 20) lies outside B: no Clicked, capture dropped, hot and last point
    // cleared.
    screen.Release(MouseButton::Left); // outside B: no click, nothing hot
    EXPECT_FALSE(dialog.GetWindow()->HasCapture());
    EXPECT_EQ(dialog.HotControl(), nullptr);
    EXPECT_EQ(dialog.LastPoint(), CDlgBase::kNoPoint);
    EXPECT_EQ(dialog.Take(), (std::vector<Sent>{{3601, 0, NotifyPressed}}));
    EXPECT_EQ(b->MouseState(), kStateNormal);

    // Leaving the window returns the hot control to normal.
    Move(dialog, {15, 15});
    // Screen point (5, 5) lies outside the dialog, which sits elsewhere on the screen, so the
    // pointer leaves the window.
    screen.MoveMouse({5, 5});
    EXPECT_EQ(dialog.HotControl(), nullptr);
    EXPECT_EQ(a->MouseState(), kStateNormal);
}

TEST_F(DialogTest, BackgroundPressesDragTheWindowButControlsDoNot) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    auto* picture = dialog.Add<CStaticImage>(0, 3400, Rect{200, 100, 260, 160}, u"");
    // A static image comes out disabled.
    EXPECT_EQ(picture->Disabled(), 1);

    const Rect before = dialog.GetWindow()->Bounds();
    // (250, 20) is over no control, so the press starts a window drag and records no pressed
    // rectangle. The window then moves by the pointer's 20, 20.
    Move(dialog, {250, 20});
    screen.Press(MouseButton::Left);
    EXPECT_TRUE(screen.IsDragging());
    EXPECT_EQ(dialog.PressedRect(), CDlgBase::kNoRect);
    screen.MoveMouse(At(dialog, {270, 40})); // the window follows
    screen.Release(MouseButton::Left);
    EXPECT_EQ(dialog.GetWindow()->Bounds(), before.Offset(20, 20));

    // A disabled but shown control takes the press and ignores it.
    Move(dialog, {210, 110});
    EXPECT_EQ(dialog.HotControl(), picture);
    screen.Press(MouseButton::Left);
    EXPECT_FALSE(screen.IsDragging());
    screen.Release(MouseButton::Left);
    EXPECT_TRUE(dialog.Take().empty());
    EXPECT_FALSE(dialog.GetWindow()->HasCapture());
}

TEST_F(DialogTest, AModalDialogOpenedByAClickLeavesNoControlToRelease) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    int result = 0;
    bool outerEnabledDuringRun = true;
    // The check button's click handler runs a nested modal dialog. The timer fires inside that
    // run, moves the pointer onto it and ends it with 7.
    dialog.onMessage = [&](const Message& m) {
        if (m.number != 3602 || m.lParam != NotifyClicked) {
            return;
        }
        TestDialog nested(screen, {100, 80}, &dialog);
        loop.SetTimer(
            &nested, 1, 10,
            [&] {
                outerEnabledDuringRun = dialog.GetWindow()->IsEnabled();
                // The pointer moves onto the new dialog: the outer one loses its hot control.
                screen.MoveMouse(Centre(nested.GetWindow()->Bounds()));
                nested.EndDialog(7);
            },
            TimerMode::OneShot);
        result = nested.DoModal();
    };
    // After the nested run, the outer window is enabled again and the check was toggled before the
    // handler ran. No hot control, pressed rectangle or capture is left behind.
    Click(dialog, {120, 20});
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(outerEnabledDuringRun);
    EXPECT_TRUE(dialog.GetWindow()->IsEnabled());
    EXPECT_EQ(check->GetCheck(), 1);
    EXPECT_EQ(dialog.HotControl(), nullptr);
    EXPECT_EQ(dialog.PressedRect(), CDlgBase::kNoRect);
    EXPECT_FALSE(dialog.GetWindow()->HasCapture());
}

TEST_F(DialogTest, AModalRunInsideAPressHandlerLeavesNeitherCaptureNorAPressedControl) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    // A modal run inside the Pressed handler. The button goes up during the nested run, so the
    // outer dialog never sees that release.
    dialog.onMessage = [&](const Message& m) {
        if (m.number != 3602 || m.lParam != NotifyPressed) {
            return;
        }
        TestDialog nested(screen, {100, 80}, &dialog);
        loop.SetTimer(
            &nested, 1, 10,
            [&] {
                screen.Release(MouseButton::Left); // lands on no window of ours
                nested.EndDialog(1);
            },
            TimerMode::OneShot);
        nested.DoModal();
    };
    Move(dialog, {120, 20});
    screen.Press(MouseButton::Left);
    EXPECT_FALSE(dialog.GetWindow()->HasCapture());
    EXPECT_FALSE(dialog.ButtonDown());
    // The release never reached the check button: it counts as one outside.
    EXPECT_EQ(check->MouseState(), kStateNormal);
    EXPECT_EQ(dialog.HotControl(), nullptr);
    // The next move finds the check button again, un-pressed and unchanged.
    Move(dialog, {121, 20});
    EXPECT_EQ(check->MouseState(), kStateOver);
    EXPECT_EQ(check->GetCheck(), 0);
}

TEST_F(DialogTest, AModalDialogOverAHeldPressCancelsIt) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    Move(dialog, {120, 20});
    screen.Press(MouseButton::Left);
    ASSERT_TRUE(dialog.GetWindow()->HasCapture());
    // While the button is held, something opens a modal dialog over this one; the button
    // goes up in it.
    TestDialog nested(screen, {100, 80}, &dialog);
    // This time the modal run is started from outside any handler while the press is held and
    // captured.
    loop.SetTimer(
        &nested, 1, 10,
        [&] {
            screen.Release(MouseButton::Left);
            nested.EndDialog(1);
        },
        TimerMode::OneShot);
    EXPECT_EQ(check->MouseState(), kStatePressed);
    nested.DoModal();
    // The held press is cancelled as if released outside, and only Pressed is recorded.
    EXPECT_FALSE(dialog.ButtonDown());
    EXPECT_FALSE(dialog.HoldsCapture());
    EXPECT_FALSE(dialog.GetWindow()->HasCapture());
    EXPECT_EQ(check->MouseState(), kStateNormal); // released outside: no click
    EXPECT_EQ(check->GetCheck(), 0);
    EXPECT_EQ(dialog.Take(), (std::vector<Sent>{{3602, 0, NotifyPressed}}));
}

TEST_F(DialogTest, APressWhoseButtonWentUpWhileAPopupWasDismissedIsDropped) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    auto popupHandler = std::make_unique<CWndPopup>(screen, 0);
    CWndPopup* popup = dialog.SetPopup(1, std::move(popupHandler));
    // The popup is placed far from the dialog at x 1500 and is created with ids 1027 and 3602.
    ASSERT_TRUE(popup->Create(&dialog, Rect::FromXywh(1500, 100, 50, 50), 1027, 3602));
    // The dismissal's handler runs a modal dialog, and the button goes up in it.
    dialog.onMessage = [&](const Message& m) {
        if (m.number != 1029) {
            return;
        }
        dialog.ClosePopup(1);
        TestDialog nested(screen, {100, 80}, &dialog);
        loop.SetTimer(
            &nested, 1, 10,
            [&] {
                screen.Release(MouseButton::Left);
                nested.EndDialog(1);
            },
            TimerMode::OneShot);
        nested.DoModal();
    };
    Move(dialog, {120, 20});
    screen.Press(MouseButton::Left);
    // The press ends without capture or a held button, and the check button is left hovered, not
    // pressed.
    EXPECT_FALSE(dialog.GetWindow()->HasCapture());
    EXPECT_FALSE(dialog.ButtonDown());
    EXPECT_EQ(check->MouseState(), kStateOver);
    // Lets queued work run before the popup slot is checked.
    loop.RunPending();
    EXPECT_EQ(dialog.Popup(1), nullptr);
}

TEST_F(DialogTest, AHandlerMayRemoveTheControlItRuns) {
    TestDialog dialog(screen, {300, 200});
    Build(dialog);
    dialog.onMessage = [&](const Message& m) {
        if (m.number == 3601 && m.lParam == NotifyClicked) {
            // The first removal succeeds. The second finds nothing and returns false.
            EXPECT_TRUE(dialog.RemoveControl(b));
            EXPECT_FALSE(dialog.RemoveControl(b));
        }
    };
    Click(dialog, {85, 45});
    // The removed control can no longer be found, is not hot, and leaves two controls in group 0.
    EXPECT_EQ(dialog.FindControl(3601), nullptr);
    EXPECT_EQ(dialog.HotControl(), nullptr);
    EXPECT_EQ(dialog.Group(0).size(), 2u);
    Move(dialog, {45, 25}); // only A is left there
    EXPECT_EQ(dialog.HotControl(), a);
    // Only B covered (85, 45), so the pixel now shows whatever the dialog paints without it.
    EXPECT_EQ(screen.Snapshot(*dialog.GetWindow()).GetPixel(85, 45), (Rgb{31, 31, 31}));
}

TEST_F(DialogTest, PageControlsRepaintTheWholeWindow) {
    TestDialog dialog(screen, {300, 200});
    dialog.init = [](TestDialog& d) {
        d.Add<CTabControl>(0, 2050, Rect{10, 10, 60, 30}, u"", 0u);
        d.Add<CImageButton>(0, 2047, Rect{10, 40, 60, 60}, u"", 0u);
    };
    ASSERT_TRUE(dialog.Create());
    screen.PaintPending();
    Click(dialog, {20, 20});
    EXPECT_EQ(CurrentMainTab, 1);
    dialog.paints.clear();
    screen.PaintPending();
    // Selecting a main tab invalidates the whole client area.
    EXPECT_EQ(dialog.paints, (std::vector<Rect>{{0, 0, 300, 200}}));
    Click(dialog, {20, 50});
    dialog.paints.clear();
    screen.PaintPending();
    ASSERT_EQ(dialog.paints.size(), 1u);
    // The image button click does not repaint the whole window. One rectangle is painted, the
    // union of the tab (10..30) and the button (40..60).
    EXPECT_EQ(dialog.paints[0], (Rect{10, 10, 60, 60})); // the tab left, the button pressed
}

TEST_F(DialogTest, DoubleClicksAndRightClicks) {
    TestDialog dialog(screen, {300, 200});
    CColorSelectCheckButton* slot = nullptr;
    CTabControl* tab = nullptr;
    CTabControl* pageTab = nullptr;
    dialog.init = [&](TestDialog& d) {
        slot = d.Add<CColorSelectCheckButton>(0, 3180, Rect{10, 10, 31, 30}, Rect{}, u"");
        tab = d.Add<CTabControl>(0, 2049, Rect{50, 10, 160, 40}, u"", 0u);
        pageTab = d.Add<CTabControl>(1, 2052, Rect{50, 50, 160, 80}, u"", 0u);
    };
    ASSERT_TRUE(dialog.Create());
    screen.DoubleClick(At(dialog, {20, 20}));
    // The second click of a double click sends DoubleClicked and then Clicked again, after the
    // first click's Pressed and Clicked.
    EXPECT_EQ(dialog.Take(), (std::vector<Sent>{{3180, 0, NotifyPressed},
                                                {3180, 0, NotifyClicked},
                                                {3180, 0, NotifyDoubleClicked},
                                                {3180, 0, NotifyClicked}}));
    EXPECT_FALSE(dialog.DoubleClicked()); // cleared by the release

    // A right click on a group 0 tab is reported with its id as the value.
    screen.Click(At(dialog, {60, 20}), MouseButton::Right);
    EXPECT_EQ(dialog.Take(), (std::vector<Sent>{{2049, 2049, NotifyRightClicked}}));
    // Right clicks reach only controls of group 0.
    screen.Click(At(dialog, {60, 60}), MouseButton::Right);
    EXPECT_EQ(dialog.HotControl(), pageTab);
    EXPECT_TRUE(dialog.Take().empty());
    // Keeps the unused pointer from producing a warning.
    static_cast<void>(tab);
}

// ---------------------------------------------------------------------------------------
// Modal runs and the open-dialog table

TEST_F(DialogTest, ModalRunDisablesTheParentAndEndsWithTheResult) {
    TestDialog main(screen, {400, 300}, nullptr, CDlgBase::kMainTemplate);
    ASSERT_TRUE(main.Create());
    // Second is a child of main, and third is a child of second.
    TestDialog second(screen, {200, 100}, &main);
    TestDialog third(screen, {100, 50}, &second);
    int thirdResult = 0;
    loop.SetTimer(
        &second, 1, 5,
        [&] {
            EXPECT_FALSE(main.GetWindow()->IsEnabled());
            // Runs inside second's modal run: main is disabled and second is in the open-dialog
            // table.
            EXPECT_TRUE(OpenDialogTable::Contains(&second));
            // The outer dialog is asked to end while the inner one runs: it ends after it.
            loop.SetTimer(
                &third, 1, 5,
                [&] {
                    // Second is asked to end while third runs. Third then closes and returns
                    // kIdCancel, and only afterwards does second's run return kIdOk.
                    second.EndDialog(CDlgBase::kIdOk);
                    third.OnClose();
                },
                TimerMode::OneShot);
            thirdResult = third.DoModal();
        },
        TimerMode::OneShot);
    EXPECT_EQ(second.DoModal(), CDlgBase::kIdOk);
    EXPECT_EQ(thirdResult, CDlgBase::kIdCancel);
    EXPECT_EQ(loop.ModalDepth(), 0);
    EXPECT_TRUE(main.GetWindow()->IsEnabled());
    // After its run, second has no window and has left the table.
    EXPECT_EQ(second.GetWindow(), nullptr);
    EXPECT_FALSE(OpenDialogTable::Contains(&second));

    // A run that nothing can end gives up instead of hanging.
    TestDialog lonely(screen, {100, 50}, &main);
    // No timer or input can end this run, so DoModal returns kModalFailed instead of waiting.
    EXPECT_EQ(lonely.DoModal(), EventLoop::kModalFailed);

    // Keys: Escape cancels, Enter confirms.
    TestDialog keyed(screen, {100, 50}, &main);
    loop.SetTimer(
        &keyed, 1, 5, [&] { screen.KeyDown(vk::kEscape); }, TimerMode::OneShot);
    // The same dialog is run twice, ended by Escape and then by Return carrying '\r'.
    EXPECT_EQ(keyed.DoModal(), CDlgBase::kIdCancel);
    loop.SetTimer(
        &keyed, 1, 5, [&] { screen.KeyDown(vk::kReturn, U'\r'); }, TimerMode::OneShot);
    EXPECT_EQ(keyed.DoModal(), CDlgBase::kIdOk);
}

TEST_F(DialogTest, AnEleventhSecondaryDialogIsNotRegistered) {
    std::vector<std::unique_ptr<TestDialog>> dialogs;
    for (int i = 0; i < 11; ++i) {
        // Eleven dialogs without a parent are created. The table keeps the first ten in creation
        // order.
        dialogs.push_back(std::make_unique<TestDialog>(screen, Size{50, 50}));
        ASSERT_TRUE(dialogs.back()->Create());
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(OpenDialogTable::Slots()[static_cast<size_t>(i)],
                  dialogs[static_cast<size_t>(i)].get());
    }
    EXPECT_FALSE(OpenDialogTable::Contains(dialogs[10].get()));

    // Removing one moves the later ones down and frees the last slot.
    dialogs[3].reset();
    EXPECT_EQ(OpenDialogTable::Slots()[3], dialogs[4].get());
    EXPECT_EQ(OpenDialogTable::Slots()[9], nullptr);

    // CloseAll hides only registered dialogs, so the eleventh stays visible. Slot 3's dialog is
    // gone and is skipped.
    OpenDialogTable::CloseAll();
    for (size_t i = 0; i < 10; ++i) {
        if (dialogs[i]) {
            EXPECT_FALSE(dialogs[i]->GetWindow()->IsVisible()) << i;
        }
    }
    EXPECT_TRUE(dialogs[10]->GetWindow()->IsVisible());
}

TEST_F(DialogTest, BackgroundCoversTheScaledWindowAndGivesTheAverageColour) {
    // At 1.5, the window is Scaled(1127) = 1690 by Scaled(740) = 1110, and the cache is stretched
    // to exactly that size.
    ScreenScale = 1.5f;
    Canvas picture(1127, 740);
    picture.Fill({0, 0, 564, 740}, kRed);
    picture.Fill({564, 0, 1127, 740}, kGreen);
    TestDialog dialog(screen, {Scaled(1127), Scaled(740)}, nullptr, CDlgBase::kMainTemplate);
    ASSERT_TRUE(dialog.Create());
    dialog.SetBackground(Image::FromCanvas(picture));
    EXPECT_EQ(dialog.Inset(), 0);
    EXPECT_EQ(dialog.BackgroundCache().GetSize(), (Size{1690, 1110}));
    // Red fills 564 of 1127 columns and green 563, so the average has slightly more red than
    // green, giving (100, 99, 0).
    EXPECT_EQ(dialog.BackgroundColour(), (Rgb{100, 99, 0}));
    dialog.Invalidate();
    const Canvas shown = screen.Snapshot(*dialog.GetWindow());
    // Pixels near opposite corners show the two halves, so the picture covers the whole scaled
    // window.
    EXPECT_EQ(shown.GetPixel(10, 10), kRed);
    EXPECT_EQ(shown.GetPixel(1680, 1100), kGreen);

    // A picture smaller than the window is inset.
    TestDialog small(screen, {Scaled(500), Scaled(291)});
    ASSERT_TRUE(small.Create());
    // An 80 x 60 picture on a smaller window is inset by 60, and its unfilled canvas averages to
    // black here.
    small.SetBackground(Image::FromCanvas(Canvas(80, 60)));
    EXPECT_EQ(small.Inset(), 60);
    EXPECT_EQ(small.BackgroundColour(), (Rgb{0, 0, 0}));
    // Setting an empty image changes neither the inset nor the background.
    small.SetBackground(Image()); // null: nothing changes
    EXPECT_EQ(small.Inset(), 60);
}

} // namespace
} // namespace zelkor9::test
