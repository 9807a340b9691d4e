// The main window's whole life against the emulated mouse: start-up, showing itself when the
// mouse answers, following arrival and removal, the apply and save timers, the on-screen
// display and the tray. The mouse lives in-process on a private virtual bus, the screen is the
// headless window system and the loop's clock is virtual, so a 10 s save costs nothing.
#include "app/CKorvaneDlg.h"
#include "model/ProfileSettings.h"
#include "model/UserData.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/tray/TestTrayIcon.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/support/TempDir.h"
#include "text/TextTable.h"
#include "text/Utf.h"
#include "tools/virtual-mouse/VirtualMouse.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/OpenDialogTable.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace zelkor9 {
namespace {

namespace vm = vmouse;
namespace fs = std::filesystem;

constexpr uint8_t kCommandReport = 6;

struct RigOptions {
    std::array<bool, vm::kLinkCount> links{false, true, false}; // cable, receiver, Bluetooth
    bool mouseOn = true;
    bool plugged = true;
    const char* needPassword = nullptr; // written into config.ini before the start
    bool notifications = true;          // the system tells of devices arriving and going
};

// The virtual bus without its device notifications, as a system without a device manager.
class UnwatchedBackend final : public HidBackend {
public:
    explicit UnwatchedBackend(VirtualHidOptions options) : inner_(std::move(options)) {}
    std::vector<HidInterfaceInfo> Enumerate() override { return inner_.Enumerate(); }
    HidHandle Open(std::string_view path) override { return inner_.Open(path); }
    bool Accepts(std::string_view path) const override { return inner_.Accepts(path); }
    std::unique_ptr<HidWatch> Watch(HidChangeCallback) override { return nullptr; }

private:
    VirtualHidBackend inner_;
};

// The program as main() puts it together, with test backends.
class ProgramRig {
public:
    explicit ProgramRig(RigOptions options = {}, fs::path dataDir = {}) {
        if (dataDir.empty()) {
            dataDir = data.path();
        }
        ResetUiState();
        OpenDialogTable::Clear();
        SkinImage::SetRoot(ZELKOR9_APP_DIR);
        if (options.needPassword != nullptr) {
            fs::create_directories(data.path() / "config");
            test::WriteUtf16(data.path() / "config" / "config.ini",
                             std::u16string(u"[Setting]\nNeedPassword=") +
                                 std::u16string(options.needPassword, options.needPassword + 1) +
                                 u"\n");
        }
        vm::VirtualMouseOptions mouseOptions;
        mouseOptions.busDir = bus.path();
        mouseOptions.pairingDelayMs = 5;
        mouseOptions.firmware.links = options.links;
        mouseOptions.firmware.on = options.mouseOn;
        mouse = std::make_unique<vm::VirtualMouse>(mouseOptions);
        if (options.plugged) {
            EXPECT_EQ(mouse->Start(), 0);
        }
        VirtualHidOptions hid;
        hid.busDir = bus.path();
        if (options.notifications) {
            backend = std::make_unique<VirtualHidBackend>(hid);
        } else {
            backend = std::make_unique<UnwatchedBackend>(hid);
        }
        userData = std::make_unique<UserData>(fs::path(ZELKOR9_APP_DIR) / "", dataDir / "");
        window = std::make_unique<CKorvaneDlg>(screen,
                                               ProgramServices{*userData, *backend, shell, u"EN"});
        tray = std::make_unique<TestTrayIcon>(*window);
        window->AttachTray(tray.get());
    }
    ~ProgramRig() {
        if (window != nullptr) {
            window->Shutdown();
        }
        window.reset();
        mouse.reset();
        OpenDialogTable::Clear();
    }
    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;

    // Creates the window and lets it paint its first frame, after which a shown window adds
    // its tray icon.
    bool Start() {
        if (!window->Create()) {
            return false;
        }
        screen.PaintPending();
        loop.RunPending();
        return true;
    }

    // Runs posted tasks (the readers' reports, device changes) until `done`; false after 5 s
    // of real time.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            if (loop.RunPending() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }
    // The mouse announces its state once its reader listens; that first report (a DPI level
    // other than the window's start value) opens the display. Waits for it and lets the
    // display close, so that a test starts from a quiet mouse.
    bool WaitForFirstReport() {
        if (!PumpUntil([&] { return window->Osd() != nullptr; })) {
            return false;
        }
        loop.Advance(2000);
        return window->Osd() == nullptr;
    }
    // Gives the readers and the device watch time to deliver what they have.
    void Settle() {
        for (int i = 0; i < 30; ++i) {
            loop.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool Visible() const {
        return window->GetWindow() != nullptr && window->GetWindow()->IsVisible();
    }
    // The command reports the mouse received since the last ClearLog.
    std::vector<vm::LogEntry> Commands() const {
        std::vector<vm::LogEntry> commands;
        for (vm::LogEntry& entry : mouse->Log()) {
            if (!entry.get && entry.reportId == kCommandReport) {
                commands.push_back(std::move(entry));
            }
        }
        return commands;
    }
    void ClearLog() {
        mouse->Change([](vm::MouseFirmware& firmware) { firmware.ClearLog(); });
    }
    // Clicks the centre of control `id` of the main window.
    void ClickControl(unsigned id) {
        CControlBase* control = window->FindControl(id);
        ASSERT_NE(control, nullptr) << id;
        const Rect r = control->GetBounds();
        screen.Click(
            window->GetWindow()->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    }
    fs::path ConfigFile() const { return data.path() / "config" / "config.ini"; }

    test::TempDir data;
    test::TempDir bus;
    ManualEventLoop loop;
    HeadlessWindowSystem screen{loop};
    ScriptedShell shell;
    std::unique_ptr<vm::VirtualMouse> mouse;
    std::unique_ptr<HidBackend> backend;
    std::unique_ptr<UserData> userData;
    std::unique_ptr<CKorvaneDlg> window;
    std::unique_ptr<TestTrayIcon> tray;
};

TEST(ProgramLifecycle, ShowsItselfWhenTheMouseAnswersAndFillsTheWindowInTheLanguage) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    EXPECT_TRUE(rig.window->WindowShown());
    EXPECT_TRUE(rig.window->ShownByIdentity());
    EXPECT_TRUE(rig.Visible());
    EXPECT_FALSE(rig.window->NoMouse());
    // The receiver's image shows the link in use; the others are hidden.
    EXPECT_TRUE(rig.window->FindControl(3410)->IsDrawn());
    EXPECT_FALSE(rig.window->FindControl(3409)->IsDrawn());
    EXPECT_FALSE(rig.window->FindControl(3408)->IsDrawn());
    // The profile tabs carry the profile names of the language.
    EXPECT_EQ(rig.window->FindControl(2049)->GetText(),
              rig.userData->settings.profiles[0].OptionValue(Option::ProfileName));
    EXPECT_FALSE(rig.window->FindControl(2049)->GetText().empty());
    // The tray icon with its tip and menu of language texts 1 and 2.
    ASSERT_TRUE(rig.tray->IsShown());
    EXPECT_EQ(rig.tray->Tooltip(), "ZELKOR9 Mouse");
    ASSERT_EQ(rig.tray->Menu().size(), 3u);
    EXPECT_EQ(rig.tray->Menu()[0].command, CKorvaneDlg::kTrayShowCommand);
    EXPECT_TRUE(rig.tray->Menu()[1].separator);
    EXPECT_EQ(rig.tray->Menu()[2].command, CKorvaneDlg::kTrayExitCommand);
    EXPECT_EQ(rig.tray->Menu()[2].text, ToUtf8(rig.userData->texts.Text(2)));
}

// Without a mouse the window waits hidden, unless the configuration says no identity is
// needed (NeedPassword 0); NeedPassword 2 waits like 1.
TEST(ProgramLifecycle, NeedPasswordDecidesWhetherTheWindowWaitsForTheMouse) {
    struct Case {
        const char* needPassword;
        bool shown;
    };
    for (const Case c : {Case{"0", true}, Case{"1", false}, Case{"2", false}}) {
        SCOPED_TRACE(c.needPassword);
        RigOptions options;
        options.plugged = false;
        options.needPassword = c.needPassword;
        ProgramRig rig(options);
        ASSERT_TRUE(rig.Start());
        rig.loop.Advance(150); // timer 40 hides a window that must wait
        EXPECT_EQ(rig.window->WindowShown(), c.shown);
        EXPECT_EQ(rig.Visible(), c.shown);
        EXPECT_EQ(rig.window->Link().Status().online, c.shown);
    }
}

TEST(ProgramLifecycle, NoMouseAtStartOpensOneAttentionAndArrivalShowsTheWindow) {
    RigOptions options;
    options.plugged = false;
    ProgramRig rig(options);
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(rig.Visible());
    rig.loop.Advance(1999);
    EXPECT_EQ(rig.window->OpenAttentionCount(), 0);
    rig.loop.Advance(1);
    EXPECT_EQ(rig.window->OpenAttentionCount(), 1);
    EXPECT_TRUE(rig.window->AttentionMark());

    ASSERT_EQ(rig.mouse->Start(), 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->WindowShown(); }));
    EXPECT_TRUE(rig.Visible());
    EXPECT_FALSE(rig.window->AttentionMark());
    EXPECT_EQ(rig.window->OpenAttentionCount(), 0);
}

TEST(ProgramLifecycle, UnplugHidesTheWindowWithAnAttentionAndReplugBringsItBack) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Visible());
    rig.mouse->Unplug(vm::MouseLink::Receiver);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.window->WindowShown(); }));
    EXPECT_FALSE(rig.Visible());
    EXPECT_TRUE(rig.window->NoMouse());
    EXPECT_EQ(rig.window->OpenAttentionCount(), 1);
    EXPECT_FALSE(rig.window->FindControl(3410)->IsDrawn());

    ASSERT_EQ(rig.mouse->Plug(vm::MouseLink::Receiver), 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->WindowShown(); }));
    EXPECT_TRUE(rig.Visible());
    EXPECT_FALSE(rig.window->NoMouse());
    EXPECT_EQ(rig.window->OpenAttentionCount(), 0);
    EXPECT_TRUE(rig.window->FindControl(3410)->IsDrawn());
}

// Where the system says nothing of devices coming and going, the window looks every 2 s.
TEST(ProgramLifecycle, WithoutDeviceNotificationsTheWindowLooksForTheMouseItself) {
    RigOptions options;
    options.notifications = false;
    ProgramRig rig(options);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Visible());
    rig.mouse->Unplug(vm::MouseLink::Receiver);
    rig.Settle();
    rig.loop.Advance(2000);
    EXPECT_FALSE(rig.window->WindowShown());
    EXPECT_FALSE(rig.Visible());
    ASSERT_EQ(rig.mouse->Plug(vm::MouseLink::Receiver), 0);
    rig.loop.Advance(2000);
    EXPECT_TRUE(rig.window->WindowShown());
    EXPECT_TRUE(rig.Visible());
}

TEST(ProgramLifecycle, CableBesideTheReceiverTakesTheStatusImageUntilItIsPulled) {
    RigOptions options;
    options.links = {true, true, false};
    ProgramRig rig(options);
    ASSERT_TRUE(rig.Start());
    EXPECT_TRUE(rig.window->FindControl(3409)->IsDrawn());
    EXPECT_FALSE(rig.window->FindControl(3410)->IsDrawn());
    rig.mouse->Unplug(vm::MouseLink::Cable);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->FindControl(3410)->IsDrawn(); }));
    EXPECT_FALSE(rig.window->FindControl(3409)->IsDrawn());
    EXPECT_TRUE(rig.Visible());
}

TEST(ProgramLifecycle, SwitchedOffMouseOnTheReceiverShowsTheOfflineText) {
    RigOptions options;
    options.mouseOn = false;
    options.needPassword = "0";
    ProgramRig rig(options);
    ASSERT_TRUE(rig.Start());
    rig.Settle();
    rig.loop.Advance(2000);
    EXPECT_EQ(rig.window->OfflineIndicatorState(), 2);
    EXPECT_TRUE(rig.window->FindControl(3024)->IsDrawn());
    rig.mouse->Change([](vm::MouseFirmware& firmware) { firmware.PowerOn(); });
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->Link().Status().online; }));
    rig.loop.Advance(1000);
    EXPECT_EQ(rig.window->OfflineIndicatorState(), 1);
    EXPECT_FALSE(rig.window->FindControl(3024)->IsDrawn());
}

TEST(ProgramTimers, AppliesTwentyMillisecondsAfterTheLastEditAndSavesTenSecondsLater) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    rig.ClearLog();
    const auto configBefore = test::ReadBytes(rig.ConfigFile());

    rig.ClickControl(2050); // profile tab 2
    rig.loop.Advance(10);
    rig.ClickControl(2051); // and at once tab 3: the apply waits for the last edit
    rig.loop.Advance(19);
    EXPECT_TRUE(rig.Commands().empty());
    rig.loop.Advance(1);
    // The apply ran (its progress dialog included) and wrote tab 3's profile.
    const auto commands = rig.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(rig.userData->settings.CurrentProfile(), 2);
    EXPECT_TRUE(rig.window->SavePending());
    EXPECT_EQ(test::ReadBytes(rig.ConfigFile()), configBefore);

    // The save comes 10 s after the apply.
    rig.loop.Advance(9000);
    EXPECT_TRUE(rig.window->SavePending());
    rig.loop.Advance(1500);
    EXPECT_FALSE(rig.window->SavePending());
    AppConfig saved;
    ASSERT_TRUE(saved.ReadConfigFile(rig.ConfigFile()));
    EXPECT_EQ(saved.CurrentProfile(), 2);
}

TEST(ProgramTimers, OnScreenDisplayFollowsTheMouseAndClosesAboutTwoSecondsAfterTheLastChange) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    rig.mouse->Change([](vm::MouseFirmware& firmware) { firmware.PressDpi(vm::DpiButton::Cycle); });
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->Osd() != nullptr; }));
    rig.loop.Advance(900);
    rig.mouse->Change([](vm::MouseFirmware& firmware) { firmware.PressDpi(vm::DpiButton::Cycle); });
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->OsdCountdown() == 5; }));
    const int64_t lastChange = rig.loop.Now();
    while (rig.window->Osd() != nullptr && rig.loop.Now() - lastChange < 5000) {
        rig.loop.Advance(10);
    }
    EXPECT_EQ(rig.window->Osd(), nullptr);
    const int64_t open = rig.loop.Now() - lastChange;
    EXPECT_GE(open, 1500);
    EXPECT_LE(open, 1900);
}

TEST(ProgramTimers, ProfileSwitchOnTheMouseIsWrittenBackOnlyAfterTheDisplayClosed) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    rig.ClearLog();
    rig.mouse->Change([](vm::MouseFirmware& firmware) { firmware.SwitchProfile(3); });
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.userData->settings.CurrentProfile() == 3; }));
    ASSERT_NE(rig.window->Osd(), nullptr);
    EXPECT_TRUE(rig.window->ApplyAfterOsdPending());
    rig.loop.Advance(1500);
    EXPECT_TRUE(rig.Commands().empty());
    rig.loop.Advance(400); // the display closes, timer 30 starts
    EXPECT_EQ(rig.window->Osd(), nullptr);
    rig.loop.Advance(20);
    EXPECT_FALSE(rig.Commands().empty());
}

TEST(ProgramTray, LeftClickShowsTheHiddenWindowAndExitEndsTheRun) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    rig.ClickControl(2001); // the close button only hides
    EXPECT_FALSE(rig.Visible());
    EXPECT_TRUE(rig.window->WindowShown());
    ASSERT_TRUE(rig.tray->ClickLeft());
    EXPECT_TRUE(rig.Visible());

    // Right-clicking while hidden still offers both entries; exit closes the dialogs first.
    rig.ClickControl(2002);
    ASSERT_TRUE(rig.tray->ClickRight());
    ASSERT_TRUE(rig.tray->OpenMenu().has_value());
    EXPECT_EQ(rig.tray->OpenMenu()->size(), 3u);
    rig.window->ShowAttention(156);
    EXPECT_EQ(rig.window->OpenAttentionCount(), 1);
    ASSERT_TRUE(rig.tray->Choose(CKorvaneDlg::kTrayExitCommand));
    EXPECT_EQ(rig.window->OpenAttentionCount(), 0);
    rig.window->Shutdown();
    EXPECT_FALSE(rig.tray->IsShown());
}

TEST(ProgramTray, ExitWhileAModalDialogIsOpenEndsBothRuns) {
    ProgramRig rig;
    rig.loop.Post([&] {
        rig.screen.PaintPending(); // the first frame, after which the icon is added
        // A modal dialog of the window (the firmware reset question) is open when the tray's
        // exit comes.
        rig.loop.SetTimer(
            &rig, 1, 50,
            [&] {
                ASSERT_TRUE(rig.tray->ClickRight());
                rig.tray->Choose(CKorvaneDlg::kTrayExitCommand);
            },
            TimerMode::OneShot);
        rig.ClickControl(2045);
    });
    EXPECT_EQ(rig.window->Run(), CDlgBase::kIdOk);
    EXPECT_FALSE(rig.tray->IsShown());
}

TEST(ProgramTray, SecondInstanceMessageShowsTheHiddenWindow) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    rig.ClickControl(2001);
    ASSERT_FALSE(rig.Visible());
    rig.window->SendMessage({CKorvaneDlg::kShowMessage, 0, 0});
    EXPECT_TRUE(rig.Visible());
}

// A flood of status reports and a mouse pulled in the middle of an apply leave the window
// working and the saved settings whole.
TEST(ProgramFaults, StatusFloodAndUnplugDuringApplyLoseNothingSaved) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    for (int i = 0; i < 300; ++i) {
        rig.mouse->Change(
            [](vm::MouseFirmware& firmware) { firmware.PressDpi(vm::DpiButton::Cycle); });
    }
    // A last report with a battery level of its own marks the end of the flood: once it is
    // taken, the window holds the level the mouse ended on (every report was taken, in
    // order), and the display closes on time.
    rig.mouse->Change([](vm::MouseFirmware& firmware) { firmware.SetBattery(42); });
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.window->Link().Status().batteryLevel == 42; }));
    const uint8_t level = rig.mouse->State().Active().dpiLevel;
    EXPECT_EQ(rig.userData->settings.Current().CurrentDPILevelValue, level);
    rig.loop.Advance(1900);
    EXPECT_EQ(rig.window->Osd(), nullptr);

    rig.ClickControl(2050);
    rig.mouse->Change([](vm::MouseFirmware& firmware) { firmware.VanishAfterNextSet(); });
    rig.loop.Advance(20);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.window->WindowShown(); }));
    rig.loop.Advance(11000);
    // The profile switch was saved even though the mouse went away.
    AppConfig saved;
    ASSERT_TRUE(saved.ReadConfigFile(rig.ConfigFile()));
    EXPECT_EQ(saved.CurrentProfile(), 1);
}

} // namespace
} // namespace zelkor9

namespace zelkor9 {
namespace {

// Limits how large a file this process may write, as a full disk would; SIGXFSZ is ignored
// so that a write past the limit fails instead of ending the test program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A full disk: every save fails, the window carries on, and the files saved before stay
// whole (a save replaces a file only once the new one is written completely).
TEST(ProgramFaults, FullDiskKeepsTheSavedFilesWhole) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    const auto config = test::ReadBytes(rig.ConfigFile());
    const fs::path profileFile = rig.data.path() / "config" / "default1.psf";
    const auto profile = test::ReadBytes(profileFile);
    const auto names = FileNames(rig.data.path() / "config");
    ASSERT_FALSE(config.empty());
    ASSERT_FALSE(profile.empty());
    {
        FileSizeLimit full(16);
        rig.ClickControl(2050);
        rig.loop.Advance(20);
        rig.loop.Advance(10'000);
        EXPECT_FALSE(rig.window->SavePending());
        rig.window->Exit();
        rig.window->Shutdown();
    }
    EXPECT_EQ(test::ReadBytes(rig.ConfigFile()), config);
    EXPECT_EQ(test::ReadBytes(profileFile), profile);
    EXPECT_EQ(FileNames(rig.data.path() / "config"), names) << "a temporary file was left";
}

// A data folder that cannot be made (its parent is a file): defaults in memory, and the
// program works all the same.
TEST(ProgramFaults, UnwritableDataFolderStillGivesAWorkingWindow) {
    test::TempDir parent;
    test::WriteBytes(parent.path() / "file", {1});
    RigOptions options;
    ProgramRig rig(options, parent.path() / "file" / "data");
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    EXPECT_TRUE(rig.Visible());
    EXPECT_FALSE(rig.window->FindControl(2049)->GetText().empty());
    rig.ClickControl(2050);
    rig.loop.Advance(11'000); // the apply, its progress display, the save that fails
    EXPECT_EQ(rig.userData->settings.CurrentProfile(), 1);
    EXPECT_FALSE(rig.window->SavePending());
}

} // namespace
} // namespace zelkor9

namespace zelkor9 {
namespace {

bool ReceivedText(const std::vector<vm::LogEntry>& commands, std::string_view text) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const vm::LogEntry& entry) { return entry.text == text; });
}

// The profile chooser's rows choose by list position and tell the mouse to switch; the
// profile menu's operations run 100 ms after the choice; export and import go through the
// desktop's file dialogs with the profile file type.
TEST(ProgramProfiles, ChooserMenuAndFileDialogsRunTheProfileOperations) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    rig.ClearLog();

    // Row 3 is the second shown profile: profile 1, and the mouse switches to it too.
    rig.window->SendMessage({CKorvaneDlg::kChooserResult, 2, 3});
    rig.loop.Advance(20);
    EXPECT_EQ(rig.userData->settings.CurrentProfile(), 1);
    EXPECT_TRUE(ReceivedText(rig.Commands(), "select profile 1"));

    // Export of profile 2 from its menu, 100 ms after the choice.
    const fs::path exported = rig.data.path() / "exported.psf";
    rig.shell.QueueAnswer({exported});
    rig.window->SendMessage({CKorvaneDlg::kProfileMenuResult, 2, 1});
    rig.loop.Advance(99);
    EXPECT_FALSE(fs::exists(exported));
    rig.loop.Advance(1);
    ASSERT_TRUE(fs::exists(exported));
    ASSERT_EQ(rig.shell.Dialogs().size(), 1u);
    const FileDialogRequest& request = rig.shell.Dialogs()[0].request;
    EXPECT_EQ(request.title, ToUtf8(rig.userData->texts.Text(143)));
    EXPECT_EQ(request.filter, "psf file(*.psf)|*.psf||");
    EXPECT_EQ(request.defaultExtension, "psf");
    EXPECT_EQ(request.initialName, ".psf");

    // Import of that file into profile 0 through its menu.
    rig.shell.QueueAnswer({exported});
    rig.window->SendMessage({CKorvaneDlg::kProfileMenuResult, 0, 0});
    rig.loop.Advance(100);
    EXPECT_EQ(rig.userData->settings.profiles[0], rig.userData->settings.profiles[2]);

    // Deleting the current profile is refused with a warning; another one leaves the tabs.
    rig.window->SendMessage({CKorvaneDlg::kProfileMenuResult, 1, 3});
    rig.loop.Advance(100);
    EXPECT_EQ(rig.window->OpenAttentionCount(), 1);
    EXPECT_EQ(rig.userData->settings.ShownProfiles().count, 3);
    rig.window->SendMessage({CKorvaneDlg::kProfileMenuResult, 2, 3});
    rig.loop.Advance(100);
    EXPECT_EQ(rig.userData->settings.ShownProfiles().count, 2);
    EXPECT_FALSE(rig.window->FindControl(2051)->IsDrawn());
}

} // namespace
} // namespace zelkor9

namespace zelkor9 {
namespace {

// The macro manager opens over the window; once it has closed the library is read again.
TEST(ProgramProfiles, MacroManagerButtonOpensTheManagerModally) {
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    size_t windowsWhileOpen = 0;
    bool mainEnabled = true;
    rig.loop.SetTimer(
        &rig, 1, 50,
        [&] {
            windowsWhileOpen = rig.screen.Stack().size();
            mainEnabled = rig.window->GetWindow()->IsEnabled();
            rig.screen.KeyDown(vk::kEscape);
        },
        TimerMode::OneShot);
    rig.ClickControl(2062);
    EXPECT_GE(windowsWhileOpen, 2u);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(rig.window->GetWindow()->IsEnabled());
}

} // namespace
} // namespace zelkor9

namespace zelkor9 {
namespace {

// The battery display follows the mouse's reports once a second: a level above 100 is a lie
// shown as 0 %, and while charging the gauge animates instead of showing a percentage.
TEST(ProgramLifecycle, BatteryDisplayFollowsTheReportedLevelAndChargeState) {
    struct Case {
        uint8_t level;
        vm::ChargeState charge;
        const char16_t* text;
        bool textShown;
        int mode;
    };
    ProgramRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitForFirstReport());
    for (const Case c : {Case{255, vm::ChargeState::Discharging, u"0%", true, 0},
                         Case{40, vm::ChargeState::Charging, u"40%", false, 1},
                         Case{100, vm::ChargeState::Full, u"100%", true, 2},
                         Case{7, vm::ChargeState::Discharging, u"7%", true, 0}}) {
        SCOPED_TRACE(int{c.level});
        rig.mouse->Change([&](vm::MouseFirmware& firmware) {
            firmware.SetCharge(c.charge);
            firmware.SetBattery(c.level);
        });
        ASSERT_TRUE(rig.PumpUntil([&] {
            const StatusFields& status = rig.window->Link().Status();
            const uint8_t kept = c.level > 100 ? 0 : c.level;
            return status.chargeState == static_cast<uint8_t>(c.charge) &&
                   status.batteryLevel == kept;
        }));
        rig.loop.Advance(1000);
        const auto* gauge = rig.window->Find<CBattery>(3406);
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->Mode(), c.mode);
        const CControlBase* text = rig.window->FindControl(3405);
        EXPECT_EQ(text->IsDrawn(), c.textShown);
        if (c.textShown) {
            EXPECT_EQ(text->GetText(), c.text);
        }
    }
    EXPECT_EQ(rig.window->Link().Status().batteryLevel, 7);
}

} // namespace
} // namespace zelkor9
