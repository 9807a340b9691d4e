// Any bytes as a script of host requests and button presses for the emulated mouse's
// firmware: whatever comes, it never acknowledges a report that is not a whole command
// with the right checksum, its state stays within its tables, and every report it sends
// has the layout its kind promises.
#include "tools/virtual-mouse/MouseFirmware.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace zelkor9::vmouse;

class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::vector<uint8_t> Bytes(size_t count) {
        // The inner min keeps the subtraction from wrapping. When the script is short, fewer than
        // count bytes come back, possibly none.
        const size_t take = std::min(count, size_ - std::min(pos_, size_));
        std::vector<uint8_t> bytes(data_ + pos_, data_ + pos_ + take);
        pos_ += take;
        return bytes;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The sum wraps at 256 and skips index 4, the byte that holds the checksum. For example, the bytes
// 1, 2, 3, 9, 7 give 1 + 2 + 3 + 7 = 13.
uint8_t Sum(const std::vector<uint8_t>& report) {
    unsigned sum = 0;
    for (size_t i = 0; i < report.size(); ++i) {
        sum += i == 4 ? 0u : report[i];
    }
    return static_cast<uint8_t>(sum);
}

void CheckState(const MouseState& state) {
    Check(state.activeProfile < kProfileCount);
    for (const auto& profile : state.profiles) {
        Check(profile.dpiLevel < kDpiLevelCount);
        Check(profile.liftOff == 1 || profile.liftOff == 2);
        Check(PollingRateIndex(profile.pollingCode) >= 0);
        for (const auto& macro : profile.macros) {
            Check(macro.chunkCount <= kMaxMacroChunks);
            // received has one bit per chunk, so no bit may be set at chunkCount or above. For
            // example, with chunkCount 3, received may be at most 7.
            Check((macro.received >> macro.chunkCount) == 0);
            Check(macro.length <= kMaxMacroBytes);
            Check(macro.Records().size() <= kMaxMacroBytes / 3);
        }
    }
}

// The outbox is emptied on every step, so each report is checked exactly once.
void CheckOutbox(MouseFirmware& firmware) {
    for (const auto& out : firmware.TakeOutbox()) {
        const auto& r = out.report;
        Check(!r.empty());
        // The ranges of the status fields are tested only when the size, id and r[1] all mark a
        // linked status report. Every other report just has to be status-sized or 3 bytes long.
        if (r.size() == kStatusReportSize && r[0] == kStatusReportId && r[1] == 1) {
            // A true status report of a linked mouse.
            Check(r[2] < kDpiLevelCount && r[10] < kProfileCount && r[5] <= 2);
            Check(PollingRateIndex(r[3]) >= 0);
        }
        Check(r.size() == kStatusReportSize || r.size() == 3);
    }
    // The link and pairing notices are taken and thrown away so that they do not pile up across
    // steps.
    firmware.TakeLinksChanged();
    firmware.TakePairingStarted();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script(data, size);
    MouseFirmwareOptions options;
    options.links = {true, true, true};
    MouseFirmware firmware(options);
    // The last command report each link took in, for the acknowledgement check.
    std::array<std::optional<std::vector<uint8_t>>, kLinkCount> lastCommand;

    // Each step reads an op byte and an arg byte; a missing byte reads as 0. The high nibble picks
    // the link modulo kLinkCount, and the low nibble picks the action. For example, 0x23 is action
    // 3 on link index 2 % kLinkCount.
    while (!script.Done()) {
        const uint8_t op = script.Byte();
        const MouseLink link = kMouseLinks[(op >> 4) % kLinkCount];
        const uint8_t arg = script.Byte();
        switch (op & 0x0F) {
        case 0:
        case 1:
        case 2: {
            std::vector<uint8_t> report;
            if ((op & 0x0F) == 0) {
                // A raw report of up to arg bytes. When arg is 0 or the script has ended, the
                // report is empty and skipped below.
                report = script.Bytes(arg);
            } else if ((op & 0x0F) == 1) {
                // A command with a right checksum, so the payload checks are reached.
                const uint8_t chunk = script.Byte();
                // Byte 1 takes arg and byte 3 takes the chunk. The checksum is filled in only
                // after padding to full size, so it covers the padding too.
                report = {kCommandReportId, arg, 0, chunk, 0};
                const auto payload = script.Bytes(kCommandPayloadSize);
                report.insert(report.end(), payload.begin(), payload.end());
                report.resize(kCommandReportSize, 0);
                report[4] = Sum(report);
            } else {
                report = {kPairingReportId, static_cast<uint8_t>(arg & 0x07), 0, 0, 0, 0, 0, 0};
            }
            if (report.empty()) {
                break;
            }
            const int result = firmware.SetFeature(link, report);
            // The firmware must accept the whole report, refuse it with -EPIPE, or report the link
            // gone with -ENODEV.
            Check(result == static_cast<int>(report.size()) || result == -EPIPE ||
                  result == -ENODEV);
            // Refused commands are recorded too, so that a later acknowledgement of a bad report
            // is caught by the checks below.
            if (result != -ENODEV && report[0] == kCommandReportId) {
                lastCommand[LinkIndex(link)] = report;
            }
            break;
        }
        case 3: {
            const uint8_t id = arg;
            // The buffer is 1 to 64 bytes long, so out[0] always exists to carry the id.
            std::vector<uint8_t> out(static_cast<size_t>(script.Byte() % 64 + 1), 0);
            out[0] = id;
            const int result = firmware.GetFeature(link, id, out);
            Check(result <= static_cast<int>(out.size()) && out[0] == id);
            // A nonzero out[1] on the command report counts as an acknowledgement. The link's last
            // command must then be a full-size report with a matching checksum, and bytes 1 to 4
            // must echo it as far as result reaches.
            if (id == kCommandReportId && result > 1 && out[1] != 0) {
                const auto& command = lastCommand[LinkIndex(link)];
                Check(command && command->size() == kCommandReportSize);
                Check((*command)[4] == Sum(*command));
                for (size_t i = 1; i < std::min<size_t>(5, static_cast<size_t>(result)); ++i) {
                    Check(out[i] == (*command)[i]);
                }
            }
            if (id == kIdentityReportId && result >= 6) {
                // The four bytes after the id must always be these exact characters.
                Check(out[1] == '2' && out[2] == '8' && out[3] == '4' && out[4] == '9');
            }
            break;
        }
        case 4:
            firmware.Attach(link, (arg & 1) != 0);
            break;
        case 5:
            (arg & 1) != 0 ? firmware.PowerOn() : firmware.PowerOff();
            break;
        case 6:
            firmware.PressDpi(static_cast<DpiButton>(arg % 3 + 1));
            break;
        case 7:
            // arg % 7 - 1 ranges from -1 to 5, which includes values outside the profile table.
            // The launch input is nonzero only when arg is a multiple of 3.
            firmware.SwitchProfile(arg % 7 - 1);
            firmware.PressButton(arg % 18);
            firmware.PressLaunch(arg % 3 == 0 ? arg % 18 : 0);
            break;
        case 8:
            firmware.SetBattery(arg);
            firmware.SetCharge(static_cast<ChargeState>(arg % 3));
            break;
        case 9:
            firmware.SetSensorCode(arg);
            // The high byte is fixed, and the script chooses only the low byte.
            firmware.SetSensorModel(static_cast<uint16_t>(0x3300 | arg));
            firmware.SetRateClass(arg % 10);
            break;
        case 10:
            firmware.DropAcks(arg % 4);
            // Bit 7 of arg also makes the link vanish after the next set.
            if ((arg & 0x80) != 0) {
                firmware.VanishAfterNextSet();
            }
            break;
        // Low nibbles 11 to 15 all run this mixed case.
        default:
            firmware.CompletePairing();
            firmware.Announce(link);
            firmware.SendPeriodicStatus();
            firmware.SendMalformedStatus(static_cast<MalformedStatus>(arg % 3));
            break;
        }
        // The outbox, the state and the log limit are checked after every step, not just at the
        // end.
        CheckOutbox(firmware);
        CheckState(firmware.State());
        Check(firmware.Log().size() <= MouseFirmware::kMaxLogEntries);
    }
    Check(!firmware.Describe().empty());
    return 0;
}
