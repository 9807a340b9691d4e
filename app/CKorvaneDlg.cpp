/*
 * Runs the program's main window. It builds a device link over the HID backend, loads user data at
 * initialisation, and then reacts to device arrivals and removals, timers, window messages,
 * control notifications and tray commands. A setting edit sets write flags on the link, and
 * ScheduleApply starts a one-shot apply timer. That apply starts a save timer, which writes the
 * configuration and profile files. The flags windowShown_, noMouse_, attentionMark_ and
 * shownByIdentity_ are shared by the presence handlers, the identity callback and the timers, and
 * together they decide when the window is hidden, shown or warned about. Shutdown stops the link
 * first and saves pending edits only if OnInitDialog completed.
 */
#include "app/CKorvaneDlg.h"

#include "app/OsdLines.h"
#include "macro/MacroLibraryFile.h"
#include "model/UserData.h"
#include "platform/hid/HidBackend.h"
#include "platform/loop/EventLoop.h"
#include "platform/shell/Shell.h"
#include "platform/window/VirtualKeys.h"
#include "text/Utf.h"
#include "ui/pages/CAddProfileDlg.h"
#include "ui/pages/CAttentionDlg.h"
#include "ui/pages/CComboProfilePopup.h"
#include "ui/pages/CEditProfileDlg.h"
#include "ui/pages/CFirmwareResetDlg.h"
#include "ui/pages/CMacroManagerDlg.h"
#include "ui/pages/CParingDlg.h"
#include "ui/pages/CProfileRKeyPopup.h"
#include "ui/pages/CProgressBarDlg.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/OpenDialogTable.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace zelkor9 {

namespace {

// Controls this window addresses itself.
constexpr unsigned kCloseButton = 2001;
constexpr unsigned kMinimiseButton = 2002;
constexpr unsigned kResetButton = 2045;
constexpr unsigned kApplyButton = 2047;
// Profile tabs take consecutive ids from here. OnNotify turns an id into a profile index by
// subtracting this value, so with a large enough kProfileCount id 2051 selects profile 2.
constexpr unsigned kFirstProfileTab = 2049;
constexpr unsigned kPairingButton = 2054;
constexpr unsigned kMacroManagerButton = 2062;
constexpr unsigned kEditProfileButton = 2068;
constexpr unsigned kExportProfileButton = 2069;
constexpr unsigned kImportProfileButton = 2070;
constexpr unsigned kAddProfileButton = 2071;
constexpr unsigned kMouseSettingsButton = 3330;
constexpr unsigned kBatteryText = 3405;
constexpr unsigned kBatteryGauge = 3406;
constexpr unsigned kBluetoothImage = 3408;
constexpr unsigned kWiredImage = 3409;
constexpr unsigned kReceiverImage = 3410;
constexpr unsigned kOfflineText = 3024;
constexpr unsigned kProfileImage = 3502;
constexpr unsigned kWebLink = 3503;

// Language texts.
constexpr int kTrayShowText = 1;
constexpr int kTrayExitText = 2;
constexpr int kAttentionFirstText = 150;
constexpr int kNoLeftClickText = 151;
constexpr int kNoMouseText = 155;
constexpr int kImportTitleText = 142;
constexpr int kExportTitleText = 143;

// Both file dialogs, import and export, use these profile file settings through
// ProfileFileRequest.
constexpr const char* kProfileExtension = "psf";
constexpr const char* kProfileInitialName = ".psf";
constexpr const char* kProfileFilter = "psf file(*.psf)|*.psf||";

constexpr std::string_view kTrayImage = "skins/app_icon.png";

// Turns a refused profile operation into the language text entry of its warning. Done and any
// other result give 0, which callers take as "no warning to show".
int ProfileOpWarning(ProfileOpResult result) {
    switch (result) {
    case ProfileOpResult::RefusedFull:
        return 145;
    case ProfileOpResult::RefusedCurrent:
        return 152;
    case ProfileOpResult::RefusedEmptyName:
        return 147;
    default:
        return 0;
    }
}

} // namespace

// The base window gets a model made of the settings, texts and DPI table from the user data. The
// device link gets the event loop, the backend, the data's device model and this window, so the
// link's requests come back through the DeviceHost overrides.
CKorvaneDlg::CKorvaneDlg(WindowSystem& system, ProgramServices services)
    : CMainPagesDlg(system, MainPagesModel{services.data.settings, services.data.texts,
                                           services.data.dpiTable}),
      data_(services.data), backend_(services.backend), shell_(services.shell),
      localeCode_(std::move(services.localeCode)), webAddress_(std::move(services.webAddress)) {
    link_ = std::make_unique<DeviceLink>(Loop(), backend_, DeviceModelOf(data_), *this);
}

CKorvaneDlg::~CKorvaneDlg() {
    // Shutdown keeps the shutDown_ latch, so when Run has already ended in order this call does
    // nothing.
    Shutdown();
}

// DoModal returns once EndDialog is called, which Exit does for the tray's exit entry. The orderly
// end then follows at once, not only in the destructor.
int CKorvaneDlg::Run() {
    const int result = DoModal();
    Shutdown();
    return result;
}

void CKorvaneDlg::Shutdown() {
    // Every step below runs once, whichever of Run and the destructor gets here first.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    // The readers end first: none may touch the window's state once it goes.
    link_->Shutdown();
    // Killing this window's timers after the link has stopped keeps the apply, save, battery,
    // offline and OSD handlers from firing during teardown.
    Loop().KillTimers(this);
    if (osd_ != nullptr) {
        osd_->Close();
        osd_.reset();
    }
    for (auto& open : attentions_) {
        open.dialog->DestroyWindow();
    }
    attentions_.clear();
    if (GetWindow() != nullptr) {
        DestroyWindow();
    }
    // The save timer was killed above, so edits still waiting for it are written here. Before
    // initialisation finished, user data has not been loaded, so nothing is saved then.
    if (initialised_ && savePending_) {
        savePending_ = false;
        SaveEverything();
    }
    if (tray_ != nullptr) {
        tray_->Remove();
    }
}

// Closes every dialog in the open-dialog table and every open attention window. EndDialog then
// makes DoModal in Run return, and Run calls Shutdown next.
void CKorvaneDlg::Exit() {
    OpenDialogTable::CloseAll();
    CloseAttentions();
    EndDialog(kIdOk);
}

// Destroys only the windows still open and keeps their entries. ShowAttention removes closed
// entries before it adds a new one, and Shutdown clears them all.
void CKorvaneDlg::CloseAttentions() {
    for (auto& open : attentions_) {
        if (open.dialog->IsOpen()) {
            open.dialog->DestroyWindow();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Initialisation

bool CKorvaneDlg::OnInitDialog() {
    // Folders, scale, language, macro library, configuration and profiles, DPI tables.
    link_->Status().rateClass = 1;
    // The screen scale must come first: LoadUserData takes ScreenScale, and the design size below
    // is given in scaled units.
    InitScreenScale(System());
    LoadUserData(data_, ScreenScale, localeCode_);
    SetControlFont(data_.font);
    SetRateClass(1);
    SetDesignSize(Scaled(kDesignWidth), Scaled(kDesignHeight));
    // The base dialog initialises only after the font, rate class and design size are set.
    // PlaceWindow then centres the result.
    CMainPagesDlg::OnInitDialog();
    PlaceWindow();
    OpenDialogTable::Clear();
    attentionMark_ = false;
    InitialiseState();

    // NeedPassword returning 0 shows the window at once and marks the link online. Any other value
    // keeps the window hidden, because ShowWhenCreated returns windowShown_, until ShowIdentity
    // shows it in answer to the mouse's identity.
    const int needPassword = data_.settings.config.NeedPassword();
    windowShown_ = needPassword == 0;
    link_->Status().online = needPassword == 0;
    ShowProfile();
    // RegisterPresence sets noMouse_ and starts watching. The first scan then looks for devices;
    // if any is present, noMouse_ is cleared and the profile is drawn again.
    RegisterPresence();
    link_->ResyncSentImages();
    ScanDevices();
    if (link_->Transport().AnyPresent() && noMouse_) {
        noMouse_ = false;
        ShowProfile();
    }
    // Whenever this timer fires, it hides the window if it is visible while windowShown_ is false.
    Loop().SetTimer(this, kHideTimer, kHideMs, [this] {
        if (!windowShown_ && GetWindow() != nullptr && GetWindow()->IsVisible()) {
            GetWindow()->Hide();
        }
    });
    // The first offline check comes kStartOfflineCheckMs after start. Each scan that finds a
    // device sets this same timer again with kScanOfflineCheckMs.
    SetOneShot(kOfflineTimer, kStartOfflineCheckMs);
    // The icon takes a few milliseconds to find its host: a window about to show gets its
    // first frame first; a window that waits for the mouse has only the icon to show.
    if (!windowShown_) {
        ShowTray();
    }
    // initialised_ is set last, so Shutdown only saves once the full initialisation above has run.
    initialised_ = true;
    return true;
}

void CKorvaneDlg::InitialiseState() {
    // Clears every pending write and sets the status to its starting values. The battery starts at
    // 100 and the online flag starts false until the NeedPassword check just after.
    link_->Flags() = WriteFlags{};
    savePending_ = false;
    StatusFields& status = link_->Status();
    status.lastDpiLevel = 2;
    status.chargeState = 0;
    status.batteryLevel = 100;
    status.lastLaunch = {};
    status.skipCounter = 0;
    status.online = false;
    shownByIdentity_ = false;
}

// Centres the scaled window in the work area. For example, a 1920x1040 work area and a 1000x700
// window give offsets 460 and 170. A window larger than the work area in either direction is
// pinned to the work area's edge on that side.
void CKorvaneDlg::PlaceWindow() {
    Window* window = GetWindow();
    if (window == nullptr) {
        return;
    }
    const Rect work = System().WorkArea();
    const int width = Scaled(kDesignWidth);
    const int height = Scaled(kDesignHeight);
    const int left = work.Width() > width ? (work.Width() - width) / 2 : 0;
    const int top = work.Height() > height ? (work.Height() - height) / 2 : 0;
    window->Resize({width, height});
    window->Move({work.left + left, work.top + top});
}

// Rebuilds the tray menu from the current language texts each time. Its show and exit commands
// come back through OnCommand.
void CKorvaneDlg::ShowTray() {
    if (tray_ == nullptr) {
        return;
    }
    const auto text = [this](int entry) { return ToUtf8(data_.texts.Text(entry)); };
    tray_->SetMenu({{text(kTrayShowText), kTrayShowCommand},
                    TrayMenuItem::Separator(),
                    {text(kTrayExitText), kTrayExitCommand}});
    TrayImage image;
    image.file = SkinImage::Root() / kTrayImage;
    tray_->Show(image, kTrayTip);
}

void CKorvaneDlg::OnPaint(Canvas& canvas, const Rect& update) {
    CMainPagesDlg::OnPaint(canvas, update);
    // The firstFrame_ latch makes the posted task run only for the first paint while the window is
    // visible. The weak life pointer lets the task return if the window has been destroyed by the
    // time it runs.
    if (!firstFrame_ && GetWindow() != nullptr && GetWindow()->IsVisible()) {
        firstFrame_ = true;
        Loop().Post([this, life = Life()] {
            if (life.expired()) {
                return;
            }
            // A window that waited hidden has already shown the icon in OnInitDialog; here the
            // icon is shown only when it is still missing and the program is not ending.
            if (tray_ != nullptr && !tray_->IsShown() && !shutDown_) {
                ShowTray();
            }
            if (onFirstFrame) {
                onFirstFrame();
            }
        });
    }
}

// ---------------------------------------------------------------------------------------
// Showing and hiding

void CKorvaneDlg::ShowWindowNormally() {
    Window* window = GetWindow();
    if (window == nullptr) {
        return;
    }
    // A minimised window is restored before it is shown and brought to the front.
    if (window->IsMinimized()) {
        window->Restore();
    }
    window->Show(true);
    window->BringToFront();
}

void CKorvaneDlg::HideWindow() {
    if (GetWindow() != nullptr) {
        // OnCancelMode runs before the window is hidden.
        OnCancelMode();
        GetWindow()->Hide();
    }
}

// The window is shown directly only when it is meant to be shown and the link is online. Otherwise
// the mouse is asked who it is, and its answer reaches ShowIdentity through OnIdentity.
void CKorvaneDlg::ShowOrQuery() {
    if (windowShown_ && link_->Status().online) {
        ShowWindowNormally();
    } else {
        link_->QueryIdentity();
    }
}

void CKorvaneDlg::OnSecondInstance() {
    ShowOrQuery();
}

void CKorvaneDlg::OnActivate() {
    ShowOrQuery();
}

// Tray commands other than show and exit are ignored.
void CKorvaneDlg::OnCommand(int command) {
    if (command == kTrayShowCommand) {
        ShowOrQuery();
    } else if (command == kTrayExitCommand) {
        Exit();
    }
}

// ---------------------------------------------------------------------------------------
// Device presence

void CKorvaneDlg::RegisterPresence() {
    // Marking the mouse as missing lets the next scan that finds a device clear the mark and
    // redraw the profile. Any open on-screen display is closed as well.
    noMouse_ = true;
    if (osd_ != nullptr) {
        osd_->Close();
        osd_.reset();
    }
    // The weak life pointer lets a notification that arrives after the window is gone do nothing.
    const std::weak_ptr<int> life = Life();
    const bool watching = link_->Transport().WatchDevices([this, life](const HidChange& change) {
        if (!life.expired()) {
            OnDeviceChange(change.kind == HidChange::Kind::Arrival);
        }
    });
    if (!watching) {
        // Without notifications (no device manager running) the window looks for itself.
        Loop().SetTimer(this, kDevicePollTimer, kDevicePollMs, [this] { PollDevices(); });
    }
}

// Comparing presence before and after the scan catches the step from some devices to none. The
// next poll then starts with none present, so LostLastLink runs only once for each loss.
void CKorvaneDlg::PollDevices() {
    HidTransport& transport = link_->Transport();
    const bool before = transport.AnyPresent();
    ScanDevices();
    if (transport.AnyPresent() && noMouse_) {
        noMouse_ = false;
        ShowProfile();
    }
    if (before && !transport.AnyPresent()) {
        LostLastLink();
    }
}

void CKorvaneDlg::ScanDevices() {
    link_->Scan();
    AfterScan();
}

// An arrival while wired, receiver and Bluetooth are all already present skips the scan. A removal
// while nothing was present does nothing; otherwise it rescans and handles the loss of the last
// link.
void CKorvaneDlg::OnDeviceChange(bool arrival) {
    HidTransport& transport = link_->Transport();
    if (arrival) {
        if (transport.IsPresent(LinkKind::Wired) && transport.IsPresent(LinkKind::Receiver) &&
            transport.IsPresent(LinkKind::Bluetooth)) {
            return;
        }
        ScanDevices();
        if (transport.AnyPresent() && noMouse_) {
            noMouse_ = false;
            ShowProfile();
        }
        ShowProfile();
        return;
    }
    if (!transport.AnyPresent()) {
        return;
    }
    ScanDevices();
    if (!transport.AnyPresent()) {
        LostLastLink();
    }
}

// windowShown_ becomes false, so the hide timer keeps the window hidden. attentionMark_ makes the
// next scan that finds a device close the open dialogs and attention windows before the window is
// used again.
void CKorvaneDlg::LostLastLink() {
    noMouse_ = true;
    windowShown_ = false;
    HideWindow();
    OpenDialogTable::CloseAll();
    attentionMark_ = true;
    OpenMissingMouseAttention();
}

void CKorvaneDlg::SetStatusImages(bool wired, bool receiver, bool bluetooth) {
    // Controls that are not found are skipped. Each image found is redrawn after its visibility
    // changes.
    const auto set = [this](unsigned id, bool shown) {
        if (auto* image = FindControl(id)) {
            image->SetVisible(shown ? 1 : 0);
            InvalidateRect(image->GetBounds());
        }
    };
    set(kWiredImage, wired);
    set(kReceiverImage, receiver);
    set(kBluetoothImage, bluetooth);
}

// Only one link image is shown, in the order wired, Bluetooth, receiver. For example, with wired
// and receiver both present, only the wired image shows. The mouse is asked for its identity only
// when the chosen link was not present at the previous commit.
void CKorvaneDlg::AfterScan() {
    HidTransport& transport = link_->Transport();
    const bool any = transport.AnyPresent();
    if (any && attentionMark_) {
        attentionMark_ = false;
        OpenDialogTable::CloseAll();
        CloseAttentions();
    }
    if (any) {
        // The battery timer is set again on every scan that finds a device.
        Loop().SetTimer(this, kBatteryTimer, kBatteryMs, [this] { OnBatteryTimer(); });
        if (transport.IsPresent(LinkKind::Wired)) {
            SetStatusImages(true, false, false);
            if (!transport.WasPresent(LinkKind::Wired)) {
                link_->QueryIdentity();
            }
            SetPollingHeaderAvailable(true);
        } else if (transport.IsPresent(LinkKind::Bluetooth)) {
            SetStatusImages(false, false, true);
            if (!transport.WasPresent(LinkKind::Bluetooth)) {
                link_->QueryIdentity();
            }
            // The profile and the window are drawn again only when SetPollingHeaderAvailable
            // returns true.
            if (SetPollingHeaderAvailable(false)) {
                ShowProfile();
                Invalidate();
            }
        } else {
            SetStatusImages(false, true, false);
            if (!transport.WasPresent(LinkKind::Receiver)) {
                link_->QueryIdentity();
            }
            EnablePollingRadios(link_->Status().rateClass);
            SetPollingHeaderAvailable(true);
        }
        SetOneShot(kOfflineTimer, kScanOfflineCheckMs);
    } else {
        SetStatusImages(false, false, false);
    }
    // The Bluetooth loss is read before CommitPresence is called. The receiver rescan then comes
    // later, through the one-shot timer.
    const bool bluetoothLost =
        transport.WasPresent(LinkKind::Bluetooth) && !transport.IsPresent(LinkKind::Bluetooth);
    transport.CommitPresence();
    if (bluetoothLost) {
        SetOneShot(kBluetoothLostTimer, kBluetoothLostMs);
    }
}

// The first identity shows a hidden window and notes that the identity did so. A later identity
// reporting offline minimises the window only if an identity had shown it, and only once, because
// the note is cleared here.
void CKorvaneDlg::ShowIdentity(bool online) {
    if (!windowShown_) {
        shownByIdentity_ = true;
        windowShown_ = true;
        ShowWindowNormally();
    } else if (!online && shownByIdentity_) {
        shownByIdentity_ = false;
        if (GetWindow() != nullptr) {
            GetWindow()->Minimize();
        }
    }
}

// A wired or Bluetooth command handle means online. With no receiver handle either, the
// missing-mouse warning opens instead. With only the receiver, the state follows the link's online
// flag. For example, receiver only and offline gives offline 1, stored as state 2: the text is
// shown and IsOfflineIndicatorShown is true.
void CKorvaneDlg::OnOfflineTimer() {
    HidTransport& transport = link_->Transport();
    int offline = 0;
    if (transport.HasCommandHandle(LinkKind::Wired) ||
        transport.HasCommandHandle(LinkKind::Bluetooth)) {
        offline = 0;
    } else if (!transport.HasCommandHandle(LinkKind::Receiver)) {
        attentionMark_ = true;
        OpenMissingMouseAttention();
        return;
    } else {
        offline = link_->Status().online ? 0 : 1;
    }
    // The state is stored as offline + 1, so 0 means never set, and a repeated state does not
    // redraw the text.
    if (offlineState_ != offline + 1) {
        offlineState_ = offline + 1;
        if (auto* text = FindControl(kOfflineText)) {
            text->SetVisible(offline);
            InvalidateRect(text->GetBounds());
        }
    }
}

void CKorvaneDlg::OpenMissingMouseAttention() {
    // One warning about the missing mouse at a time: the ones before say the same.
    for (const auto& [entry, attention] : attentions_) {
        if (attention->IsOpen() && entry == kNoMouseText) {
            return;
        }
    }
    ShowAttention(kNoMouseText);
}

// Does nothing while the window is meant to be hidden. A level above 100 is shown as 0. The
// charging animation steps 25, 50, 75, 100 and then back to 25; it starts at 0, so the first tick
// gives 25.
void CKorvaneDlg::OnBatteryTimer() {
    if (!windowShown_) {
        return;
    }
    StatusFields& status = link_->Status();
    if (status.batteryLevel > 100) {
        status.batteryLevel = 0;
    }
    batteryAnimation_ = batteryAnimation_ >= 100 ? 25 : batteryAnimation_ + 25;
    if (auto* gauge = Find<CBattery>(kBatteryGauge)) {
        gauge->SetChargingLevel(batteryAnimation_);
        gauge->SetLevel(status.batteryLevel);
        gauge->SetMode(status.chargeState);
        InvalidateRect(gauge->GetBounds());
    }
    if (auto* text = FindControl(kBatteryText)) {
        // Levels from 0 to 100 need at most five bytes, for example "100%" and its terminator.
        // snprintf cuts off anything longer.
        char percent[8];
        std::snprintf(percent, sizeof percent, "%d%%", status.batteryLevel);
        text->SetText(ToUtf16(percent));
        // The percentage text is hidden while the charge state is 1.
        text->SetVisible(status.chargeState == 1 ? 0 : 1);
        InvalidateRect(text->GetBounds());
    }
}

// Runs kBluetoothLostMs after a scan found Bluetooth gone. It resets the transport's presence
// record for the receiver and then scans again.
void CKorvaneDlg::OnBluetoothLost() {
    link_->Transport().ForgetPresence(LinkKind::Receiver);
    ScanDevices();
}

// ---------------------------------------------------------------------------------------
// Timers

void CKorvaneDlg::SetOneShot(unsigned id, unsigned ms) {
    struct OneShot {
        unsigned id;
        void (CKorvaneDlg::*handler)();
    };
    static constexpr std::array<OneShot, 6> kOneShots{{
        {kNoLeftClickTimer, &CKorvaneDlg::OnNoLeftClickTimer},
        {kApplyTimer, &CKorvaneDlg::OnApplyTimer},
        {kProfileOpTimer, &CKorvaneDlg::RunProfileOp},
        {kSaveTimer, &CKorvaneDlg::OnSaveTimer},
        {kOfflineTimer, &CKorvaneDlg::OnOfflineTimer},
        {kBluetoothLostTimer, &CKorvaneDlg::OnBluetoothLost},
    }};
    for (const OneShot& timer : kOneShots) {
        if (timer.id == id) {
            Loop().SetTimer(
                this, id, ms, [this, handler = timer.handler] { (this->*handler)(); },
                TimerMode::OneShot);
            return;
        }
    }
}

void CKorvaneDlg::OnNoLeftClickTimer() {
    ShowAttention(kNoLeftClickText);
}

// DeviceHost requests for timers go through the same table, so the link can only start these six
// one-shot timers.
void CKorvaneDlg::StartTimer(unsigned id, unsigned ms) {
    SetOneShot(id, ms);
}

void CKorvaneDlg::ScheduleApply() {
    SetOneShot(kApplyTimer, kApplyDelayMs);
}

// ApplyToMouse takes no arguments: what it writes comes from the flags that the edits set on the
// link.
void CKorvaneDlg::OnApplyTimer() {
    link_->ApplyToMouse();
    // Every apply is followed by a save, also one that could send nothing (the mouse is off
    // or has gone): the edit that asked for it must reach the disk all the same.
    savePending_ = true;
    SetOneShot(kSaveTimer, kSaveDelayMs);
}

void CKorvaneDlg::OnSaveTimer() {
    // Clearing the flag first keeps Shutdown from saving the same changes again.
    savePending_ = false;
    SaveEverything();
}

void CKorvaneDlg::SaveEverything() {
    data_.settings.SaveConfiguration();
    data_.settings.WriteAllProfileFiles();
}

// Only sensor and lighting, power or motion changes start an apply when a slider settles. A
// pending button write alone waits for another trigger.
void CKorvaneDlg::OnSliderSettled() {
    const WriteFlags& flags = link_->Flags();
    if (flags.WriteSensorAndLighting || flags.WritePowerOptions || flags.WriteMotionOptions) {
        ScheduleApply();
    }
}

// ---------------------------------------------------------------------------------------
// On-screen display

void CKorvaneDlg::ShowOsd() {
    // An open display only gets new lines and a full countdown again. Otherwise a display is
    // created if needed and opened; if it fails to open, it is dropped and nothing is shown.
    const ProfileSettings& profile = data_.settings.Current();
    const OsdLines lines = MakeOsdLines(profile, data_.dpiTable);
    if (osd_ != nullptr && osd_->IsOpen()) {
        osdCountdown_ = kOsdTicks;
        osd_->SetLines(lines, profile.OptionValue(Option::ProfileName));
        return;
    }
    if (osd_ == nullptr) {
        osd_ = std::make_unique<COSDDialog>(System());
    }
    if (!osd_->Open()) {
        osd_.reset();
        return;
    }
    osd_->SetLines(lines, profile.OptionValue(Option::ProfileName));
    Loop().SetTimer(this, kOsdTimer, kOsdTickMs, [this] { OnOsdTick(); });
    osdCountdown_ = kOsdTicks;
}

// The countdown starts at kOsdTicks (5). Ticks one to five count it down to 0, and the sixth tick
// closes the display, about 1800 ms after the last refresh at 300 ms per tick.
void CKorvaneDlg::OnOsdTick() {
    if (osdCountdown_ > 0) {
        --osdCountdown_;
        return;
    }
    Loop().KillTimer(this, kOsdTimer);
    if (osd_ != nullptr) {
        osd_->Close();
        osd_.reset();
    }
    // An apply that the link deferred with ApplyAfterOsd is scheduled only once the display has
    // closed.
    if (applyAfterOsd_) {
        applyAfterOsd_ = false;
        ScheduleApply();
    }
}

// ---------------------------------------------------------------------------------------
// Window parts the device link asks for

void CKorvaneDlg::ShowAttention(int message) {
    // Closed entries are removed first. The new window is kept only if it opened, with the
    // language text entry it shows, so OpenMissingMouseAttention can find duplicates.
    std::erase_if(attentions_, [](const OpenAttention& open) { return !open.dialog->IsOpen(); });
    auto attention = std::make_unique<CAttentionDlg>(System(), data_.texts,
                                                     data_.texts.Text(kAttentionFirstText),
                                                     data_.texts.Text(message), this);
    if (attention->ShowModeless()) {
        attentions_.push_back({message, std::move(attention)});
    }
}

// Entries whose windows were closed but not yet removed are not counted.
int CKorvaneDlg::OpenAttentionCount() const {
    return static_cast<int>(
        std::count_if(attentions_.begin(), attentions_.end(),
                      [](const OpenAttention& open) { return open.dialog->IsOpen(); }));
}

void CKorvaneDlg::ShowProgress(int text) {
    // The progress dialog runs its own modal loop, and this call returns only when it closes.
    CProgressBarDlg progress(System(), data_.texts, data_.texts.Text(text), std::u16string(), this);
    progress.DoModal();
}

void CKorvaneDlg::ShowProfile() {
    CMainPagesDlg::ShowProfile();
}

void CKorvaneDlg::OnSensorChanged() {
    // The lift-off header and the DPI section are updated before the profile is drawn again.
    UpdateLiftOffHeader();
    RefreshDpiSection();
    ShowProfile();
    Invalidate();
}

void CKorvaneDlg::OpenUrl(const std::u16string& url) {
    shell_.Open(ToUtf8(url));
}

// ---------------------------------------------------------------------------------------
// Messages and notifications

intptr_t CKorvaneDlg::OnMessage(const Message& message) {
    switch (message.number) {
    case kShowMessage:
        OnSecondInstance();
        return 0;
    case kOsdMessage:
        // Only wParam 1 shows the on-screen display; other values are ignored.
        if (message.wParam == 1) {
            ShowOsd();
        }
        return 0;
    case kChooserResult:
        OnChooserResult(message.wParam, message.lParam);
        return 0;
    case kChooserDismiss:
        ClosePopup(kChooserSlot);
        return 0;
    case kProfileMenuResult:
        ClosePopup(kProfileMenuSlot);
        // lParam is the menu item index, which is cast straight to ProfileOp (0 Import to 3
        // Delete). wParam carries the profile that OpenProfileMenu gave the popup. The operation
        // runs from a one-shot timer after the menu has been closed; any other index only closes
        // the menu.
        if (message.lParam >= 0 && message.lParam <= 3) {
            pendingOp_ = static_cast<ProfileOp>(message.lParam);
            pendingOpProfile_ = static_cast<int>(message.wParam);
            SetOneShot(kProfileOpTimer, kProfileOpDelayMs);
        }
        return 0;
    case kProfileMenuDismiss:
        ClosePopup(kProfileMenuSlot);
        return 0;
    case kStartPairingMessage:
        link_->StartPairing();
        return 0;
    default:
        return CMainPagesDlg::OnMessage(message);
    }
}

void CKorvaneDlg::OnNotify(unsigned id, int code, uintptr_t wParam) {
    // A click on a tab selects its profile, and a right click opens the profile menu at the
    // cursor. Other codes on a tab are not passed on to the base.
    if (id >= kFirstProfileTab && id < kFirstProfileTab + kProfileCount) {
        const int profile = static_cast<int>(id - kFirstProfileTab);
        if (code == NotifyClicked) {
            SelectProfileTab(profile);
        } else if (code == NotifyRightClicked) {
            OpenProfileMenu(profile, System().CursorPos());
        }
        return;
    }
    if (code != NotifyClicked) {
        CMainPagesDlg::OnNotify(id, code, wParam);
        return;
    }
    switch (id) {
    // Both window buttons only hide the window; the program keeps running in the tray.
    case kCloseButton:
    case kMinimiseButton:
        HideWindow();
        return;
    case kWebLink:
        shell_.Open(webAddress_);
        return;
    case kMouseSettingsButton:
        shell_.OpenMouseSettings();
        return;
    case kApplyButton:
        OnApplyButton();
        return;
    case kResetButton:
        OnFactoryResetButton();
        return;
    case kMacroManagerButton:
        OnMacroManagerButton();
        return;
    case kProfileImage:
        OpenProfileChooser();
        return;
    case kAddProfileButton:
        AddProfile();
        return;
    case kEditProfileButton:
        EditProfile(data_.settings.CurrentProfile());
        return;
    case kImportProfileButton:
        ImportProfile(data_.settings.CurrentProfile());
        return;
    case kExportProfileButton:
        ExportProfile(data_.settings.CurrentProfile());
        return;
    case kPairingButton:
        OnPairingButton();
        return;
    default:
        CMainPagesDlg::OnNotify(id, code, wParam);
        return;
    }
}

bool CKorvaneDlg::PreTranslateKey(const KeyEvent& event) {
    // Enter and Escape never close the main window.
    return event.action == KeyAction::Down && (event.vk == vk::kReturn || event.vk == vk::kEscape);
}

// ---------------------------------------------------------------------------------------
// Buttons

void CKorvaneDlg::OnApplyButton() {
    // Writes buttons, sensor and lighting at once, instead of waiting for the apply timer.
    WriteFlags& flags = link_->Flags();
    flags.WriteButtons = true;
    flags.WriteSensorAndLighting = true;
    link_->ApplyToMouse();
}

void CKorvaneDlg::OnFactoryResetButton() {
    // When the mouse cannot be reached, a warning is shown instead of the confirmation dialog.
    // After a confirmed reset the profile is drawn again.
    if (!link_->IsReachable()) {
        ShowAttention(kNotReachableText);
        return;
    }
    CFirmwareResetDlg confirm(System(), data_.texts, this);
    if (confirm.DoModal() == kIdOk) {
        link_->FactoryReset();
        ShowProfile();
    }
}

void CKorvaneDlg::OnMacroManagerButton() {
    CMacroManagerDlg manager(System(), data_.texts, this);
    manager.DoModal();
    // The library is emptied and then loaded again from the data folder, so changes made in the
    // manager take effect. The buttons are written again only if the current profile has a button
    // that plays a macro.
    data_.library = MacroLibrary();
    LoadMainLibrary(data_.dataDir, data_.library);
    const ProfileSettings& profile = data_.settings.Current();
    const bool playsMacro =
        std::any_of(profile.Buttons.begin(), profile.Buttons.end(),
                    [](const ButtonAssignment& b) { return b.Value.b0 == KeyCategory::kMacro; });
    if (playsMacro) {
        link_->Flags().WriteButtons = true;
        link_->RequestMacroCopyRefresh();
        link_->ApplyToMouse();
    }
    ShowProfile();
}

void CKorvaneDlg::OnPairingButton() {
    // The pairing dialog reads the link's online status through this lambda while it runs.
    CParingDlg pairing(System(), data_.texts, this, [this] { return link_->Status().online; });
    pairing.DoModal();
}

// ---------------------------------------------------------------------------------------
// Profiles

void CKorvaneDlg::SelectProfileTab(int profile) {
    // Selecting the same profile from a tab writes buttons, sensor and lighting. Unlike the
    // chooser, it does not set WriteProfileSelect.
    if (!data_.settings.SelectProfile(profile)) {
        return;
    }
    ShowProfile();
    WriteFlags& flags = link_->Flags();
    flags.WriteButtons = true;
    flags.WriteSensorAndLighting = true;
    ScheduleApply();
}

void CKorvaneDlg::OpenProfileChooser() {
    ClosePopup(kChooserSlot);
    const CControlBase* image = FindControl(kProfileImage);
    Window* window = GetWindow();
    if (image == nullptr || window == nullptr) {
        return;
    }
    // The popup opens Scaled(174) above the bottom of the profile image. At scale 1, a bottom of
    // 400 gives a top of 226, which is then converted to screen coordinates.
    const Rect bounds = image->GetBounds();
    const int left = bounds.left;
    const int top = bounds.bottom - Scaled(174);
    const Point screen = window->ClientToScreen({left, top});
    auto chooser = std::make_unique<CComboProfilePopup>(System(), data_.texts, data_.settings);
    CWndPopup* popup = SetPopup(kChooserSlot, std::move(chooser));
    if (popup != nullptr) {
        popup->Create(this, Rect::FromXywh(screen.x, screen.y, Scaled(300), Scaled(300)),
                      kChooserResult, static_cast<int>(kProfileImage));
    }
}

void CKorvaneDlg::OnChooserResult(uintptr_t code, intptr_t row) {
    // The chooser's rows start at 2, so row 5 gives position 3 and list.order[3]. Rows before 2 or
    // past the shown count are ignored.
    const int position = static_cast<int>(row) - 2;
    const ProfileList list = data_.settings.ShownProfiles();
    if (position < 0 || position >= list.count) {
        return;
    }
    const int profile = list.order[static_cast<size_t>(position)];
    if (code == static_cast<uintptr_t>(NotifyClicked)) {
        ClosePopup(kChooserSlot);
        if (!data_.settings.SelectProfile(profile)) {
            return;
        }
        ShowProfile();
        WriteFlags& flags = link_->Flags();
        flags.WriteButtons = true;
        flags.WriteSensorAndLighting = true;
        flags.WriteProfileSelect = true;
        flags.profileToSelect = profile;
        // Along with the profile select, the link's skip counter is loaded with
        // DeviceLink::kSkipAfterProfileSwitch before the apply is scheduled.
        link_->Status().skipCounter = DeviceLink::kSkipAfterProfileSwitch;
        ScheduleApply();
    } else if (code == static_cast<uintptr_t>(NotifyRightClicked)) {
        ClosePopup(kChooserSlot);
        OpenProfileMenu(profile, System().CursorPos());
    }
}

void CKorvaneDlg::OpenProfileMenu(int profile, Point screenAt) {
    ClosePopup(kProfileMenuSlot);
    auto menu = std::make_unique<CProfileRKeyPopup>(System(), data_.texts);
    CWndPopup* popup = SetPopup(kProfileMenuSlot, std::move(menu));
    if (popup != nullptr) {
        popup->Create(this, Rect::FromXywh(screenAt.x, screenAt.y, Scaled(300), Scaled(300)),
                      kProfileMenuResult, profile);
    }
}

// Runs from the profile operation timer with the operation and profile stored by OnMessage.
// Import, export and edit check the profile range themselves; delete leaves that to the settings.
void CKorvaneDlg::RunProfileOp() {
    const int profile = pendingOpProfile_;
    switch (pendingOp_) {
    case ProfileOp::Import:
        ImportProfile(profile);
        break;
    case ProfileOp::Export:
        ExportProfile(profile);
        break;
    case ProfileOp::Edit:
        EditProfile(profile);
        break;
    case ProfileOp::Delete:
        DeleteProfile(profile);
        break;
    }
}

void CKorvaneDlg::AddProfile() {
    // The add dialog opens only when BeginAddProfile reports Done. A refusal that has no warning
    // entry returns without a message.
    const AddProfileResult begin = data_.settings.BeginAddProfile();
    if (begin.result != ProfileOpResult::Done) {
        if (const int warning = ProfileOpWarning(begin.result); warning != 0) {
            ShowAttention(warning);
        }
        return;
    }
    CAddProfileDlg add(System(), data_.texts, data_.settings, this);
    if (add.DoModal() == kIdOk) {
        ShowProfile();
    }
}

void CKorvaneDlg::EditProfile(int profile) {
    if (profile < 0 || profile >= kProfileCount) {
        return;
    }
    CEditProfileDlg edit(System(), data_.texts, data_.settings, profile, this);
    if (edit.DoModal() == kIdOk) {
        ShowProfile();
    }
}

void CKorvaneDlg::DeleteProfile(int profile) {
    const ProfileOpResult result = data_.settings.DeleteProfile(profile);
    if (const int warning = ProfileOpWarning(result); warning != 0) {
        ShowAttention(warning);
        return;
    }
    ShowProfile();
}

FileDialogRequest CKorvaneDlg::ProfileFileRequest(int titleText) const {
    FileDialogRequest request;
    request.title = ToUtf8(data_.texts.Text(titleText));
    request.defaultExtension = kProfileExtension;
    request.initialName = kProfileInitialName;
    request.filter = kProfileFilter;
    return request;
}

void CKorvaneDlg::ImportProfile(int profile) {
    if (profile < 0 || profile >= kProfileCount) {
        return;
    }
    // An empty result from the file dialog, a cancel, leaves everything as it is.
    const auto path = shell_.OpenFileDialog(ProfileFileRequest(kImportTitleText));
    if (!path) {
        return;
    }
    data_.settings.ImportProfile(profile, *path);
    // Importing into another profile only changes the stored settings and the drawn profile.
    if (profile == data_.settings.CurrentProfile()) {
        // The imported settings are what the mouse should have now.
        WriteFlags& flags = link_->Flags();
        flags.WriteButtons = true;
        flags.WriteSensorAndLighting = true;
        flags.WritePowerOptions = true;
        flags.WriteMotionOptions = true;
        ScheduleApply();
    }
    ShowProfile();
}

void CKorvaneDlg::ExportProfile(int profile) {
    if (profile < 0 || profile >= kProfileCount) {
        return;
    }
    const auto path = shell_.SaveFileDialog(ProfileFileRequest(kExportTitleText));
    if (path) {
        data_.settings.ExportProfile(profile, *path);
    }
}

} // namespace zelkor9
