/*
 * Emulates the mouse's firmware behind three links: cable, receiver and bluetooth. It answers HID
 * feature transfers and produces status reports. SetFeature and GetFeature check that the link is
 * served, dispatch on the report id and log every transfer. Accepted commands are applied to the
 * active profile by Execute, and each link keeps its own acknowledgement bytes for a later GET.
 * Console-side calls such as PowerOn, PressDpi or SetBattery change the state and Broadcast status
 * reports into an outbox that the owner drains with TakeOutbox. Link changes and a started pairing
 * are raised as flags that the matching Take functions read and clear. The receiver only carries
 * the mouse's data while Linked: on, paired and not pairing.
 */
#include "tools/virtual-mouse/MouseFirmware.h"

#include "model/DpiTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace zelkor9::vmouse {

namespace {

// Both tables are read through LinkIndex, so their entries follow that index order.
constexpr std::array<std::string_view, kLinkCount> kLinkNames{"cable", "receiver", "bluetooth"};
constexpr std::array<uint16_t, kLinkCount> kLinkProducts{0x026E, 0x026F, 0x026D};

// The factory assignment for buttons 1 to kButtonCount in order, three bytes each. PressButton
// checks the first two bytes to decide whether a press is a DPI press or a launch, and treats
// every other assignment as input that produces no report.
constexpr std::array<KeyCode, kButtonCount> kFactoryButtons{{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x40, 0x02, 0x00},
    {0x40, 0x03, 0x00},
    {0x30, 0x10, 0x02},
    {0x80, 0x94, 0x01},
    {0x70, 0x08, 0x07},
    {0x70, 0x00, 0x1F},
    {0x70, 0x00, 0x1E},
    {0x10, 0x10, 0x00},
    {0x70, 0x00, 0x21},
    {0x70, 0x00, 0x20},
    {0x10, 0x08, 0x00},
    {0x70, 0x00, 0x23},
    {0x70, 0x00, 0x22},
}};

// One colour per DPI level as red, green and blue, copied into every factory profile.
constexpr std::array<Rgb, kDpiLevelCount> kFactoryDpiColours{{
    {0xFF, 0x00, 0x00},
    {0x00, 0x00, 0xFF},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0xE2, 0x6B, 0x0A},
    {0xFF, 0xFF, 0xFF},
}};

// The DPI steps each sensor starts with, as indices into its DPI table; only the first six
// levels are enabled and stored.
struct FactoryDpi {
    uint16_t model;
    std::array<uint16_t, 6> steps;
};
// Looked up by exact model in FactoryProfile. For a model with no row, the profile's DPI codes
// keep their ProfileState defaults.
constexpr std::array<FactoryDpi, 12> kFactoryDpi{{
    {0x3104, {0x04, 0x0F, 0x17, 0x1F, 0x27, 0x29}},
    {0x3212, {0x06, 0x0A, 0x0E, 0x16, 0x21, 0x0C}},
    {0x3311, {0x0B, 0x0F, 0x17, 0x1F, 0x3F, 0x7F}},
    {0x3325, {0x0B, 0x0F, 0x17, 0x1F, 0x3F, 0x7F}},
    {0x3327, {0x02, 0x06, 0x0E, 0x1E, 0x30, 0x3A}},
    {0x3335, {0x0B, 0x17, 0x1F, 0x3F, 0x63, 0x9F}},
    {0x3360, {0x03, 0x07, 0x0F, 0x1F, 0x31, 0x3B}},
    {0x3389, {0x03, 0x07, 0x0F, 0x1F, 0x31, 0x3B}},
    {0x3370, {0x07, 0x0F, 0x1F, 0x3F, 0x63, 0x77}},
    {0x3395, {0x0F, 0x17, 0x1F, 0x2F, 0x3F, 0x7F}},
    {0x3399, {0x07, 0x0F, 0x1F, 0x3F, 0x63, 0x63}},
    {0x3950, {0x0F, 0x17, 0x1F, 0x2F, 0x3F, 0x7F}},
}};

// Zero-based, so a factory profile starts on the second level.
constexpr uint8_t kFactoryDpiLevel = 1;
// Bits 0 to 5 set, enabling exactly the six levels that kFactoryDpi fills.
constexpr uint8_t kFactoryDpiEnabled = 0x3F;
// Stored as a polling code; PollingRateIndex and kPollingRates turn it into hertz when described
// or reported.
constexpr uint8_t kFactoryPollingCode = 0x02;
constexpr uint8_t kFactoryLiftOff = 2;
constexpr uint8_t kFactoryDebounce = 2;
// DescribeProfile reads byte 1 as the mode and byte 3 as the direction. Byte 2 holds brightness in
// the high nibble and speed in the low nibble, each stored plus one, so 0x42 prints brightness 3
// and speed 1.
constexpr std::array<uint8_t, 4> kFactoryLighting{0x00, 0x02, 0x42, 0x01};
// Read by DescribeProfile as power-down time, motion wake-up and lighting on movement.
constexpr std::array<uint8_t, 3> kFactoryPower{20, 1, 1};
// Read by DescribeProfile as angle snap, motion sync and ripple control.
constexpr std::array<uint8_t, 3> kFactoryMotion{0, 1, 0};

// The two malformations used by SendMalformedStatus: this id replaces the status id, and the
// report is cut to kShortStatusSize bytes.
constexpr uint8_t kWrongStatusId = 0x03;
constexpr size_t kShortStatusSize = 3;

// A value outside the three enumerators falls through the switch and prints "?".
std::string_view ChargeName(ChargeState state) {
    switch (state) {
    case ChargeState::Discharging:
        return "discharging";
    case ChargeState::Charging:
        return "charging";
    case ChargeState::Full:
        return "full";
    }
    return "?";
}

// The highest polling rate index a link carries with the receiver of `rateClass`: the
// cable only goes beyond 1000 Hz with the 8000 Hz hardware, the receiver up to its class.
// Bluetooth keeps what it was told; the host offers no rate there.
size_t MaxRateIndex(MouseLink link, uint8_t rateClass) {
    constexpr size_t k1000 = 3;
    constexpr size_t k4000 = 5;
    constexpr size_t k8000 = 6;
    // Example: with rate class 4 the receiver is capped at index 5 and the cable at index 3. Only
    // class 8 lifts the cable to index 6.
    switch (link) {
    case MouseLink::Cable:
        return rateClass == 8 ? k8000 : k1000;
    case MouseLink::Receiver:
        return rateClass == 8 ? k8000 : rateClass == 4 ? k4000 : k1000;
    case MouseLink::Bluetooth:
        return k8000;
    }
    // Reached only for a link value outside the enum.
    return k1000;
}

// An incomplete macro is described by counting the set bits of `received` below chunkCount;
// chunkCount 3 with received 0b101 prints "2 of 3 chunks". A complete one lists its 3-byte
// records, and leftover bytes are counted separately: length 10 gives 3 actions and 1 stray byte.
void DescribeMacro(std::string& out, int slot, const StoredMacro& macro) {
    out += "  macro slot " + std::to_string(slot) + ": ";
    if (!macro.Complete()) {
        int got = 0;
        for (int i = 0; i < macro.chunkCount; ++i) {
            got += (macro.received >> i) & 1;
        }
        out += "incomplete, " + std::to_string(got) + " of " + std::to_string(macro.chunkCount) +
               " chunks\n";
        return;
    }
    const auto records = macro.Records();
    out += std::to_string(records.size()) + " actions";
    if (macro.length % 3 != 0) {
        out += " and " + std::to_string(macro.length % 3) + " stray bytes";
    }
    for (size_t i = 0; i < records.size(); ++i) {
        out += (i == 0 ? ": " : ", ") + DescribeMacroRecord(records[i]);
    }
    out += "\n";
}

void DescribeProfile(std::string& out, const ProfileState& p) {
    out += "  buttons:\n";
    for (size_t i = 0; i < p.buttons.size(); ++i) {
        out += "    " + std::to_string(i + 1) + ": " + HexBytes(p.buttons[i]) + " (" +
               DescribeKeyCode(p.buttons[i]) + ")\n";
    }
    out += "  DPI: current level " + std::to_string(p.dpiLevel) + " (0-based), enabled 0x" +
           Hex2(p.dpiEnabled) + "\n    X:";
    for (const uint16_t code : p.dpiX) {
        out += " " + Hex4(code);
    }
    out += "\n    Y:";
    for (const uint16_t code : p.dpiY) {
        out += " " + Hex4(code);
    }
    out += "\n    colours:";
    for (const Rgb& colour : p.dpiColours) {
        out += " " + Hex2(colour.red) + Hex2(colour.green) + Hex2(colour.blue);
    }
    // A code that PollingRateIndex does not know (negative index) prints "?" for the hertz.
    const int rate = PollingRateIndex(p.pollingCode);
    out += "\n  polling rate: 0x" + Hex2(p.pollingCode) + " (" +
           (rate < 0 ? std::string("?")
                     : std::to_string(kPollingRates[static_cast<size_t>(rate)].hertz)) +
           " Hz)\n";
    out += "  lift-off: " + std::to_string(p.liftOff) +
           ", debounce: " + std::to_string(p.debounce) + " ms\n";
    out += "  lighting: mode " + std::to_string(p.lighting[1]) + ", brightness " +
           std::to_string((p.lighting[2] >> 4) - 1) + ", speed " +
           std::to_string((p.lighting[2] & 0x0F) - 1) + ", direction " +
           std::to_string(p.lighting[3]) + " (" + HexBytes(p.lighting) + ")\n";
    out += "  power: power-down time " + std::to_string(p.power[0]) + ", motion wake-up " +
           std::to_string(p.power[1]) + ", lighting on movement " + std::to_string(p.power[2]) +
           "\n";
    out += "  motion: angle snap " + std::to_string(p.motion[0]) + ", motion sync " +
           std::to_string(p.motion[1]) + ", ripple control " + std::to_string(p.motion[2]) + "\n";
    // Slots are numbered from 1 and read with slot % size, so the highest slot number shows the
    // entry at index 0. Empty slots are left out.
    for (size_t slot = 1; slot <= p.macros.size(); ++slot) {
        const StoredMacro& macro = p.macros[slot % p.macros.size()];
        if (!macro.Empty()) {
            DescribeMacro(out, static_cast<int>(slot), macro);
        }
    }
}

} // namespace

std::string_view LinkName(MouseLink link) {
    return kLinkNames[LinkIndex(link)];
}

// Linear search for an exact, case-sensitive match; any other text, including an empty one, gives
// nullopt.
std::optional<MouseLink> ParseLinkName(std::string_view name) {
    for (const MouseLink link : kMouseLinks) {
        if (LinkName(link) == name) {
            return link;
        }
    }
    return std::nullopt;
}

uint16_t LinkProductId(MouseLink link) {
    return kLinkProducts[LinkIndex(link)];
}

// `received` has one bit per chunk index. Complete means all of the low chunkCount bits are set,
// so 3 chunks need 0b111. A slot with chunkCount 0 is never complete.
bool StoredMacro::Complete() const {
    return chunkCount > 0 && received == (1u << chunkCount) - 1u;
}

// Decodes only whole 3-byte records within `length`; trailing bytes short of a record are skipped,
// and an incomplete macro gives no records.
std::vector<MacroRecord> StoredMacro::Records() const {
    std::vector<MacroRecord> records;
    if (!Complete()) {
        return records;
    }
    for (size_t at = 0; at + 3 <= length; at += 3) {
        records.push_back(DecodeMacroRecord(std::span<const uint8_t, 3>(bytes.data() + at, 3)));
    }
    return records;
}

std::string_view OutcomeName(LogOutcome outcome) {
    switch (outcome) {
    case LogOutcome::Acknowledged:
        return "acknowledged";
    case LogOutcome::AckDropped:
        return "carried out, acknowledgement dropped";
    case LogOutcome::Refused:
        return "refused";
    case LogOutcome::NotDelivered:
        return "not delivered";
    case LogOutcome::Stalled:
        return "stalled";
    case LogOutcome::Gone:
        return "gone";
    case LogOutcome::Taken:
        return "taken";
    case LogOutcome::Ignored:
        return "ignored";
    case LogOutcome::Answered:
        return "answered";
    }
    return "?";
}

// Builds one entry like "#12 receiver SET 0x.. acknowledged: text", adding the fault name only for
// refused commands. The raw bytes follow on an indented second line; for a GET these are the bytes
// answered.
std::string FormatLogEntry(const LogEntry& entry) {
    std::string text = "#" + std::to_string(entry.number) + " " +
                       std::string(LinkName(entry.link)) + (entry.get ? " GET 0x" : " SET 0x") +
                       Hex2(entry.reportId) + " " + std::string(OutcomeName(entry.outcome));
    if (entry.outcome == LogOutcome::Refused) {
        text += " (" + std::string(FaultName(entry.fault)) + ")";
    }
    if (!entry.text.empty()) {
        text += ": " + entry.text;
    }
    text += "\n    " + HexBytes(entry.raw);
    return text;
}

// Every profile starts from the same factory profile. A sensor model that SensorCodeOf does not
// know leaves code 0, and a profile number out of range falls back to 0. With the cable plugged at
// start, charging is Full at a battery of 100 or more and Charging below.
MouseFirmware::MouseFirmware(const MouseFirmwareOptions& options) {
    state_.attached = options.links;
    state_.on = options.on;
    state_.battery = options.battery;
    state_.sensorCode = SensorCodeOf(options.sensorModel).value_or(0);
    state_.rateClass = options.rateClass;
    state_.activeProfile = options.profile < kProfileCount ? options.profile : 0;
    state_.profiles.fill(FactoryProfile(options.sensorModel));
    if (state_.attached[LinkIndex(MouseLink::Cable)]) {
        state_.charge = state_.battery >= 100 ? ChargeState::Full : ChargeState::Charging;
    }
}

// DPI codes are filled only when the model has a kFactoryDpi row and BuildDpiTables succeeds. Each
// step is an index into the sensor's table turned into a register code, Y copies X, and levels
// past the sixth keep their defaults.
ProfileState MouseFirmware::FactoryProfile(uint16_t model) {
    ProfileState p;
    p.buttons = kFactoryButtons;
    p.dpiLevel = kFactoryDpiLevel;
    p.dpiEnabled = kFactoryDpiEnabled;
    DpiTable table;
    const auto row = std::find_if(kFactoryDpi.begin(), kFactoryDpi.end(),
                                  [model](const FactoryDpi& dpi) { return dpi.model == model; });
    if (row != kFactoryDpi.end() && BuildDpiTables(model, table)) {
        for (size_t level = 0; level < row->steps.size(); ++level) {
            p.dpiX[level] = table.RegisterCode(row->steps[level]);
            p.dpiY[level] = p.dpiX[level];
        }
    }
    p.dpiColours = kFactoryDpiColours;
    p.pollingCode = kFactoryPollingCode;
    p.liftOff = kFactoryLiftOff;
    p.debounce = kFactoryDebounce;
    p.lighting = kFactoryLighting;
    p.power = kFactoryPower;
    p.motion = kFactoryMotion;
    return p;
}

// Every call records exactly one log entry. An empty report is stalled with -EINVAL before any id
// can be read, and an unserved link gives -ENODEV. Otherwise the result is the number of bytes
// taken or a negative errno from the handler.
int MouseFirmware::SetFeature(MouseLink link, std::span<const uint8_t> report) {
    LogEntry entry;
    entry.link = link;
    entry.raw.assign(report.begin(), report.end());
    if (report.empty()) {
        entry.outcome = LogOutcome::Stalled;
        Record(std::move(entry));
        return -EINVAL;
    }
    entry.reportId = report[0];
    if (!Served(link)) {
        entry.outcome = LogOutcome::Gone;
        Record(std::move(entry));
        return -ENODEV;
    }
    // The default result is the full report size, which is what the ignored identity write
    // returns.
    int result = static_cast<int>(report.size());
    switch (report[0]) {
    case kCommandReportId:
        result = TakeCommand(link, report, entry);
        break;
    case kPairingReportId:
        result = TakePairing(link, report, entry);
        break;
    case kIdentityReportId:
        entry.outcome = LogOutcome::Ignored;
        entry.text = "the identity cannot be written";
        break;
    default:
        entry.outcome = LogOutcome::Stalled;
        entry.text = "no such feature report";
        result = -EPIPE;
        break;
    }
    // The vanish fault fires after any non-empty SET on a served link, whatever its outcome. The
    // entry is recorded before the link is detached, so it stays the last log line for that
    // transfer; detaching the cable may also change charging and broadcast.
    if (vanishNext_) {
        vanishNext_ = false;
        entry.text += entry.text.empty() ? "then the link vanished" : "; then the link vanished";
        Record(std::move(entry));
        Attach(link, false);
        return result;
    }
    Record(std::move(entry));
    return result;
}

// The link's acknowledgement is cleared first, so any command that is stalled, not delivered or
// refused leaves byte 1 at 0 for the next GET. Only a command with no fault, on a link that
// carries it, is executed. Not-delivered and refused commands still return the report size, as the
// transfer itself succeeded.
int MouseFirmware::TakeCommand(MouseLink link, std::span<const uint8_t> report, LogEntry& entry) {
    auto& ack = acks_[LinkIndex(link)];
    ack.fill(0);
    const DecodedCommand decoded = DecodeCommand(report);
    entry.fault = decoded.fault;
    if (decoded.fault == CommandFault::Length) {
        // A report of another size than the descriptor's is refused by the USB transfer.
        entry.outcome = LogOutcome::Stalled;
        entry.text = std::string(FaultName(decoded.fault));
        return -EPIPE;
    }
    entry.text = DescribeCommand(decoded.frame);
    if (link == MouseLink::Receiver && !Linked()) {
        entry.outcome = LogOutcome::NotDelivered;
        entry.text += state_.pairing ? " (the receiver is pairing)" : " (the mouse is not linked)";
        return static_cast<int>(report.size());
    }
    if (decoded.fault != CommandFault::None) {
        entry.outcome = LogOutcome::Refused;
        return static_cast<int>(report.size());
    }
    Execute(decoded.frame);
    // While drops remain, the command takes effect but its acknowledgement stays cleared, and each
    // such command uses up one drop.
    if (dropAcks_ > 0) {
        --dropAcks_;
        entry.outcome = LogOutcome::AckDropped;
    } else {
        // The acknowledgement repeats the command's header: id, code, sequence, chunk and
        // checksum. Byte 1 is never 0 for a known command.
        std::copy_n(report.begin(), 5, ack.begin());
        entry.outcome = LogOutcome::Acknowledged;
    }
    return static_cast<int>(report.size());
}

// Only a report of exactly kPairingReportSize bytes, carrying kPairingRequest in byte 1 and zeros
// after it, starts pairing, and only on the receiver. Pairing clears `paired`, so Linked turns
// false. If the mouse was linked, the receiver's status is queued, and it now is the bare report
// with byte 1 at 0.
int MouseFirmware::TakePairing(MouseLink link, std::span<const uint8_t> report, LogEntry& entry) {
    if (report.size() != kPairingReportSize) {
        entry.outcome = LogOutcome::Stalled;
        entry.text = "not an 8-byte report 0xBC";
        return -EPIPE;
    }
    const bool request =
        report[1] == kPairingRequest &&
        std::all_of(report.begin() + 2, report.end(), [](uint8_t b) { return b == 0; });
    if (link != MouseLink::Receiver || !request) {
        entry.outcome = LogOutcome::Ignored;
        entry.text =
            link != MouseLink::Receiver ? "only the receiver pairs" : "not a pairing request";
        return static_cast<int>(report.size());
    }
    const bool wasLinked = Linked();
    state_.pairing = true;
    state_.paired = false;
    pairingStarted_ = true;
    if (wasLinked) {
        Queue(MouseLink::Receiver);
    }
    entry.outcome = LogOutcome::Taken;
    entry.text = "pairing: the receiver forgets its mouse and looks for one";
    return static_cast<int>(report.size());
}

// Applies a decoded, fault-free command to the active profile. ProfileSelect and FactoryReset act
// on the whole state instead.
void MouseFirmware::Execute(const CommandFrame& frame) {
    ProfileState& p = state_.profiles[state_.activeProfile];
    const auto& payload = frame.payload;
    switch (static_cast<CommandCode>(frame.code)) {
    case CommandCode::Buttons: {
        // Chunk 0 carries buttons 1 to 9 and any other chunk buttons 10 to 16, three bytes each: 9
        // + 7 gives all 16 assignments.
        const size_t first = frame.ChunkIndex() == 0 ? 0 : 9;
        const size_t count = frame.ChunkIndex() == 0 ? 9 : 7;
        for (size_t i = 0; i < count; ++i) {
            std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(3 * i), 3,
                        p.buttons[first + i].begin());
        }
        break;
    }
    case CommandCode::Dpi: {
        // A level past the eighth means the first, as the host reads it.
        p.dpiLevel = payload[0] < kDpiLevelCount ? payload[0] : 0;
        p.dpiEnabled = payload[1];
        // Chunk 0 writes the X codes and any other chunk the Y codes; both carry the level and the
        // enabled mask. Codes are little-endian pairs from payload byte 2, so bytes 0x20 0x03 give
        // 0x0320.
        auto& codes = frame.ChunkIndex() == 0 ? p.dpiX : p.dpiY;
        for (size_t level = 0; level < codes.size(); ++level) {
            codes[level] =
                static_cast<uint16_t>(payload[2 + 2 * level] | (payload[3 + 2 * level] << 8));
        }
        break;
    }
    case CommandCode::DpiColours:
        for (size_t level = 0; level < p.dpiColours.size(); ++level) {
            p.dpiColours[level] = {payload[3 * level], payload[3 * level + 1],
                                   payload[3 * level + 2]};
        }
        break;
    case CommandCode::PollingRate:
        p.pollingCode = payload[0];
        break;
    case CommandCode::LiftOff:
        p.liftOff = payload[0];
        break;
    case CommandCode::Lighting:
        std::copy_n(payload.begin(), p.lighting.size(), p.lighting.begin());
        break;
    case CommandCode::Power:
        std::copy_n(payload.begin(), p.power.size(), p.power.begin());
        break;
    case CommandCode::Motion:
        std::copy_n(payload.begin(), p.motion.size(), p.motion.begin());
        break;
    case CommandCode::Debounce:
        p.debounce = payload[0];
        break;
    case CommandCode::ProfileSelect:
        state_.activeProfile = payload[0];
        break;
    case CommandCode::FactoryReset:
        // Rebuilt from the model of the current sensor code. For a code with no model, model 0
        // finds no kFactoryDpi row, so the DPI codes keep their defaults.
        state_.profiles.fill(FactoryProfile(SensorModelOf(state_.sensorCode).value_or(0)));
        state_.activeProfile = 0;
        break;
    case CommandCode::MacroData:
        StoreMacroChunk(p.macros[payload[1]], frame);
        break;
    case CommandCode::MacroErase:
        p.macros.fill(StoredMacro{});
        break;
    }
}

// The slot keeps a bitmask of chunks and their bytes at index * kMacroChunkBytes. `length` is set
// only when the highest-numbered chunk arrives, as its offset plus payload[0] minus 1. For
// example, the last of three chunks with payload[0] = 5 gives 2 * kMacroChunkBytes + 4.
void MouseFirmware::StoreMacroChunk(StoredMacro& slot, const CommandFrame& frame) {
    const uint8_t index = frame.ChunkIndex();
    const uint8_t count = frame.ChunkCount();
    // A chunk of an upload of another size, or chunk 0 over a finished macro, begins a new
    // macro in the slot; otherwise chunks fill in, in any order and as often as they come.
    if (slot.chunkCount != count || (index == 0 && slot.Complete())) {
        slot = StoredMacro{};
        slot.chunkCount = count;
    }
    const size_t at = index * kMacroChunkBytes;
    // A full kMacroChunkBytes is always copied from payload byte 2, even for the last chunk;
    // `length` alone marks how much is used.
    std::copy_n(frame.payload.begin() + 2, kMacroChunkBytes,
                slot.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    slot.received = static_cast<uint16_t>(slot.received | (1u << index));
    if (index + 1 == count) {
        slot.length = static_cast<uint16_t>(at + frame.payload[0] - 1u);
    }
}

// Checks an empty buffer and an unserved link like SetFeature, then answers at most out.size()
// bytes of the requested report. An unknown id is stalled with -EPIPE. Reading does not clear the
// link's acknowledgement, so repeated GETs return the same bytes until the next command SET.
int MouseFirmware::GetFeature(MouseLink link, uint8_t reportId, std::span<uint8_t> out) {
    LogEntry entry;
    entry.link = link;
    entry.get = true;
    entry.reportId = reportId;
    if (out.empty()) {
        entry.outcome = LogOutcome::Stalled;
        Record(std::move(entry));
        return -EINVAL;
    }
    if (!Served(link)) {
        entry.outcome = LogOutcome::Gone;
        Record(std::move(entry));
        return -ENODEV;
    }
    size_t length = 0;
    switch (reportId) {
    case kIdentityReportId: {
        length = std::min(out.size(), kIdentityReportSize);
        std::array<uint8_t, kIdentityReportSize> identity{};
        identity[0] = kIdentityReportId;
        std::copy(kIdentityCode.begin(), kIdentityCode.end(), identity.begin() + 1);
        // The cable and bluetooth always report online. The receiver reports online only while the
        // mouse is linked through it.
        const bool online = link != MouseLink::Receiver || Linked();
        identity[5] = online ? 1 : 0;
        std::copy_n(identity.begin(), length, out.begin());
        entry.text = online ? "identity, online" : "identity, offline";
        break;
    }
    case kCommandReportId: {
        length = std::min(out.size(), kCommandReportSize);
        const auto& ack = acks_[LinkIndex(link)];
        // Copies from byte 1 on, so out[0] is left as the caller passed it. A buffer of one byte
        // gets no acknowledgement bytes.
        std::copy_n(ack.begin() + 1, length - 1, out.begin() + 1);
        entry.text = ack[1] != 0 ? "acknowledgement" : "no acknowledgement";
        break;
    }
    case kPairingReportId:
        length = std::min(out.size(), kPairingReportSize);
        break;
    default:
        entry.outcome = LogOutcome::Stalled;
        entry.text = "no such feature report";
        Record(std::move(entry));
        return -EPIPE;
    }
    entry.outcome = LogOutcome::Answered;
    entry.raw.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
    Record(std::move(entry));
    return static_cast<int>(length);
}

// Does nothing when the link is already in that state, and otherwise flags linksChanged_. Only the
// cable changes charging, and a broadcast follows only when the charge state actually changes.
// Plugging a link does not by itself queue a status report here.
void MouseFirmware::Attach(MouseLink link, bool attached) {
    bool& slot = state_.attached[LinkIndex(link)];
    if (slot == attached) {
        return;
    }
    slot = attached;
    linksChanged_ = true;
    if (link != MouseLink::Cable) {
        return;
    }
    // The cable charges the battery while it is in.
    const ChargeState charge = !attached               ? ChargeState::Discharging
                               : state_.battery >= 100 ? ChargeState::Full
                                                       : ChargeState::Charging;
    if (charge != state_.charge) {
        state_.charge = charge;
        Broadcast();
    }
}

// Cable and receiver are served even with the mouse off; bluetooth also needs the mouse on.
bool MouseFirmware::Served(MouseLink link) const {
    return state_.attached[LinkIndex(link)] && (link != MouseLink::Bluetooth || state_.on);
}

bool MouseFirmware::Linked() const {
    return state_.on && state_.paired && !state_.pairing;
}

// The cable powers the mouse even when its switch is off, so controls keep working on the cable.
bool MouseFirmware::Powered() const {
    return state_.on || state_.attached[LinkIndex(MouseLink::Cable)];
}

// Switching on while the receiver is pairing pairs it with this mouse at once. Switching on a
// paired mouse queues a status report on the receiver, if it is plugged.
void MouseFirmware::PowerOn() {
    if (state_.on) {
        return;
    }
    state_.on = true;
    linksChanged_ = true;
    if (state_.pairing) {
        // The receiver was waiting for a mouse: this one.
        state_.pairing = false;
        state_.paired = true;
    }
    if (Linked() && Served(MouseLink::Receiver)) {
        Queue(MouseLink::Receiver);
    }
}

// Linked is read before the switch goes off. That way the receiver is told, with a bare status
// report, only if it was carrying the mouse.
void MouseFirmware::PowerOff() {
    if (!state_.on) {
        return;
    }
    const bool wasLinked = Linked();
    state_.on = false;
    linksChanged_ = true;
    if (wasLinked && Served(MouseLink::Receiver)) {
        Queue(MouseLink::Receiver);
    }
}

// Up and Down move to the nearest enabled level in their direction and stay put at either end.
// Cycle tries each following level with wrap-around, so with mask 0x3F and level 5 it lands on 0.
// If no level is enabled, every search leaves the level as it is. A status report is broadcast
// even when the level did not change.
bool MouseFirmware::PressDpi(DpiButton button) {
    if (!Powered()) {
        return false;
    }
    ProfileState& p = state_.profiles[state_.activeProfile];
    const auto enabled = [&](int level) { return ((p.dpiEnabled >> level) & 1) != 0; };
    const int current = p.dpiLevel;
    int next = current;
    switch (button) {
    case DpiButton::Up:
        for (int level = current + 1; level < kDpiLevelCount; ++level) {
            if (enabled(level)) {
                next = level;
                break;
            }
        }
        break;
    case DpiButton::Down:
        for (int level = current - 1; level >= 0; --level) {
            if (enabled(level)) {
                next = level;
                break;
            }
        }
        break;
    case DpiButton::Cycle:
        for (int step = 1; step <= kDpiLevelCount; ++step) {
            const int level = (current + step) % kDpiLevelCount;
            if (enabled(level)) {
                next = level;
                break;
            }
        }
        break;
    }
    p.dpiLevel = static_cast<uint8_t>(next);
    Broadcast();
    return true;
}

// Fails when the mouse is unpowered or the profile number is out of range, and broadcasts even
// when the profile was already active.
bool MouseFirmware::SwitchProfile(int profile) {
    if (!Powered() || profile < 0 || profile >= kProfileCount) {
        return false;
    }
    state_.activeProfile = static_cast<uint8_t>(profile);
    Broadcast();
    return true;
}

bool MouseFirmware::PressButton(int number) {
    if (!Powered() || number < 1 || number > kButtonCount) {
        return false;
    }
    const KeyCode& code = state_.Active().buttons[static_cast<size_t>(number - 1)];
    // Byte 1 is cast straight to DpiButton for values 1 to 3, so those assignments behave exactly
    // like the DPI buttons.
    if (code[0] == 0x40 && code[1] >= 1 && code[1] <= 3) {
        return PressDpi(static_cast<DpiButton>(code[1]));
    }
    if (code[0] == 0x60 && code[1] == 0x05) {
        return PressLaunch(number);
    }
    // Every other function is ordinary input to the computer: nothing to report.
    return true;
}

// Sends two broadcasts: the first carries the button number in the launch byte, the second sets it
// back to 0, so a status read only between the two carries the number.
bool MouseFirmware::PressLaunch(int number) {
    if (!Powered() || number < 1 || number > kButtonCount) {
        return false;
    }
    launch_ = static_cast<uint8_t>(number);
    Broadcast();
    launch_ = 0;
    Broadcast();
    return true;
}

// A drop below 100 turns Full into Charging. Other charge states are left alone, and nothing is
// sent when the level is unchanged.
void MouseFirmware::SetBattery(uint8_t level) {
    if (level != state_.battery) {
        state_.battery = level;
        if (state_.charge == ChargeState::Full && level < 100) {
            state_.charge = ChargeState::Charging;
        }
        Broadcast();
    }
}

// Full forces the battery to 100, and the report goes out if either value changed.
void MouseFirmware::SetCharge(ChargeState state) {
    const uint8_t battery = state == ChargeState::Full ? uint8_t{100} : state_.battery;
    if (state != state_.charge || battery != state_.battery) {
        state_.charge = state;
        state_.battery = battery;
        Broadcast();
    }
}

bool MouseFirmware::SetSensorModel(uint16_t model) {
    const auto code = SensorCodeOf(model);
    if (!code) {
        return false;
    }
    SetSensorCode(*code);
    return true;
}

// Accepts any byte, known or not, and broadcasts only on a change.
void MouseFirmware::SetSensorCode(uint8_t code) {
    if (code != state_.sensorCode) {
        state_.sensorCode = code;
        Broadcast();
    }
}

// Only 8, 4 and 1 are accepted. The class caps the rate reported on the cable and receiver through
// MaxRateIndex.
bool MouseFirmware::SetRateClass(uint8_t rateClass) {
    if (rateClass != 8 && rateClass != 4 && rateClass != 1) {
        return false;
    }
    if (rateClass != state_.rateClass) {
        state_.rateClass = rateClass;
        Broadcast();
    }
    return true;
}

// Has effect only while pairing with the mouse on; it then links, and queues a status on the
// receiver if it is plugged.
void MouseFirmware::CompletePairing() {
    if (!state_.pairing || !state_.on) {
        return;
    }
    state_.pairing = false;
    state_.paired = true;
    if (Served(MouseLink::Receiver)) {
        Queue(MouseLink::Receiver);
    }
}

void MouseFirmware::Announce(MouseLink link) {
    if (Served(link)) {
        Queue(link);
    }
}

// Unlike Broadcast, this also queues the bare report on a plugged receiver that is not linked.
void MouseFirmware::SendPeriodicStatus() {
    for (const MouseLink link : kMouseLinks) {
        Announce(link);
    }
}

// Built from StatusReport for every served link, without the Linked check. A plugged but unlinked
// receiver therefore gets its bare report altered.
void MouseFirmware::SendMalformedStatus(MalformedStatus kind) {
    for (const MouseLink link : kMouseLinks) {
        if (!Served(link)) {
            continue;
        }
        const auto status = StatusReport(link);
        std::vector<uint8_t> report(status.begin(), status.end());
        switch (kind) {
        case MalformedStatus::WrongId:
            report[0] = kWrongStatusId;
            break;
        case MalformedStatus::Short:
            report.resize(kShortStatusSize);
            break;
        case MalformedStatus::Garbage:
            // Online flag 7, DPI level 200, rate code 0x77, battery 255, charge 9, lighting
            // mode 0xEE, launch 99, rate class 9, sensor 0x77, profile 7, then 0xFF.
            report = {kStatusReportId, 7, 200, 0x77, 255, 9, 0xEE, 99, 9, 0x77, 7};
            // Pads the garbage values out to the full status size with 0xFF.
            report.resize(kStatusReportSize, 0xFF);
            break;
        }
        outbox_.push_back({link, std::move(report)});
    }
}

// A negative count is stored as 0.
void MouseFirmware::DropAcks(int count) {
    dropAcks_ = std::max(count, 0);
}

void MouseFirmware::VanishAfterNextSet() {
    vanishNext_ = true;
}

// An unknown polling code is reported as stored. A known one is capped at the link's highest
// index: index 6 over a receiver of class 4 is reported with index 5's code.
uint8_t MouseFirmware::ReportedPollingCode(MouseLink link) const {
    const uint8_t code = state_.Active().pollingCode;
    const int index = PollingRateIndex(code);
    if (index < 0) {
        return code;
    }
    const size_t reported =
        std::min(static_cast<size_t>(index), MaxRateIndex(link, state_.rateClass));
    return kPollingRates[reported].code;
}

// Byte 1 is the online flag, then level, polling code, battery, charge, lighting mode, launch,
// rate class, sensor code and profile; any further bytes stay 0.
std::array<uint8_t, kStatusReportSize> MouseFirmware::StatusReport(MouseLink link) const {
    std::array<uint8_t, kStatusReportSize> report{};
    report[0] = kStatusReportId;
    if (link == MouseLink::Receiver && !Linked()) {
        return report; // the receiver alone: byte 1 = 0, nothing else known
    }
    const ProfileState& p = state_.Active();
    report[1] = 1;
    report[2] = p.dpiLevel;
    report[3] = ReportedPollingCode(link);
    report[4] = state_.battery;
    report[5] = static_cast<uint8_t>(state_.charge);
    report[6] = p.LightingMode();
    report[7] = launch_;
    report[8] = state_.rateClass;
    report[9] = state_.sensorCode;
    report[10] = state_.activeProfile;
    return report;
}

// Queues unconditionally; callers decide whether the link should get a report.
void MouseFirmware::Queue(MouseLink link) {
    const auto report = StatusReport(link);
    outbox_.push_back({link, std::vector<uint8_t>(report.begin(), report.end())});
}

// Sends to every served link, except a receiver that is not linked, which gets nothing instead of
// its bare report.
void MouseFirmware::Broadcast() {
    for (const MouseLink link : kMouseLinks) {
        if (Served(link) && (link != MouseLink::Receiver || Linked())) {
            Queue(link);
        }
    }
}

// Numbers keep rising after old entries are dropped past kMaxLogEntries, so a number names the
// same entry for as long as it is shown.
void MouseFirmware::Record(LogEntry entry) {
    entry.number = ++logCount_;
    log_.push_back(std::move(entry));
    if (log_.size() > kMaxLogEntries) {
        log_.pop_front();
    }
}

// Hands over the queued reports and leaves the outbox empty; the two flag readers below likewise
// read and clear their flag.
std::vector<MouseFirmware::Outgoing> MouseFirmware::TakeOutbox() {
    return std::exchange(outbox_, {});
}

bool MouseFirmware::TakeLinksChanged() {
    return std::exchange(linksChanged_, false);
}

bool MouseFirmware::TakePairingStarted() {
    return std::exchange(pairingStarted_, false);
}

// Summarises the power, battery, sensor and receiver state, each link, the pending faults, every
// profile and the log. A link that is attached but not served shows as plugged with the mouse off,
// which only happens for bluetooth.
std::string MouseFirmware::Describe() const {
    const auto model = SensorModelOf(state_.sensorCode);
    std::string out =
        "mouse: " + std::string(state_.on ? "on" : "off") + (Powered() ? "" : " (not powered)") +
        ", active profile " + std::to_string(state_.activeProfile) + ", battery " +
        std::to_string(state_.battery) + "% " + std::string(ChargeName(state_.charge)) +
        ", sensor " + (model ? "0x" + Hex4(*model) : std::string("unknown")) + " (code 0x" +
        Hex2(state_.sensorCode) + "), rate class " + std::to_string(state_.rateClass) + "\n";
    out += "receiver state: " +
           std::string(state_.pairing   ? "pairing"
                       : !state_.paired ? "not paired"
                       : Linked()       ? "linked"
                                        : "paired, mouse off") +
           "\nlinks:";
    for (const MouseLink link : kMouseLinks) {
        out += std::string(link == MouseLink::Cable ? " " : ", ") + std::string(LinkName(link)) +
               (Served(link)                       ? " plugged"
                : state_.attached[LinkIndex(link)] ? " plugged (mouse off)"
                                                   : " unplugged");
    }
    out += "\nfaults: " + std::to_string(dropAcks_) + " acknowledgements to drop" +
           (vanishNext_ ? ", vanishing after the next SET_FEATURE" : "") + "\n";
    for (size_t i = 0; i < state_.profiles.size(); ++i) {
        out +=
            "profile " + std::to_string(i) + (i == state_.activeProfile ? " (active)" : "") + ":\n";
        DescribeProfile(out, state_.profiles[i]);
    }
    out += "log: " + std::to_string(log_.size()) + " entries\n";
    for (const LogEntry& entry : log_) {
        out += FormatLogEntry(entry) + "\n";
    }
    return out;
}

} // namespace zelkor9::vmouse
