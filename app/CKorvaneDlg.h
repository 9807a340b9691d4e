#pragma once

#include "app/COSDDialog.h"
#include "device/DeviceHost.h"
#include "device/DeviceLink.h"
#include "platform/shell/Shell.h"
#include "platform/tray/TrayIcon.h"
#include "ui/pages/CMainPagesDlg.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelkor9 {

class CAttentionDlg;
class HidBackend;
struct UserData;

// What the main window works with besides the window system. Everything must outlive it.
struct ProgramServices {
    UserData& data;
    HidBackend& backend;
    Shell& shell;
    // The language the first run seeds ("EN", "DE", ...); empty: the installed default.
    std::u16string localeCode;
    // The maker's web address the link button opens.
    std::string webAddress = "https://zelkor9.example/";
};

// The main window: it owns the program's state for the whole run (through UserData and the
// device link), keeps itself hidden until the mouse has said who it is, follows the mouse's
// arrival and removal, shows link, battery and the mouse's own changes, writes edits to the
// mouse 20 ms after the last one and saves them 10 s later.
//
// Its close and minimise buttons only hide it; the tray menu's exit entry ends the program.
// Run() is the whole life of the window: initialisation, the modal run, and the orderly end
// (readers joined, pending changes saved, tray icon removed).
class CKorvaneDlg final : public CMainPagesDlg, public DeviceHost, public TrayHandler {
public:
    // Window timers.
    static constexpr unsigned kNoLeftClickTimer = 20;
    static constexpr unsigned kApplyTimer = 30;
    static constexpr unsigned kApplyDelayMs = 20;
    static constexpr unsigned kHideTimer = 40;
    static constexpr unsigned kHideMs = 100;
    static constexpr unsigned kOsdTimer = 50;
    static constexpr unsigned kOsdTickMs = 300;
    static constexpr int kOsdTicks = 5;
    static constexpr unsigned kProfileOpTimer = 60;
    static constexpr unsigned kProfileOpDelayMs = 100;
    static constexpr unsigned kStartOfflineCheckMs = 2000;
    static constexpr unsigned kScanOfflineCheckMs = 1000;
    static constexpr unsigned kBatteryTimer = 110;
    static constexpr unsigned kBatteryMs = 1000;
    static constexpr unsigned kBluetoothLostTimer = 120;
    static constexpr unsigned kBluetoothLostMs = 300;
    // Looking for the mouse where the system gives no device notifications.
    static constexpr unsigned kDevicePollTimer = 130;
    static constexpr unsigned kDevicePollMs = 2000;

    // Messages.
    static constexpr unsigned kShowMessage = 2999;   // a second start asks to be shown
    static constexpr unsigned kOsdMessage = 1067;    // wParam 1: show the on-screen display
    static constexpr unsigned kChooserResult = 1125; // the profile chooser
    static constexpr unsigned kChooserDismiss = 1126;
    static constexpr unsigned kProfileMenuResult = 1164; // the profile menu
    static constexpr unsigned kProfileMenuDismiss = 1165;
    static constexpr unsigned kStartPairingMessage = 1174;

    // Tray menu commands.
    static constexpr int kTrayShowCommand = 2075;
    static constexpr int kTrayExitCommand = 2076;
    static constexpr const char* kTrayTip = "ZELKOR9 Mouse";

    // Popup slots.
    static constexpr int kChooserSlot = 1;
    static constexpr int kProfileMenuSlot = 2;

    // Profile operations of the profile menu, in its item order.
    enum class ProfileOp : int { Import = 0, Export = 1, Edit = 2, Delete = 3 };

    CKorvaneDlg(WindowSystem& system, ProgramServices services);
    ~CKorvaneDlg() override;

    // The icon the window shows itself through; set before Run. May be null.
    void AttachTray(TrayIcon* tray) { tray_ = tray; }
    // Initialises, runs until the tray's exit, and ends in order. Returns the modal result.
    int Run();
    // The orderly end (Run does it): readers stopped and joined, timers killed, pending
    // changes saved, handles closed, the tray icon removed. Safe to call twice.
    void Shutdown();
    // The tray menu's exit: every secondary dialog closes, then the window ends.
    void Exit();

    // Runs once, posted, after the window first painted itself while visible.
    std::function<void()> onFirstFrame;

    // --- State, for the program and its tests.
    DeviceLink& Link() { return *link_; }
    bool WindowShown() const { return windowShown_; }
    bool ShownByIdentity() const { return shownByIdentity_; }
    bool SavePending() const { return savePending_; }
    bool NoMouse() const { return noMouse_; }
    bool AttentionMark() const { return attentionMark_; }
    int OfflineIndicatorState() const { return offlineState_; }
    const COSDDialog* Osd() const { return osd_.get(); }
    int OsdCountdown() const { return osdCountdown_; }
    bool ApplyAfterOsdPending() const { return applyAfterOsd_; }
    // Modeless attention windows still open.
    int OpenAttentionCount() const;

    // --- Reactions the program wires to the platform (and tests call directly).
    // A later start of the program asked for the window (message 2999).
    void OnSecondInstance();
    // The HID layer saw a device arrive or go.
    void OnDeviceChange(bool arrival);
    // Every setting edit: the next apply writes what `mark` flags, 20 ms after the last edit.
    void ScheduleApply();

    // --- TrayHandler.
    using CMainPagesDlg::OnActivate; // the window's own activation, untouched
    void OnActivate() override;
    void OnCommand(int command) override;

    // --- DeviceHost.
    bool IsWindowShown() const override { return windowShown_; }
    bool IsOfflineIndicatorShown() const override { return offlineState_ == 2; }
    void ShowAttention(int message) override;
    void ShowProgress(int text) override;
    void ShowProfile() override;
    void RefreshWindow() override { Invalidate(); }
    void OnSensorChanged() override;
    void StartTimer(unsigned id, unsigned ms) override;
    void MarkSavePending() override { savePending_ = true; }
    void ShowOsd() override;
    void ApplyAfterOsd() override { applyAfterOsd_ = true; }
    void OpenUrl(const std::u16string& url) override;
    void OnIdentity(bool online) override { ShowIdentity(online); }

protected:
    bool OnInitDialog() override;
    bool ShowWhenCreated() const override { return windowShown_; }
    intptr_t OnMessage(const Message& message) override;
    void OnNotify(unsigned id, int code, uintptr_t wParam) override;
    bool PreTranslateKey(const KeyEvent& event) override;
    void OnOK() override {}
    void OnCancel() override { HideWindow(); }
    void OnClose() override { HideWindow(); }
    void OnSliderSettled() override;

public:
    void OnPaint(Canvas& canvas, const Rect& update) override;

private:
private:
    void InitialiseState();
    void PlaceWindow();
    void ShowTray();
    void ShowWindowNormally();
    void HideWindow();
    void ShowOrQuery();

    // Device presence.
    void RegisterPresence();
    void ScanDevices();
    void PollDevices();
    void LostLastLink();
    void AfterScan();
    void ShowIdentity(bool online);
    void OnOfflineTimer();
    void OnBatteryTimer();
    void OnBluetoothLost();
    void OpenMissingMouseAttention();
    void CloseAttentions();
    void SetStatusImages(bool wired, bool receiver, bool bluetooth);

    // On-screen display.
    void OnOsdTick();

    // Timers.
    void SetOneShot(unsigned id, unsigned ms);
    void OnNoLeftClickTimer();
    void OnApplyTimer();
    void OnSaveTimer();
    void SaveEverything();

    // Profiles.
    void SelectProfileTab(int profile);
    void OpenProfileChooser();
    void OnChooserResult(uintptr_t code, intptr_t row);
    void OpenProfileMenu(int profile, Point screenAt);
    void RunProfileOp();
    void AddProfile();
    void EditProfile(int profile);
    void ImportProfile(int profile);
    void ExportProfile(int profile);
    // The file dialog of a profile file, titled with language text `titleText`.
    FileDialogRequest ProfileFileRequest(int titleText) const;
    void DeleteProfile(int profile);

    // Buttons.
    void OnApplyButton();
    void OnFactoryResetButton();
    void OnMacroManagerButton();
    void OnPairingButton();

    UserData& data_;
    HidBackend& backend_;
    Shell& shell_;
    std::u16string localeCode_;
    std::string webAddress_;
    TrayIcon* tray_ = nullptr;
    std::unique_ptr<DeviceLink> link_;

    bool initialised_ = false;
    bool firstFrame_ = false;
    bool shutDown_ = false;
    bool windowShown_ = false;
    bool shownByIdentity_ = false;
    bool savePending_ = false;
    bool noMouse_ = true;
    bool attentionMark_ = false;
    int offlineState_ = 0; // 0 not yet set, 1 not shown, 2 shown
    int batteryAnimation_ = 0;

    std::unique_ptr<COSDDialog> osd_;
    int osdCountdown_ = 0;
    bool applyAfterOsd_ = false;

    ProfileOp pendingOp_ = ProfileOp::Import;
    int pendingOpProfile_ = -1;

    // Modeless attention windows with the language text each shows.
    struct OpenAttention {
        int entry = 0;
        std::unique_ptr<CAttentionDlg> dialog;
    };
    std::vector<OpenAttention> attentions_;
};

} // namespace zelkor9
