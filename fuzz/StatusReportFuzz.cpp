// Any bytes as a run of status reports from the mouse's links, parsed against the settings of
// a first run. Byte 0 picks the links present (bits 0-2: cable, receiver, Bluetooth); then
// each record is a control byte (bits 0-1 the link, bit 2 the mouse online before it, bit 3
// the offline indicator shown), a length and that many report bytes. After every report the
// settings must stay usable: every index within its table, the current profile one of the
// five, a known sensor with its DPI table, and the status fields within their ranges.
#include "device/DeviceHost.h"
#include "device/DeviceLink.h"
#include "fuzz/FuzzFiles.h"
#include "macro/MacroLibrary.h"
#include "model/DpiTable.h"
#include "model/Settings.h"
#include "platform/hid/HidBackend.h"
#include "platform/loop/ManualEventLoop.h"
#include "text/TextTable.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zelkor9;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Lists the interfaces of the links present; nothing opens, so no command is ever sent.
class ListBackend final : public HidBackend {
public:
    std::vector<HidInterfaceInfo> Enumerate() override { return interfaces; }
    HidHandle Open(std::string_view) override { return HidHandle::Failed(-ENODEV); }
    bool Accepts(std::string_view) const override { return false; }
    std::unique_ptr<HidWatch> Watch(HidChangeCallback) override { return nullptr; }

    std::vector<HidInterfaceInfo> interfaces;
};

class QuietHost final : public DeviceHost {
public:
    bool IsWindowShown() const override { return true; }
    bool IsOfflineIndicatorShown() const override { return offlineShown; }
    void ShowAttention(int) override {}
    void ShowProgress(int) override {}
    void ShowProfile() override {}
    void RefreshWindow() override {}
    void OnSensorChanged() override {}
    void StartTimer(unsigned id, unsigned) override {
        Check(id == kSaveTimer || id == kOfflineTimer);
    }
    void MarkSavePending() override {}
    void ShowOsd() override {}
    void ApplyAfterOsd() override {}
    void OpenUrl(const std::u16string& url) override { Check(!url.empty()); }
    void OnIdentity(bool) override {}

    bool offlineShown = false;
};

const TextTable& Texts() {
    static const TextTable texts = [] {
        TextTable table;
        for (int n = 100; n <= 110; ++n) {
            table.Set(n, u"mode");
        }
        return table;
    }();
    return texts;
}

void CheckState(const Settings& settings, const DpiTable& table, const DeviceLink& link) {
    Check(settings.config.CurrentProfile() >= 0 &&
          settings.config.CurrentProfile() < kProfileCount);
    Check(settings.currentMainTab >= 0 && settings.currentMainTab < kProfileCount);
    for (const ProfileSettings& profile : settings.profiles) {
        Check(profile.PollingRateValue[0] < kPollingRateCount);
        Check(profile.Lighting1ModeValue[0] < kLightingEffectCount);
        Check(profile.CurrentDPILevelValue < kDpiLevelCount);
    }
    Check(IsKnownSensor(settings.sensorId));
    Check(settings.config.Sensor() == settings.sensorId);
    Check(table.StepCount() > 0);
    const StatusFields& status = link.Status();
    Check(status.batteryLevel <= 100);
    Check(status.chargeState <= 2);
    Check(IsRateClass(status.rateClass));
    Check(status.lastDpiLevel < kDpiLevelCount);
    Check(status.skipCounter >= 0 && status.skipCounter <= DeviceLink::kSkipAfterProfileSwitch);
    // Nothing can be sent without a handle.
    Check(link.NextSequence() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // A data folder that does not exist: a sensor change saves at once, and those saves fail
    // as on a full disk, which keeps the run fast and changes nothing in memory.
    const auto dataDir = fuzz::ScratchDir() / "absent" / "status";
    auto settings = std::make_unique<Settings>(dataDir, Texts());
    settings->sensorId = settings->config.Sensor();
    for (int n = 0; n < kProfileCount; ++n) {
        settings->ResetProfile(n);
    }
    MacroLibrary library;
    auto table = std::make_unique<DpiTable>();
    BuildDpiTables(settings->sensorId, *table);

    ManualEventLoop loop;
    ListBackend backend;
    for (const LinkKind kind : kLinkKinds) {
        if ((data[0] >> LinkIndex(kind)) & 1u) {
            HidInterfaceInfo command;
            command.memberIndex = static_cast<int>(backend.interfaces.size());
            command.path = "fuzz-04f3";
            command.vendorId = kMouseVendorId;
            command.productId = ProductIdOf(kind);
            command.usagePage = kCommandUsagePage;
            backend.interfaces.push_back(command);
        }
    }
    QuietHost host;
    DeviceLink link(loop, backend, {*settings, library, *table, Texts()}, host);
    link.Scan();

    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t control = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        const LinkKind kind = kLinkKinds[std::min<size_t>(control & 3u, kLinkKindCount - 1)];
        link.Status().online = (control & 4u) != 0;
        host.offlineShown = (control & 8u) != 0;
        link.ParseStatusReport(kind, std::span(data + at, length));
        loop.RunPending();
        CheckState(*settings, *table, link);
        at += length;
    }
    return 0;
}
