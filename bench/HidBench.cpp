// The device link's host-side costs on the virtual bus, device in-process: one command
// exchange (set-feature + get-feature; goal under 0.2 ms) and the enumeration a scan makes
// with three mouse links among twenty other devices (goal under 20 ms).
#include "platform/hid/EmulatedMouse.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/hid/VirtualHidDevice.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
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
    // Returning the report's size tells the host that every byte was accepted, which the sent ==
    // 32 check below relies on.
    int SetFeature(std::span<const uint8_t> report) override {
        return static_cast<int>(report.size());
    }
    // The report id is ignored. Byte 1 is set to 1 when the buffer has room for it, and every byte
    // is reported as read.
    int GetFeature(uint8_t, std::span<uint8_t> out) override {
        if (out.size() > 1) {
            out[1] = 1;
        }
        return static_cast<int>(out.size());
    }
};

// A private bus folder for the run, removed afterwards.
class BusDir {
public:
    // mkdtemp fills in the six X characters in place, so the string's own buffer is passed; if it
    // fails, path_ stays empty.
    BusDir() {
        std::string pattern = "/tmp/zelkor9-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~BusDir() {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, error);
    }
    BusDir(const BusDir&) = delete;
    BusDir& operator=(const BusDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void BM_FeatureExchange(benchmark::State& state) {
    BusDir bus;
    AckFirmware firmware;
    VirtualHidDevice device(EmulatedMouseInfo(kEmulatedMouseWired), firmware, bus.Path());
    if (device.Start() != 0) {
        state.SkipWithError("cannot start the device");
        return;
    }
    VirtualHidBackend backend({bus.Path(), 1000});
    // Opens the device's socket path with the #col02 suffix appended.
    HidHandle command = backend.Open(device.SocketPath() + "#col02");
    std::vector<uint8_t> report(32, 0);
    report[0] = 6;
    std::vector<uint8_t> ack(32);
    for (auto _ : state) {
        const int sent = command.SetFeature(report);
        // Zeroing the reply on every pass keeps a 1 left in byte 1 by the previous exchange from
        // passing the check below.
        ack.assign(32, 0);
        const int read = command.GetFeature(6, ack);
        // Both calls must move all 32 bytes and byte 1 must be non-zero; otherwise the run is
        // marked failed and stops.
        if (sent != 32 || read != 32 || ack[1] == 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(ack.data());
    }
}
// Five repetitions, reported only as their aggregates.
BENCHMARK(BM_FeatureExchange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EnumerateMiceAmongOthers(benchmark::State& state) {
    BusDir bus;
    AckFirmware firmware;
    // Each device sits on the heap, so growing the vector never moves one. All 23 share the one
    // firmware object, which is declared before them and so outlives them.
    std::vector<std::unique_ptr<VirtualHidDevice>> devices;
    for (const uint16_t product :
         {kEmulatedMouseWired, kEmulatedMouseReceiver, kEmulatedMouseBluetooth}) {
        devices.push_back(
            std::make_unique<VirtualHidDevice>(EmulatedMouseInfo(product), firmware, bus.Path()));
    }
    // A keyboard with consumer keys: two collections each.
    const std::vector<uint8_t> keyboard{0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08,
                                        0x95, 0x08, 0x81, 0x00, 0xC0, 0x05, 0x0C, 0x09, 0x01, 0xA1,
                                        0x01, 0x85, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
    for (uint16_t i = 0; i < 20; ++i) {
        devices.push_back(std::make_unique<VirtualHidDevice>(
            vhid::DeviceInfo{3, 0x1234, static_cast<uint16_t>(0x4000 + i), keyboard}, firmware,
            bus.Path()));
    }
    for (auto& device : devices) {
        // If any device fails to start, the run stops, and the devices already started are
        // destroyed with the vector.
        if (device->Start() != 0) {
            state.SkipWithError("cannot start a device");
            return;
        }
    }
    VirtualHidBackend backend({bus.Path(), 1000});
    for (auto _ : state) {
        const auto interfaces = backend.Enumerate();
        // The check expects three interfaces per mouse and two per keyboard: 3 × 3 + 20 × 2 = 49.
        if (interfaces.size() != 3 * 3 + 20 * 2) {
            state.SkipWithError("devices missing");
            break;
        }
        benchmark::DoNotOptimize(interfaces.data());
    }
}
BENCHMARK(BM_EnumerateMiceAmongOthers)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
