// The secondary dialogs on the in-memory screen with virtual time: which key and button ends
// which dialog, the profile name entry against the settings, the pairing run, the progress
// animation and the attention dialog, modal and modeless.
#include "model/Settings.h"
#include "tests/model/SettingsTestSupport.h"
#include "tests/ui/ToolkitFixture.h"
#include "ui/pages/CAddProfileDlg.h"
#include "ui/pages/CAttentionDlg.h"
#include "ui/pages/CEditProfileDlg.h"
#include "ui/pages/CFirmwareResetDlg.h"
#include "ui/pages/CParingDlg.h"
#include "ui/pages/CProgressBarDlg.h"
#include "ui/toolkit/CStaticText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace zelkor9::test {
namespace {

constexpr Rgb kFrameColour{40, 40, 40};
constexpr Rgb kBarColour{53, 160, 222};
constexpr Rgb kButtonColour{75, 75, 75};
constexpr int kStaysOpen = 0;

class DialogsTest : public ToolkitTest {
protected:
    // Each skin image is written as one solid colour, so a snapshot pixel tells which layer was
    // drawn. The progress frame's plain image has the frame colour and its overlay has the bar
    // colour, both 429 wide, so the bar test can measure the bar by its colour. Configuration
    // loads only after the skin root is set.
    DialogsTest() {
        const struct {
            const char* name;
            Size size;
            Rgb colour;
        } skins[] = {
            {"Frame_warning.bmp", {319, 102}, kFrameColour},
            {"Frame_common.bmp", {429, 140}, kFrameColour},
            {"Frame_pairing.bmp", {429, 200}, kFrameColour},
            {"Frame_progress_nr.bmp", {429, 140}, kFrameColour},
            {"Frame_progress_ov.bmp", {429, 140}, kBarColour},
            {"exit_nr.png", {15, 15}, kButtonColour},
            {"exit_ov.png", {15, 15}, kButtonColour},
            {"button2_nr.png", {69, 20}, kButtonColour},
            {"button2_ov.png", {69, 20}, kButtonColour},
        };
        for (const auto& skin : skins) {
            WriteSolidPng(skinDir / "skins" / skin.name, skin.size, skin.colour);
        }
        SkinImage::SetRoot(skinDir.path());
        settings.LoadConfiguration();
    }
    // Clears the skin root before the temporary skin directory is removed with the fixture, so no
    // later test loads images from a deleted path.
    ~DialogsTest() override { SkinImage::SetRoot({}); }

    // ASSERT_NE only returns from this helper, so a missing control skips the click and the
    // failure is recorded against the calling test. The centre of the control's client bounds is
    // mapped through At before the click.
    void ClickControl(const CDlgBase& dialog, unsigned id) {
        const CControlBase* control = dialog.FindControl(id);
        ASSERT_NE(control, nullptr);
        screen.Click(At(dialog, Centre(control->GetBounds())));
    }
    // A dialog that was never created or has already been destroyed has no window and counts as
    // not shown.
    static bool IsShown(const CDlgBase& dialog) {
        return dialog.GetWindow() != nullptr && dialog.GetWindow()->IsVisible();
    }
    // The attention dialog opened over the others, if any.
    static CAttentionDlg* OpenAttention() {
        // Empty slots are passed over because dynamic_cast of a null pointer yields null. The
        // first attention dialog in slot order wins.
        for (CDlgBase* dialog : OpenDialogTable::Slots()) {
            if (auto* attention = dynamic_cast<CAttentionDlg*>(dialog)) {
                return attention;
            }
        }
        return nullptr;
    }
    // A fresh load of what the settings saved.
    std::unique_ptr<Settings> Reload() const {
        // Built on the same data directory and texts but with nothing in memory, so it holds only
        // what the settings wrote to disk.
        auto saved = std::make_unique<Settings>(settings.DataDir(), texts);
        saved->LoadConfiguration();
        return saved;
    }

    TempDir skinDir;
    TempDir dataDir;
    TextTable texts = NumberedTexts();
    // Declared after dataDir and texts, so both exist when this member is initialised with the
    // data path and the text table.
    Settings settings{dataDir.path() / "data/", texts};
};

// ---------------------------------------------------------------------------------------

enum class Kind { Attention, Add, Edit, Reset, Pairing };
enum class Input { Enter, Escape, Close, Cancel, Ok };

struct EndCase {
    Kind kind;
    Input input;
    // kStaysOpen marks an input the dialog ignores. The run then ends only through the desktop
    // close request, so the test expects IDCANCEL.
    int outcome; // kStaysOpen, kIdOk or kIdCancel
};

TEST_F(DialogsTest, EachDialogEndsOnlyOnTheKeysAndButtonsMeantForIt) {
    constexpr int ok = CDlgBase::kIdOk;
    constexpr int cancel = CDlgBase::kIdCancel;
    // Add with Enter is left out because with an empty name it opens the warning that the
    // empty-name test covers.
    const EndCase cases[] = {
        {Kind::Attention, Input::Enter, ok},      {Kind::Attention, Input::Escape, cancel},
        {Kind::Attention, Input::Close, cancel},  {Kind::Attention, Input::Ok, ok},
        {Kind::Add, Input::Escape, kStaysOpen},   {Kind::Add, Input::Close, cancel},
        {Kind::Add, Input::Cancel, cancel},       {Kind::Edit, Input::Enter, ok},
        {Kind::Edit, Input::Escape, kStaysOpen},  {Kind::Edit, Input::Cancel, cancel},
        {Kind::Reset, Input::Enter, ok},          {Kind::Reset, Input::Ok, ok},
        {Kind::Reset, Input::Escape, kStaysOpen}, {Kind::Reset, Input::Cancel, cancel},
        {Kind::Reset, Input::Close, cancel},      {Kind::Pairing, Input::Enter, kStaysOpen},
        {Kind::Pairing, Input::Escape, cancel},   {Kind::Pairing, Input::Cancel, cancel},
        {Kind::Pairing, Input::Close, cancel},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << static_cast<int>(c.kind) << ", input "
                                        << static_cast<int>(c.input));
        // Owned per case, so each dialog is destroyed before the next case builds its own.
        std::unique_ptr<CDlgBase> dialog;
        switch (c.kind) {
        case Kind::Attention:
            dialog = std::make_unique<CAttentionDlg>(screen, texts, u"", u"Note", nullptr);
            break;
        case Kind::Add:
            dialog = std::make_unique<CAddProfileDlg>(screen, texts, settings, nullptr);
            break;
        case Kind::Edit:
            dialog = std::make_unique<CEditProfileDlg>(screen, texts, settings, 0, nullptr);
            break;
        case Kind::Reset:
            dialog = std::make_unique<CFirmwareResetDlg>(screen, texts, nullptr);
            break;
        case Kind::Pairing:
            dialog = std::make_unique<CParingDlg>(screen, texts, nullptr, nullptr);
            break;
        }
        // The input arrives during the modal run; a dialog it leaves open is then closed as
        // the desktop would close it.
        bool registered = false;
        bool shownAfter = false;
        // A one-shot timer fires 10 ms into the modal loop that DoModal runs. This is the only way
        // the test can act while DoModal blocks.
        loop.SetTimer(
            &registered, 1, 10,
            [&] {
                // Checked inside the run, because the expectation after DoModal is that the dialog
                // has already been removed from the table.
                registered = OpenDialogTable::Contains(dialog.get());
                switch (c.input) {
                case Input::Enter:
                    screen.KeyDown(vk::kReturn, U'\r');
                    break;
                case Input::Escape:
                    screen.KeyDown(vk::kEscape, U'\x1b');
                    break;
                case Input::Close:
                    ClickControl(*dialog, CDlgBase::kCloseButtonId);
                    break;
                case Input::Cancel:
                    ClickControl(*dialog, CDlgBase::kCancelButtonId);
                    break;
                case Input::Ok:
                    ClickControl(*dialog, CDlgBase::kOkButtonId);
                    break;
                }
                // Shown is read just after the input. If the dialog is still shown it is closed
                // like a desktop close, so DoModal returns instead of running forever. For
                // example, Add with Escape stays shown and then ends with IDCANCEL through this
                // close.
                shownAfter = IsShown(*dialog);
                if (shownAfter) {
                    screen.RequestClose(*dialog->GetWindow());
                }
            },
            TimerMode::OneShot);
        const int result = dialog->DoModal();
        EXPECT_TRUE(registered);
        EXPECT_EQ(shownAfter, c.outcome == kStaysOpen);
        // An ignored input still yields IDCANCEL through the close request, while every other
        // input must give exactly the outcome in the table.
        EXPECT_EQ(result, c.outcome == kStaysOpen ? cancel : c.outcome);
        EXPECT_FALSE(OpenDialogTable::Contains(dialog.get()));
    }
    // Nothing reached the settings: no name was confirmed by a way that stores.
    EXPECT_EQ(settings.ShownProfiles().count, 3);
}

// ---------------------------------------------------------------------------------------
// Profile names

TEST_F(DialogsTest, AnEmptyProfileNameIsRefusedWithAWarningAndTheDialogStaysOpen) {
    // The empty name is confirmed once with Enter and once with the OK button. Each pass uses a
    // fresh dialog, so the two paths don't share state.
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "OK button" : "Enter");
        CAddProfileDlg dialog(screen, texts, settings, nullptr);
        ASSERT_TRUE(dialog.Create());
        std::u16string warned;
        bool warningWasModal = false;
        // The warning runs its own modal loop, so this timer fires inside it. The callback reads
        // the warning while it is open and then presses Enter to end it, which lets the Enter or
        // click below return.
        loop.SetTimer(
            &warned, 1, 10,
            [&] {
                if (CAttentionDlg* attention = OpenAttention()) {
                    warned = attention->MessageText();
                    warningWasModal = attention->IsModal();
                }
                screen.KeyDown(vk::kReturn, U'\r'); // the warning has the keyboard
            },
            TimerMode::OneShot);
        if (byButton) {
            ClickControl(dialog, CDlgBase::kOkButtonId);
        } else {
            screen.KeyDown(vk::kReturn, U'\r');
        }
        EXPECT_EQ(warned, texts[147]);
        EXPECT_TRUE(warningWasModal);
        // The warning is gone again and the Enter that ended it did not also confirm or close the
        // profile dialog.
        EXPECT_EQ(OpenAttention(), nullptr);
        EXPECT_TRUE(IsShown(dialog));
        // The Enter sent to the warning did not reach the name field.
        EXPECT_EQ(dialog.Name(), u"");
        EXPECT_EQ(settings.ShownProfiles().count, 3);
    }
}

TEST_F(DialogsTest, AddingNamesAndShowsTheFifthProfileWithTheNameAsTyped) {
    // With four profiles listed, slot 4 of the show order is the profile that adding makes visible
    // as the fifth.
    settings.config.SetProfileShowCount(4);
    const int added = settings.ShownProfiles().order[4];
    // Whatever the profile held before is gone: it starts again from its defaults.
    ProfileSettings& profile = settings.profiles[static_cast<size_t>(added)];
    profile.SetOptionValue(Option::ProfileName, u"old");
    // Stale values are planted so the comparison with the freshly reset record proves the added
    // profile was reset, not reused.
    profile.XYSettingValueX.fill(0x42);
    ProfileSettings expected = ResetRecord(added, texts, settings.sensorId);
    // The name is stored with its leading and trailing spaces kept, not trimmed.
    expected.SetOptionValue(Option::ProfileName, u"  My Mouse ");

    CAddProfileDlg dialog(screen, texts, settings, nullptr);
    // The typing and OK click happen inside DoModal's loop, 10 ms after it starts.
    loop.SetTimer(
        &dialog, 100, 10,
        [&] {
            screen.Type(u"  My Mouse ");
            ClickControl(dialog, CDlgBase::kOkButtonId);
        },
        TimerMode::OneShot);
    EXPECT_EQ(dialog.DoModal(), CDlgBase::kIdOk);

    EXPECT_EQ(settings.ShownProfiles().count, 5);
    EXPECT_EQ(settings.profiles[static_cast<size_t>(added)], expected);
    // Reading the saved files back shows that both the new count and the name were written to
    // disk, not only changed in memory.
    const auto saved = Reload();
    EXPECT_EQ(saved->ShownProfiles().count, 5);
    EXPECT_EQ(saved->profiles[static_cast<size_t>(added)].OptionValue(Option::ProfileName),
              u"  My Mouse ");
}

TEST_F(DialogsTest, AddingWhenTheListFilledMeanwhileWarnsAndAddsNothing) {
    CAddProfileDlg dialog(screen, texts, settings, nullptr);
    ASSERT_TRUE(dialog.Create());
    // The list fills only after the dialog was created, so the full-list check must happen when
    // the name is confirmed, not when the dialog opens.
    settings.config.SetProfileShowCount(5);
    std::u16string warned;
    loop.SetTimer(
        &warned, 1, 10,
        [&] {
            if (CAttentionDlg* attention = OpenAttention()) {
                warned = attention->MessageText();
            }
            screen.KeyDown(vk::kReturn, U'\r');
        },
        TimerMode::OneShot);
    screen.Type(u"Extra");
    screen.KeyDown(vk::kReturn, U'\r');
    EXPECT_EQ(warned, texts[145]);
    // On a full list the dialog does not stay open as it does for an empty name; it ends with
    // IDCANCEL after the warning.
    EXPECT_EQ(dialog.Result(), CDlgBase::kIdCancel);
    EXPECT_EQ(settings.ShownProfiles().count, 5);
}

TEST_F(DialogsTest, EditingStartsWithTheNameAndStoresTheNewOneAsTyped) {
    settings.profiles[2].SetOptionValue(Option::ProfileName, u"Before");
    // A copy of a neighbouring profile proves the edit touches only the profile it was opened on.
    const ProfileSettings untouched = settings.profiles[1];
    CEditProfileDlg dialog(screen, texts, settings, 2, nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.Name(), u"Before");
    // The name field has focus from the start, so typing reaches it without a click.
    EXPECT_EQ(dialog.GetWindow()->FocusedEdit(), CProfileNameDlg::kEditId);
    // Typing goes in after the old name.
    screen.Type(u" x");
    EXPECT_EQ(dialog.Name(), u"Before x");
    screen.KeyDown(vk::kReturn, U'\r');
    EXPECT_EQ(dialog.Result(), CDlgBase::kIdOk);

    EXPECT_EQ(settings.profiles[2].OptionValue(Option::ProfileName), u"Before x");
    EXPECT_EQ(settings.profiles[1], untouched);
    EXPECT_EQ(Reload()->profiles[2].OptionValue(Option::ProfileName), u"Before x");
}

// ---------------------------------------------------------------------------------------
// Pairing

class PairingTest : public DialogsTest {
protected:
    PairingTest() {
        // The parent window records only the start-pairing message, with its parameters, so the
        // tests can count how often pairing asks the receiver.
        parent.onMessage = [this](const Message& m) {
            if (m.number == CParingDlg::kStartPairingMessage) {
                requests.push_back({m.number, m.wParam, m.lParam});
            }
        };
    }
    // Seconds of loop time; the caption after each one.
    std::vector<std::u16string> Run(const CParingDlg& dialog, int seconds) {
        std::vector<std::u16string> captions;
        for (int i = 0; i < seconds; ++i) {
            // One step is one tick of the pairing timer, which the test calls a second. The
            // caption is read after each tick.
            loop.Advance(CParingDlg::kTickMs);
            captions.push_back(dialog.PairCaption());
        }
        return captions;
    }

    TestDialog parent{screen, {600, 400}};
    std::vector<Sent> requests;
    // Read by the callback handed to each pairing dialog, so a test can bring the mouse online
    // between ticks.
    bool online = false;
};

TEST_F(PairingTest, TheCaptionCyclesEachSecondAndPairingFailsAtTheTwentySixthTick) {
    CParingDlg dialog(screen, texts, &parent, [this] { return online; });
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.PairCaption(), texts[277]);
    EXPECT_EQ(dialog.State(), CParingDlg::kIdle);

    ClickControl(dialog, CDlgBase::kOkButtonId);
    EXPECT_EQ(dialog.State(), CParingDlg::kPairing);
    EXPECT_EQ(dialog.PairCaption(), texts[278]);
    EXPECT_EQ(requests, (std::vector<Sent>{{CParingDlg::kStartPairingMessage, 0, 0}}));
    // The captions cycle through three texts, starting at the one shown when pairing begins. Ticks
    // 1 to 4 give 279, 280, 278, 279.
    EXPECT_EQ(Run(dialog, 4),
              (std::vector<std::u16string>{texts[279], texts[280], texts[278], texts[279]}));

    // Pressing again while pairing runs changes nothing.
    screen.KeyDown(vk::kSpace, U' ');
    ClickControl(dialog, CDlgBase::kOkButtonId);
    // The Space press and the second click during pairing did not restart the count or send a
    // second request.
    EXPECT_EQ(dialog.Ticks(), 4u);
    EXPECT_EQ(requests.size(), 1u);

    // Ticks 5 to 25 still animate; the 26th gives up and stops the timer.
    const auto captions = Run(dialog, 22);
    EXPECT_EQ(captions[20], texts[279]); // tick 25
    EXPECT_EQ(captions[21], texts[281]);
    EXPECT_EQ(dialog.State(), CParingDlg::kFailed);
    EXPECT_FALSE(loop.HasTimer(&dialog, CParingDlg::kTickTimer));
    // With the timer stopped, further loop time leaves the failure caption unchanged.
    EXPECT_EQ(Run(dialog, 3).back(), texts[281]);

    // A retry counts anew but does not ask the receiver again.
    screen.KeyDown(vk::kSpace, U' ');
    EXPECT_EQ(dialog.State(), CParingDlg::kPairing);
    EXPECT_EQ(dialog.PairCaption(), texts[278]);
    // A retry from the failed state resets the tick count to 0. It sends no new start message, so
    // requests stays at one.
    EXPECT_EQ(dialog.Ticks(), 0u);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(Run(dialog, 1).back(), texts[279]);
}

TEST_F(PairingTest, TheMouseComingOnlineEndsPairingForGood) {
    CParingDlg dialog(screen, texts, &parent, [this] { return online; });
    ASSERT_TRUE(dialog.Create());
    screen.KeyDown(vk::kSpace, U' ');
    // Two ticks pass offline first, so the online check is seen on a tick taken during pairing.
    Run(dialog, 2);
    online = true;
    EXPECT_EQ(Run(dialog, 1).back(), texts[282]);
    EXPECT_EQ(dialog.State(), CParingDlg::kPaired);
    EXPECT_FALSE(loop.HasTimer(&dialog, CParingDlg::kTickTimer));
    // Going offline after pairing has no effect: the paired state and caption stay because the
    // timer is gone, and OK no longer starts anything.
    online = false;
    ClickControl(dialog, CDlgBase::kOkButtonId);
    EXPECT_EQ(dialog.State(), CParingDlg::kPaired);
    EXPECT_EQ(dialog.PairCaption(), texts[282]);
    EXPECT_EQ(requests.size(), 1u);
    // Closing ends with IDCANCEL whatever happened.
    ClickControl(dialog, CDlgBase::kCloseButtonId);
    EXPECT_EQ(dialog.Result(), CDlgBase::kIdCancel);
}

// ---------------------------------------------------------------------------------------
// Progress

TEST_F(DialogsTest, TheProgressAdvancesTwoPercentEveryTenMilliseconds) {
    CProgressBarDlg dialog(screen, texts, u"Saving", u"", nullptr);
    ASSERT_TRUE(dialog.Create());
    // Pending work is run first to show that the progress dialog does not register itself in the
    // open-dialog table the way the other dialogs do.
    loop.RunPending();
    EXPECT_FALSE(OpenDialogTable::Contains(&dialog));
    int steps = 0;
    for (const int n : {1, 6, 24, 49, 50}) {
        // The loop advances only by the steps since the last checkpoint. For example, going from 6
        // to 24 advances 18 steps, and the progress is then 2 × 24 = 48.
        loop.Advance((n - steps) * int64_t{CProgressBarDlg::kStepMs});
        steps = n;
        EXPECT_EQ(dialog.Progress(), 2 * n) << n;
    }
    // Reaching 100 percent does not close the dialog at once; it stays shown until 100 ms more
    // have passed.
    EXPECT_TRUE(IsShown(dialog));
    loop.Advance(100);
    EXPECT_EQ(dialog.Progress(), 100);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_EQ(dialog.Result(), CDlgBase::kIdOk);
}

TEST_F(DialogsTest, TheBarIsDrawnFromTheProgressAtTheScreenScale) {
    for (const float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        // ScreenScale is global and stays as last set for the next pass, which sets its own value.
        ScreenScale = scale;
        CProgressBarDlg dialog(screen, texts, u"", u"", nullptr);
        ASSERT_TRUE(dialog.Create());
        // Where the bar ends in one of its rows; the rows around it keep the frame.
        const auto barEnd = [&] {
            // The bar row Scaled(70) is scanned from the left edge and the run of bar-coloured
            // pixels is counted. The probes at Scaled(66) - 1 and Scaled(78) show the bar covers
            // rows Scaled(66) to Scaled(78) - 1 and the frame surrounds it.
            const Canvas shown = screen.Snapshot(*dialog.GetWindow());
            int x = 0;
            while (x < shown.Width() && shown.GetPixel(x, Scaled(70)) == kBarColour) {
                ++x;
            }
            EXPECT_EQ(shown.GetPixel(0, Scaled(66) - 1), kFrameColour);
            EXPECT_EQ(shown.GetPixel(0, Scaled(78)), kFrameColour);
            EXPECT_EQ(shown.GetPixel(0, Scaled(78) - 1), x > 0 ? kBarColour : kFrameColour);
            return x;
        };
        EXPECT_EQ(barEnd(), 0);
        // At 50 percent the bar end is 429 × 50 / 100 = 214.5 design pixels, truncated to 214
        // before scaling.
        loop.Advance(25 * CProgressBarDlg::kStepMs); // 50 %: 214 design pixels
        EXPECT_EQ(barEnd(), Scaled(214));
        loop.Advance(25 * CProgressBarDlg::kStepMs);
        EXPECT_EQ(dialog.Progress(), 100);
        EXPECT_EQ(barEnd(), Scaled(429));
        EXPECT_EQ(dialog.GetWindow()->ClientSize().width, Scaled(429));
        // Lets the finished dialog close before it is destroyed at the end of the pass.
        loop.Advance(CProgressBarDlg::kEndMs);
    }
}

TEST_F(DialogsTest, OnlyOneProgressDialogAnimatesAndEachEndsWithIdOk) {
    CProgressBarDlg first(screen, texts, u"", u"", nullptr);
    int secondResult = 0;
    int64_t secondTook = -1;
    int secondProgress = -1;
    bool registered = true;
    // While the first progress dialog animates, a second one is opened modally from a timer 100 ms
    // into the first one's run.
    loop.SetTimer(
        &secondResult, 1, 100,
        [&] {
            registered = OpenDialogTable::Contains(&first);
            CProgressBarDlg second(screen, texts, u"", u"", nullptr);
            const int64_t start = loop.Now();
            secondResult = second.DoModal();
            secondTook = loop.Now() - start;
            secondProgress = second.Progress();
        },
        TimerMode::OneShot);
    const int64_t start = loop.Now();
    EXPECT_EQ(first.DoModal(), CDlgBase::kIdOk);
    // The first dialog runs the full 520 ms: 50 steps plus the closing delay. The nested dialog
    // does not pause it.
    EXPECT_EQ(loop.Now() - start, 520);
    EXPECT_EQ(first.Progress(), 100);
    EXPECT_FALSE(registered);
    EXPECT_EQ(secondResult, CDlgBase::kIdOk);
    // The second dialog returns IDOK at once, with no loop time spent and no progress, because
    // another dialog was animating.
    EXPECT_EQ(secondTook, 0);
    EXPECT_EQ(secondProgress, 0);

    // Once it has finished, or when one goes away mid-animation, the next one animates.
    EXPECT_FALSE(CProgressBarDlg::Busy());
    auto gone = std::make_unique<CProgressBarDlg>(screen, texts, u"", u"", nullptr);
    ASSERT_TRUE(gone->Create());
    loop.Advance(100);
    EXPECT_TRUE(CProgressBarDlg::Busy());
    // Destroying an animating dialog releases the busy flag as well, so the third dialog again
    // takes the full 520 ms.
    gone.reset();
    EXPECT_FALSE(CProgressBarDlg::Busy());
    CProgressBarDlg third(screen, texts, u"", u"", nullptr);
    const int64_t thirdStart = loop.Now();
    EXPECT_EQ(third.DoModal(), CDlgBase::kIdOk);
    EXPECT_EQ(loop.Now() - thirdStart, 520);
}

// ---------------------------------------------------------------------------------------
// Attention

TEST_F(DialogsTest, TheAttentionDialogShowsItsFixedTitleAndTheMessage) {
    CAttentionDlg dialog(screen, texts, texts[150], u"Mouse not found", nullptr);
    ASSERT_TRUE(dialog.Create());
    // The title is a fixed text, whatever first string is passed to the constructor.
    const auto* title = dialog.Find<CStaticText>(CSecondaryDlg::kTitleId);
    const auto* message = dialog.Find<CStaticText>(CAttentionDlg::kMessageId);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(title->DisplayText(), u"ZELKOR9 Mouse");
    EXPECT_EQ(message->DisplayText(), u"Mouse not found");
    EXPECT_EQ(dialog.FindControl(CDlgBase::kOkButtonId)->Caption(), texts[4]);

    const Canvas shown = screen.Snapshot(*dialog.GetWindow());
    // HasColour looks for the colour inside the given rectangle of the snapshot. The message is
    // drawn grey and the title white.
    EXPECT_TRUE(HasColour(shown, message->GetBounds(), CSecondaryDlg::kGreyText));
    EXPECT_TRUE(HasColour(shown, title->GetBounds(), Rgb{255, 255, 255}));
    // The unshown first string is nowhere: between title and message the frame shows.
    EXPECT_FALSE(HasColour(shown, {0, 26, 319, 39}, CSecondaryDlg::kGreyText));
}

TEST_F(DialogsTest, AModelessAttentionStaysOnTopUntilClosedByTheUserOrTheMainWindow) {
    CAttentionDlg dialog(screen, texts, texts[150], texts[156], nullptr);
    ASSERT_TRUE(dialog.ShowModeless());
    EXPECT_TRUE(dialog.GetWindow()->IsTopMost());
    EXPECT_TRUE(IsShown(dialog));
    EXPECT_TRUE(OpenDialogTable::Contains(&dialog));
    // A minute of loop time shows that the modeless attention dialog has no timeout of its own.
    loop.Advance(60'000);
    EXPECT_TRUE(dialog.IsOpen());

    // CloseAll, as the main window uses it, closes the modeless dialog and takes it out of the
    // table.
    OpenDialogTable::CloseAll();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_FALSE(OpenDialogTable::Contains(&dialog));

    // The same object can be shown again after being closed. The user's OK then ends it with IDOK.
    ASSERT_TRUE(dialog.ShowModeless());
    ClickControl(dialog, CDlgBase::kOkButtonId);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), CDlgBase::kIdOk);
    EXPECT_FALSE(OpenDialogTable::Contains(&dialog));
}

} // namespace
} // namespace zelkor9::test
