#pragma once

#include "tools/virtual-mouse/MouseProtocol.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9::vmouse {

// The ways the mouse can be attached; each is a device of its own on the bus.
enum class MouseLink : uint8_t { Cable, Receiver, Bluetooth };
inline constexpr size_t kLinkCount = 3;
inline constexpr std::array<MouseLink, kLinkCount> kMouseLinks{
    MouseLink::Cable, MouseLink::Receiver, MouseLink::Bluetooth};
constexpr size_t LinkIndex(MouseLink link) {
    return static_cast<size_t>(link);
}
std::string_view LinkName(MouseLink link); // "cable", "receiver", "bluetooth"
std::optional<MouseLink> ParseLinkName(std::string_view name);
uint16_t LinkProductId(MouseLink link);

enum class ChargeState : uint8_t { Discharging = 0, Charging = 1, Full = 2 };
// What the DPI functions 1, 2 and 3 of a button do.
enum class DpiButton : uint8_t { Cycle = 1, Up = 2, Down = 3 };
enum class MalformedStatus : uint8_t {
    WrongId, // a whole report whose byte 0 is not 4
    Short,   // report 4 cut to three bytes
    Garbage, // report 4 with every field out of range
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};
using KeyCode = std::array<uint8_t, 3>;

// One macro slot, put together from the chunks of an upload.
struct StoredMacro {
    uint8_t chunkCount = 0; // 0: nothing stored
    uint16_t received = 0;  // bit i: chunk i arrived
    uint16_t length = 0;    // macro bytes, known once the last chunk arrived
    std::array<uint8_t, kMaxMacroBytes> bytes{};

    bool Empty() const { return chunkCount == 0; }
    bool Complete() const;
    // The action records of a complete macro; none while chunks are missing.
    std::vector<MacroRecord> Records() const;
    bool operator==(const StoredMacro&) const = default;
};

// One profile as the mouse keeps it: the command payloads, decoded.
struct ProfileState {
    std::array<KeyCode, kButtonCount> buttons{};
    uint8_t dpiLevel = 0;   // 0-based
    uint8_t dpiEnabled = 0; // bit k: level k+1 can be chosen with the DPI buttons
    std::array<uint16_t, kDpiLevelCount> dpiX{}; // sensor register codes
    std::array<uint16_t, kDpiLevelCount> dpiY{};
    std::array<Rgb, kDpiLevelCount> dpiColours{};
    uint8_t pollingCode = 0;
    uint8_t liftOff = 0; // 1 low, 2 high
    uint8_t debounce = 0;
    // As sent: 0, mode, ((brightness + 1) << 4) | (speed + 1), direction.
    std::array<uint8_t, 4> lighting{};
    // Power-down time, motion wake-up, lighting on movement.
    std::array<uint8_t, 3> power{};
    // Angle snap, motion sync, ripple control.
    std::array<uint8_t, 3> motion{};
    // By the slot's low nibble: slots 1..15 at their number, slot 16 at 0.
    std::array<StoredMacro, kMacroSlotCount> macros{};

    uint8_t LightingMode() const { return lighting[1]; }
    bool operator==(const ProfileState&) const = default;
};

struct MouseState {
    std::array<ProfileState, kProfileCount> profiles{};
    uint8_t activeProfile = 0;
    uint8_t battery = 100;
    ChargeState charge = ChargeState::Discharging;
    uint8_t sensorCode = 0x11;
    uint8_t rateClass = 8;
    bool on = true;       // the power switch
    bool paired = true;   // the receiver knows this mouse
    bool pairing = false; // the receiver is looking for a mouse
    std::array<bool, kLinkCount> attached{false, true, false};

    const ProfileState& Active() const { return profiles[activeProfile]; }
};

struct MouseFirmwareOptions {
    std::array<bool, kLinkCount> links{false, true, false};
    bool on = true;
    uint8_t battery = 100;
    uint16_t sensorModel = 0x3311;
    uint8_t rateClass = 8;
    uint8_t profile = 0;
};

enum class LogOutcome : uint8_t {
    Acknowledged, // carried out; the next read of report 6 acknowledges it
    AckDropped,   // carried out, but the acknowledgement is withheld (fault injection)
    Refused,      // not carried out, not acknowledged; `fault` says why
    NotDelivered, // through the receiver while the mouse is not linked: neither
    Stalled,      // the request failed with -EPIPE: no such report, or the wrong length
    Gone,         // the link is going away: -ENODEV
    Taken,        // a report other than a command, acted on
    Ignored,      // taken, but it means nothing here
    Answered,     // a feature report read
};
std::string_view OutcomeName(LogOutcome outcome);

// One request the mouse received.
struct LogEntry {
    uint64_t number = 0; // from 1, in the order received over all links
    MouseLink link = MouseLink::Receiver;
    bool get = false; // a read (raw: the answer) rather than a write (raw: the report)
    uint8_t reportId = 0;
    std::vector<uint8_t> raw;
    LogOutcome outcome = LogOutcome::Ignored;
    CommandFault fault = CommandFault::None;
    std::string text; // what it meant to the mouse
};
std::string FormatLogEntry(const LogEntry& entry);

// The firmware of one mouse with its receiver: five profiles of settings written by the
// host, the mouse's own buttons, battery, sensor and power switch, and the status reports
// it sends. Pure state: no threads, no sockets. The device side feeds it the host's
// requests, takes the reports it queues and plugs or unplugs the links it says are served.
//
// A command is carried out only when its checksum, code, chunk byte and values are right;
// what is stored is exactly what was carried out. Commands reach a wireless mouse through
// the receiver only while the mouse is on and paired; a cable powers the mouse whatever its
// switch says. Reports go out on every link through which the mouse is reachable, when its
// own state changes, never as an answer to a command.
class MouseFirmware {
public:
    explicit MouseFirmware(const MouseFirmwareOptions& options = {});

    // A SET_FEATURE on `link` (byte 0 the report id). Returns the bytes taken or a negative
    // errno, as VirtualHidHandler::SetFeature.
    int SetFeature(MouseLink link, std::span<const uint8_t> report);
    // A GET_FEATURE on `link`, as VirtualHidHandler::GetFeature.
    int GetFeature(MouseLink link, uint8_t reportId, std::span<uint8_t> out);

    // Plugs or unplugs a link (cable, receiver dongle, Bluetooth connection).
    void Attach(MouseLink link, bool attached);
    // Whether the link's device belongs on the bus: attached, and for Bluetooth the mouse on.
    bool Served(MouseLink link) const;
    // Whether the receiver reaches the mouse.
    bool Linked() const;
    // Whether the mouse runs: switched on, or fed by the cable.
    bool Powered() const;
    void PowerOn();
    void PowerOff();

    // The mouse's own buttons; each sends a status report. False when the mouse is not
    // powered or the argument is out of range.
    bool PressDpi(DpiButton button);
    bool SwitchProfile(int profile);
    // Acts as button `number` (1..16) does with the function the host gave it.
    bool PressButton(int number);
    // Presses and releases launch button `number`: two reports, byte 7 first `number`,
    // then 0.
    bool PressLaunch(int number);

    // Changes the mouse reports when the value changes.
    void SetBattery(uint8_t level);
    void SetCharge(ChargeState state);
    // False for a model without a sensor code.
    bool SetSensorModel(uint16_t model);
    // Any code, also 0 or one outside the sensor table.
    void SetSensorCode(uint8_t code);
    // 8, 4 or 1; false otherwise.
    bool SetRateClass(uint8_t rateClass);

    // The receiver finds the mouse it is looking for, if the mouse is on.
    void CompletePairing();
    // The state as it is, on `link` only: what a freshly opened link reads first.
    void Announce(MouseLink link);
    // The state as it is, on every served link (also an unlinked receiver's 0).
    void SendPeriodicStatus();
    void SendMalformedStatus(MalformedStatus kind);

    // The next `count` commands that would be acknowledged are carried out, but read back
    // unacknowledged.
    void DropAcks(int count);
    // The link that receives the next SET_FEATURE takes it and then vanishes before it can
    // be acknowledged.
    void VanishAfterNextSet();

    const MouseState& State() const { return state_; }
    int AcksToDrop() const { return dropAcks_; }
    bool VanishArmed() const { return vanishNext_; }
    std::array<uint8_t, kStatusReportSize> StatusReport(MouseLink link) const;
    const std::deque<LogEntry>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Settings of every profile, links and power, then the log.
    std::string Describe() const;

    // What the device side must do next.
    struct Outgoing {
        MouseLink link;
        std::vector<uint8_t> report;
    };
    std::vector<Outgoing> TakeOutbox();
    bool TakeLinksChanged();
    bool TakePairingStarted();

    // A profile as the mouse leaves the factory with sensor `model`.
    static ProfileState FactoryProfile(uint16_t model);

    static constexpr size_t kMaxLogEntries = 10000;

private:
    int TakeCommand(MouseLink link, std::span<const uint8_t> report, LogEntry& entry);
    int TakePairing(MouseLink link, std::span<const uint8_t> report, LogEntry& entry);
    void Execute(const CommandFrame& frame);
    void StoreMacroChunk(StoredMacro& slot, const CommandFrame& frame);
    uint8_t ReportedPollingCode(MouseLink link) const;
    void Queue(MouseLink link);
    void Broadcast();
    void Record(LogEntry entry);

    MouseState state_;
    std::array<std::array<uint8_t, kCommandReportSize>, kLinkCount> acks_{};
    uint8_t launch_ = 0;
    int dropAcks_ = 0;
    bool vanishNext_ = false;
    std::deque<LogEntry> log_;
    uint64_t logCount_ = 0;
    std::vector<Outgoing> outbox_;
    bool linksChanged_ = false;
    bool pairingStarted_ = false;
};

} // namespace zelkor9::vmouse
