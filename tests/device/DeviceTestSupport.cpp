/*
 * Emulates the mouse side of the device link for tests and records everything that crosses it.
 * ScriptedFirmware answers set- and get-feature requests on the virtual bus: it logs every report
 * and acknowledges or withholds acknowledgements, with each member taking the same mutex.
 * GuardedBackend wraps the virtual bus backend and counts enumerations and opens. TestLoop
 * forwards to a ManualEventLoop and records each wait, and RecordingHost turns window calls into
 * strings. DeviceBench builds settings, DPI table and link first, then one unplugged MouseLink per
 * link kind, which Plug starts.
 */
#include "tests/device/DeviceTestSupport.h"

#include "platform/hid/EmulatedMouse.h"
#include "tests/model/SettingsTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zelkor9::test {

// Every report is kept, whatever its id, so Reports shows the exact order the host sent them in.
int ScriptedFirmware::SetFeature(std::span<const uint8_t> report) {
    std::lock_guard lock(mutex_);
    reports_.emplace_back(report.begin(), report.end());
    // Only a command report (id 6) with a code byte updates lastCode_, which is what a
    // code-filtered DropAcks compares against.
    if (report.size() > 1 && report[0] == 6) {
        lastCode_ = report[1];
    }
    // The full length is returned, meaning the whole report was accepted.
    return static_cast<int>(report.size());
}

// Report 6 is the acknowledgement read and report 5 the identity read; each read is logged by id
// before it is answered.
int ScriptedFirmware::GetFeature(uint8_t reportId, std::span<uint8_t> out) {
    std::lock_guard lock(mutex_);
    reads_.push_back(reportId);
    if (reportId == 6) {
        // A pending drop is used up only when no code filter is set (dropCode_ < 0) or the last
        // command matches it. Out[1] is then left as the caller filled it. DropAcks(2, 0x08) after
        // a 0x07 command still acknowledges, and the two drops wait for a 0x08.
        if (dropAcks_ > 0 && (dropCode_ < 0 || dropCode_ == lastCode_)) {
            --dropAcks_;
        } else if (!neverAck_ && out.size() > 1) {
            out[1] = 1;
        }
    } else if (reportId == 5) {
        // The code's characters go into bytes 1 onward, clipped to the buffer. "2849" fills bytes
        // 1 to 4.
        for (size_t i = 0; i < identity_.size() && i + 1 < out.size(); ++i) {
            out[i + 1] = static_cast<uint8_t>(identity_[i]);
        }
        // The online flag goes into byte 5 after the code, so it wins over a fifth code character.
        if (out.size() > 5) {
            out[5] = online_;
        }
    } else {
        // Any other report id fails with a negative errno value.
        return -EPIPE;
    }
    // A short answer is clipped to the buffer. SetShortAnswer(5) on a 32-byte read returns 5,
    // which leaves out the flag byte at index 5.
    const size_t length = shortAnswer_ > 0 ? static_cast<size_t>(shortAnswer_) : out.size();
    return static_cast<int>(std::min(length, out.size()));
}

std::vector<Bytes> ScriptedFirmware::Reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

std::vector<Bytes> ScriptedFirmware::Commands() const {
    std::vector<Bytes> commands;
    // Filters a copy taken through Reports, so the lock is not taken twice on a non-recursive
    // mutex, and moving entries out touches only that copy.
    for (Bytes& report : Reports()) {
        if (!report.empty() && report[0] == 6) {
            commands.push_back(std::move(report));
        }
    }
    return commands;
}

std::vector<uint8_t> ScriptedFirmware::Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

// Only the records are cleared. Dropped-ack counts, never-ack, short answers and the identity stay
// as scripted.
void ScriptedFirmware::Clear() {
    std::lock_guard lock(mutex_);
    reports_.clear();
    reads_.clear();
}

// Replaces any earlier count and filter rather than adding to them. A code of -1 matches every
// command.
void ScriptedFirmware::DropAcks(int count, int code) {
    std::lock_guard lock(mutex_);
    dropAcks_ = count;
    dropCode_ = code;
}

void ScriptedFirmware::SetNeverAck(bool never) {
    std::lock_guard lock(mutex_);
    neverAck_ = never;
}

void ScriptedFirmware::SetShortAnswer(int bytes) {
    std::lock_guard lock(mutex_);
    shortAnswer_ = bytes;
}

void ScriptedFirmware::SetIdentity(std::string code, uint8_t online) {
    std::lock_guard lock(mutex_);
    identity_ = std::move(code);
    online_ = online;
}

// inner_ is built from bus_, which works because bus_ is declared first and so is already
// initialised.
GuardedBackend::GuardedBackend(std::filesystem::path bus)
    : bus_(std::move(bus)), inner_(VirtualHidOptions{bus_, 1000}) {}

std::vector<HidInterfaceInfo> GuardedBackend::Enumerate() {
    ++enumerations_;
    std::vector<HidInterfaceInfo> interfaces = inner_.Enumerate();
    // The hook edits the list after the real enumeration and before the caller sees it. The
    // enumeration is counted even when the hook empties the list.
    if (edit) {
        edit(interfaces);
    }
    return interfaces;
}

HidHandle GuardedBackend::Open(std::string_view path) {
    // The path is checked before the open is counted or passed on, so a foreign path aborts before
    // any device is touched.
    Check(path);
    ++opens_;
    return inner_.Open(path);
}

bool GuardedBackend::Accepts(std::string_view path) const {
    return inner_.Accepts(path);
}

std::unique_ptr<HidWatch> GuardedBackend::Watch(HidChangeCallback callback) {
    return inner_.Watch(std::move(callback));
}

void GuardedBackend::Check(std::string_view path) const {
    // The trailing slash keeps a sibling folder from matching. With bus /tmp/b, /tmp/bx/dev is
    // refused, and so is the bus folder itself.
    const std::string bus = bus_.string() + "/";
    if (path.substr(0, bus.size()) != bus) {
        std::fprintf(stderr, "a device test touched a device outside its bus: %.*s\n",
                     static_cast<int>(path.size()), path.data());
        std::abort();
    }
}

void TestLoop::Wait(unsigned ms) {
    waits.push_back(ms);
    // The wait is recorded before the manual loop handles it, and onWait runs only after that.
    manual.Wait(ms);
    if (onWait) {
        onWait(ms);
    }
}

bool TestLoop::PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // Pending tasks run before each check, so done sees their effects. Done is tested before
        // the deadline, so a condition met at the last moment still counts.
        manual.RunPending();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // The 1 ms sleep lets the emulated devices' threads make progress between rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void RecordingHost::ShowAttention(int message) {
    calls.push_back("attention:" + std::to_string(message));
}

void RecordingHost::ShowProgress(int text) {
    calls.push_back("progress:" + std::to_string(text));
}

void RecordingHost::StartTimer(unsigned id, unsigned ms) {
    calls.push_back("timer:" + std::to_string(id) + ":" + std::to_string(ms));
}

void RecordingHost::OpenUrl(const std::u16string& url) {
    std::string text;
    for (const char16_t c : url) {
        text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    calls.push_back("url:" + text);
}

void RecordingHost::OnIdentity(bool online) {
    calls.push_back(online ? "identity:1" : "identity:0");
}

// Counts exact matches only: "timer:70" does not match "timer:70:10000".
int RecordingHost::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// The device is constructed with the firmware, which is declared before it and so already exists.
MouseLink::MouseLink(LinkKind kind, const std::filesystem::path& bus)
    : device(EmulatedMouseInfo(ProductIdOf(kind)), firmware, bus) {}

DeviceBench::DeviceBench()
    : texts(NumberedTexts()), settings(data.path(), texts), backend(bus.path()) {
    // A first run's settings, without writing them: only tests that save need the files.
    std::filesystem::create_directories(data.path() / "config");
    // The sensor comes from the configuration's default, and each profile is reset for it before
    // the DPI tables are built from that sensor.
    settings.sensorId = settings.config.Sensor();
    for (int n = 0; n < kProfileCount; ++n) {
        settings.ResetProfile(n);
    }
    BuildDpiTables(settings.sensorId, dpiTable);
    link = std::make_unique<DeviceLink>(loop, backend,
                                        DeviceModel{settings, library, dpiTable, texts}, host);
    // The images are resynced once before any mouse is plugged, as happens at start-up.
    link->ResyncSentImages();
    for (const LinkKind kind : kLinkKinds) {
        // Each link kind gets its emulated mouse, but none is started until Plug.
        mice_[LinkIndex(kind)] = std::make_unique<MouseLink>(kind, bus.path());
    }
}

DeviceBench::~DeviceBench() {
    // The device link is destroyed before any emulated device is stopped.
    link.reset();
    for (auto& mouse : mice_) {
        mouse->device.Stop();
    }
}

void DeviceBench::Plug(LinkKind kind) {
    // Failing to start a device aborts at once rather than letting tests run without the link.
    if (Mouse(kind).device.Start() != 0) {
        std::fprintf(stderr, "cannot plug in the %s link\n", LinkKindName(kind).data());
        std::abort();
    }
}

void DeviceBench::Unplug(LinkKind kind) {
    Mouse(kind).device.Stop();
}

// Clears the firmware logs, loop waits and host calls. The backend's open and enumeration counts
// are kept.
void DeviceBench::ClearRecords() {
    for (auto& mouse : mice_) {
        mouse->firmware.Clear();
    }
    loop.waits.clear();
    host.calls.clear();
}

bool DeviceBench::WaitForSubscriber(LinkKind kind) {
    return loop.PumpUntil([&] { return Mouse(kind).device.SubscriberCount() > 0; });
}

void DeviceBench::Connect(std::initializer_list<LinkKind> kinds) {
    for (const LinkKind kind : kinds) {
        Plug(kind);
    }
    link->Scan();
    // Online is set directly after the scan, without an identity query.
    link->Status().online = true;
}

Bytes StatusBytes(uint8_t linked, uint8_t dpiLevel, uint8_t rateCode, uint8_t battery,
                  uint8_t charge, uint8_t lighting, uint8_t launch, uint8_t rateClass,
                  uint8_t sensor, uint8_t profile) {
    // The fields are laid out as DecodeStatusReport reads them: id 4, linked in byte 1, DPI level
    // in byte 2, sensor in byte 9 and profile in byte 10. Bytes 11 to 31 stay zero.
    Bytes report(32, 0);
    report[0] = 4;
    report[1] = linked;
    report[2] = dpiLevel;
    report[3] = rateCode;
    report[4] = battery;
    report[5] = charge;
    report[6] = lighting;
    report[7] = launch;
    report[8] = rateClass;
    report[9] = sensor;
    report[10] = profile;
    return report;
}

} // namespace zelkor9::test
