// The device link's host-side costs on the virtual bus, the mouse in-process and the fixed
// waits of the protocol taken out (the loop's clock is virtual): one acknowledged command
// exchange through the protocol (goal under 0.2 ms, median), and a scan with the mouse's
// three links among twenty other devices (goal under 20 ms). Then, in real time with the
// waits, how long an edit takes to reach the emulated mouse.
#include "device/DeviceHost.h"
#include "device/DeviceLink.h"
#include "macro/MacroLibrary.h"
#include "model/DpiTable.h"
#include "model/Settings.h"
#include "platform/hid/EmulatedMouse.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/hid/VirtualHidDevice.h"
#include "platform/loop/GLibEventLoop.h"
#include "platform/loop/ManualEventLoop.h"
#include "text/TextTable.h"
#include "tools/virtual-mouse/VirtualMouse.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zelkor9;

// Acknowledges every command as the mouse does: byte 1 of the reply is not 0.
class AckFirmware : public VirtualHidHandler {
public:
    int SetFeature(std::span<const uint8_t> report) override {
        return static_cast<int>(report.size());
    }
    int GetFeature(uint8_t, std::span<uint8_t> out) override {
        if (out.size() > 1) {
            out[1] = 1;
        }
        return static_cast<int>(out.size());
    }
};

class NullHost final : public DeviceHost {
public:
    bool IsWindowShown() const override { return true; }
    bool IsOfflineIndicatorShown() const override { return false; }
    void ShowAttention(int) override {}
    void ShowProgress(int) override {}
    void ShowProfile() override {}
    void RefreshWindow() override {}
    void OnSensorChanged() override {}
    void StartTimer(unsigned, unsigned) override {}
    void MarkSavePending() override {}
    void ShowOsd() override {}
    void ApplyAfterOsd() override {}
    void OpenUrl(const std::u16string&) override {}
    void OnIdentity(bool) override {}
};

// A private folder for the run (bus and data), removed afterwards.
class RunDir {
public:
    RunDir() {
        std::string pattern = "/tmp/zelkor9-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~RunDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The program's state around a device link, without files.
struct Program {
    explicit Program(const std::filesystem::path& dir)
        : settings(dir, texts), backend({dir, 1000}) {
        settings.sensorId = settings.config.Sensor();
        for (int n = 0; n < kProfileCount; ++n) {
            settings.ResetProfile(n);
        }
        BuildDpiTables(settings.sensorId, table);
    }
    std::unique_ptr<DeviceLink> MakeLink() {
        return std::make_unique<DeviceLink>(loop, backend,
                                            DeviceModel{settings, library, table, texts}, host);
    }

    TextTable texts;
    Settings settings;
    MacroLibrary library;
    DpiTable table;
    ManualEventLoop loop;
    VirtualHidBackend backend;
    NullHost host;
};

void BM_AcknowledgedExchange(benchmark::State& state) {
    RunDir dir;
    AckFirmware firmware;
    VirtualHidDevice device(EmulatedMouseInfo(kEmulatedMouseWired), firmware, dir.Path());
    if (device.Start() != 0) {
        state.SkipWithError("cannot start the device");
        return;
    }
    Program program(dir.Path());
    auto link = program.MakeLink();
    link->Scan();
    if (link->Transport().CommandHandle() == nullptr) {
        state.SkipWithError("no command handle");
        return;
    }
    const std::array<uint8_t, 3> motion{0, 1, 1};
    const int64_t start = program.loop.Now();
    for (auto _ : state) {
        link->SendCommand(0x08, 0x01, motion);
    }
    // One 60 ms wait per exchange, on the virtual clock: every command was acknowledged at
    // its first attempt.
    if (program.loop.Now() - start != 60 * static_cast<int64_t>(state.iterations())) {
        state.SkipWithError("a command needed more than one attempt");
    }
}
BENCHMARK(BM_AcknowledgedExchange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The three links of the mouse and twenty keyboards with consumer keys (two collections
// each): 49 interfaces to examine.
class CrowdedBus {
public:
    explicit CrowdedBus(const std::filesystem::path& dir) {
        for (const uint16_t product :
             {kEmulatedMouseWired, kEmulatedMouseReceiver, kEmulatedMouseBluetooth}) {
            devices_.push_back(
                std::make_unique<VirtualHidDevice>(EmulatedMouseInfo(product), firmware_, dir));
        }
        const std::vector<uint8_t> keyboard{0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01,
                                            0x75, 0x08, 0x95, 0x08, 0x81, 0x00, 0xC0, 0x05,
                                            0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x75,
                                            0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
        for (uint16_t i = 0; i < 20; ++i) {
            devices_.push_back(std::make_unique<VirtualHidDevice>(
                vhid::DeviceInfo{3, 0x1234, static_cast<uint16_t>(0x4000 + i), keyboard}, firmware_,
                dir));
        }
        for (auto& device : devices_) {
            started_ = device->Start() == 0 && started_;
        }
    }
    bool Started() const { return started_; }

private:
    AckFirmware firmware_;
    std::vector<std::unique_ptr<VirtualHidDevice>> devices_;
    bool started_ = true;
};

bool AllPresent(const DeviceLink& link) {
    for (const LinkKind kind : kLinkKinds) {
        if (!link.Transport().IsPresent(kind) || !link.Transport().HasCommandHandle(kind)) {
            return false;
        }
    }
    return true;
}

// A scan on a device notification: the links stay present, their handles and readers stay.
void BM_RescanThreeLinksAmongTwentyDevices(benchmark::State& state) {
    RunDir dir;
    CrowdedBus bus(dir.Path());
    if (!bus.Started()) {
        state.SkipWithError("cannot start the devices");
        return;
    }
    Program program(dir.Path());
    auto link = program.MakeLink();
    link->Scan();
    for (auto _ : state) {
        link->Scan();
    }
    if (!AllPresent(*link)) {
        state.SkipWithError("links missing");
    }
}
BENCHMARK(BM_RescanThreeLinksAmongTwentyDevices)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first scan: it also opens the three command handles and starts the three readers.
void BM_FirstScanThreeLinksAmongTwentyDevices(benchmark::State& state) {
    RunDir dir;
    CrowdedBus bus(dir.Path());
    if (!bus.Started()) {
        state.SkipWithError("cannot start the devices");
        return;
    }
    Program program(dir.Path());
    for (auto _ : state) {
        state.PauseTiming();
        auto link = program.MakeLink();
        state.ResumeTiming();
        link->Scan();
        state.PauseTiming();
        const bool present = AllPresent(*link);
        link.reset(); // joins the readers
        state.ResumeTiming();
        if (!present) {
            state.SkipWithError("links missing");
            break;
        }
    }
}
BENCHMARK(BM_FirstScanThreeLinksAmongTwentyDevices)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An apply after one edit against the emulated mouse, in real time with the protocol's fixed
// waits: from the edit, which starts the window's 20 ms apply timer, to the end of the apply,
// when the last report has been acknowledged. Argument 0: ripple control (one report);
// 1: one DPI level (two reports).
void BM_ApplyAfterOneEditRealTime(benchmark::State& state) {
    RunDir dir;
    vmouse::VirtualMouseOptions options;
    options.busDir = dir.Path();
    options.firmware.links = {true, false, false};
    vmouse::VirtualMouse mouse(options);
    if (mouse.Start() != 0) {
        state.SkipWithError("cannot start the emulated mouse");
        return;
    }
    Program program(dir.Path());
    GLibEventLoop loop;
    DeviceLink link(loop, program.backend,
                    DeviceModel{program.settings, program.library, program.table, program.texts},
                    program.host);
    link.Scan();
    link.Status().online = true;
    // The mouse greets the new reader with its state, which the parser takes for news and
    // resyncs after: let that pass before anything is timed.
    loop.SetTimer(
        &link, 1, 200, [&] { loop.EndModal(0); }, TimerMode::OneShot);
    loop.RunModal();
    // Every group written once, so that an edit sends its own group only.
    link.Flags() = {false, 0, true, true, true, true};
    link.ApplyToMouse();
    ProfileSettings& profile = program.settings.Current();
    const bool dpi = state.range(0) == 1;
    bool toggle = false;
    constexpr unsigned kApplyTimer = 30;
    constexpr unsigned kApplyDelayMs = 20;
    for (auto _ : state) {
        // The edit runs as a task of the loop, as an editor's input handler does, so that the
        // timer counts from the moment of the edit.
        loop.Post([&] {
            toggle = !toggle;
            if (dpi) {
                profile.XYSettingValueX[1] = toggle ? 0x20 : 0x10;
                link.Flags().WriteSensorAndLighting = true;
            } else {
                profile.SetRippleControl(toggle ? 1 : 0);
                link.Flags().WriteMotionOptions = true;
            }
            loop.SetTimer(
                &link, kApplyTimer, kApplyDelayMs,
                [&] {
                    link.ApplyToMouse();
                    loop.EndModal(0);
                },
                TimerMode::OneShot);
        });
        loop.RunModal();
    }
    size_t unacknowledged = 0;
    for (const vmouse::LogEntry& entry : mouse.Log()) {
        unacknowledged += !entry.get && entry.outcome != vmouse::LogOutcome::Acknowledged;
    }
    if (unacknowledged > 0) {
        state.SkipWithError("a report was not acknowledged");
    }
}
BENCHMARK(BM_ApplyAfterOneEditRealTime)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
