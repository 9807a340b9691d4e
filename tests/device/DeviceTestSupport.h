#pragma once

// A test bench for the device link, in the spirit of a test device: every mouse link is a
// scripted firmware on a private virtual HID bus that records each report it is sent, the
// loop runs on virtual time and records every fixed wait, and the window is a recorder.
// Anything that tries to open a device outside the private bus (a real hidraw node) aborts
// the test program at once.

#include "device/DeviceHost.h"
#include "device/DeviceLink.h"
#include "device/LinkKind.h"
#include "macro/MacroLibrary.h"
#include "model/DpiTable.h"
#include "model/Settings.h"
#include "platform/hid/HidBackend.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/hid/VirtualHidDevice.h"
#include "platform/loop/ManualEventLoop.h"
#include "tests/support/TempDir.h"
#include "text/TextTable.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelkor9::test {

using Bytes = std::vector<uint8_t>;

// The mouse's firmware as far as these tests need it, scripted: it keeps every feature report
// it is sent, acknowledges commands unless told otherwise, and answers the identity query.
class ScriptedFirmware : public VirtualHidHandler {
public:
    int SetFeature(std::span<const uint8_t> report) override;
    int GetFeature(uint8_t reportId, std::span<uint8_t> out) override;

    // Every report sent with a set-feature request, in order.
    std::vector<Bytes> Reports() const;
    // Only the command reports (id 6).
    std::vector<Bytes> Commands() const;
    // Get-feature requests by report id, in order.
    std::vector<uint8_t> Reads() const;
    void Clear();

    // The next `count` acknowledgements read as "not acknowledged"; with `code`, only those
    // of that command.
    void DropAcks(int count, int code = -1);
    void SetNeverAck(bool never);
    // Get-feature answers of report 6 and 5 carry only this many bytes (0: whole reports).
    void SetShortAnswer(int bytes);
    // The identity reply: the code it carries and the online flag.
    void SetIdentity(std::string code, uint8_t online);

private:
    mutable std::mutex mutex_;
    std::vector<Bytes> reports_;
    std::vector<uint8_t> reads_;
    int dropAcks_ = 0;
    int dropCode_ = -1;
    int lastCode_ = -1;
    bool neverAck_ = false;
    int shortAnswer_ = 0;
    std::string identity_ = "2849";
    uint8_t online_ = 1;
};

// The virtual bus backend of a private bus folder, refusing every other path.
class GuardedBackend final : public HidBackend {
public:
    explicit GuardedBackend(std::filesystem::path bus);

    std::vector<HidInterfaceInfo> Enumerate() override;
    HidHandle Open(std::string_view path) override;
    bool Accepts(std::string_view path) const override;
    std::unique_ptr<HidWatch> Watch(HidChangeCallback callback) override;

    // Reshapes each enumeration before the device link sees it.
    std::function<void(std::vector<HidInterfaceInfo>&)> edit;
    int Opens() const { return opens_; }
    int Enumerations() const { return enumerations_; }

private:
    void Check(std::string_view path) const;

    std::filesystem::path bus_;
    VirtualHidBackend inner_;
    int opens_ = 0;
    int enumerations_ = 0;
};

// The manual loop with a record of the fixed waits and a hook that runs inside each wait
// (where a device may vanish between a command and its acknowledgement).
class TestLoop final : public EventLoop {
public:
    void Post(LoopTask task) override { manual.Post(std::move(task)); }
    bool IsLoopThread() const override { return manual.IsLoopThread(); }
    bool SetTimer(const void* owner, unsigned id, unsigned ms, TimerCallback callback,
                  TimerMode mode) override {
        return manual.SetTimer(owner, id, ms, std::move(callback), mode);
    }
    bool KillTimer(const void* owner, unsigned id) override { return manual.KillTimer(owner, id); }
    int KillTimers(const void* owner) override { return manual.KillTimers(owner); }
    bool HasTimer(const void* owner, unsigned id) const override {
        return manual.HasTimer(owner, id);
    }
    int RunModal() override { return manual.RunModal(); }
    bool EndModal(int result) override { return manual.EndModal(result); }
    int ModalDepth() const override { return manual.ModalDepth(); }
    int64_t Now() const override { return manual.Now(); }
    void Wait(unsigned ms) override;

    // Runs posted tasks until `done` holds; false after 5 s of real time.
    bool PumpUntil(const std::function<bool()>& done);

    ManualEventLoop manual;
    std::vector<unsigned> waits;
    std::function<void(unsigned)> onWait;
};

// The window as the device link sees it: answers from two switches, calls recorded as text
// ("attention:156", "progress:146", "timer:70:10000", "osd", "url:...").
class RecordingHost final : public DeviceHost {
public:
    bool IsWindowShown() const override { return windowShown; }
    bool IsOfflineIndicatorShown() const override { return offlineShown; }
    void ShowAttention(int message) override;
    void ShowProgress(int text) override;
    void ShowProfile() override { calls.push_back("profile"); }
    void RefreshWindow() override { calls.push_back("refresh"); }
    void OnSensorChanged() override { calls.push_back("sensor"); }
    void StartTimer(unsigned id, unsigned ms) override;
    void MarkSavePending() override { calls.push_back("savePending"); }
    void ShowOsd() override { calls.push_back("osd"); }
    void ApplyAfterOsd() override { calls.push_back("applyAfterOsd"); }
    void OpenUrl(const std::u16string& url) override;
    void OnIdentity(bool online) override;

    int Count(const std::string& call) const;

    bool windowShown = true;
    bool offlineShown = false;
    std::vector<std::string> calls;
};

// One emulated link: its firmware and its device on the bus.
struct MouseLink {
    MouseLink(LinkKind kind, const std::filesystem::path& bus);
    ScriptedFirmware firmware;
    VirtualHidDevice device;
};

// A test bench: a first run's settings for a temporary data folder (sensor 0x3311), a numbered
// language, an empty macro library, the private bus with any of the three links plugged in,
// and a device link on the test loop with a recording window.
class DeviceBench {
public:
    DeviceBench();
    ~DeviceBench();

    void Plug(LinkKind kind);
    void Unplug(LinkKind kind);
    MouseLink& Mouse(LinkKind kind) { return *mice_[LinkIndex(kind)]; }
    // Commands the link of `kind` received since the last Clear.
    std::vector<Bytes> Commands(LinkKind kind) { return Mouse(kind).firmware.Commands(); }
    void ClearRecords();
    // Waits (real time, bounded) until the reader of `kind` listens for input reports.
    bool WaitForSubscriber(LinkKind kind);
    // Plugs `kinds` in, scans, and marks the mouse online, as start-up leaves it.
    void Connect(std::initializer_list<LinkKind> kinds);
    ProfileSettings& Current() { return settings.Current(); }

    TempDir data;
    TempDir bus;
    TextTable texts;
    Settings settings;
    MacroLibrary library;
    DpiTable dpiTable;
    TestLoop loop;
    GuardedBackend backend;
    RecordingHost host;
    std::unique_ptr<DeviceLink> link;

private:
    std::array<std::unique_ptr<MouseLink>, kLinkKindCount> mice_;
};

// A status report of 32 bytes with the given fields (bytes 1 to 10).
Bytes StatusBytes(uint8_t linked, uint8_t dpiLevel, uint8_t rateCode, uint8_t battery,
                  uint8_t charge, uint8_t lighting, uint8_t launch, uint8_t rateClass,
                  uint8_t sensor, uint8_t profile);

} // namespace zelkor9::test
