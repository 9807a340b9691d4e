#pragma once

// The mouse's side of its reports: how the firmware reads a command report, the codes it
// knows, and the small decoders its log and its console share. No state, no I/O.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelkor9::vmouse {

inline constexpr uint8_t kStatusReportId = 0x04;
inline constexpr uint8_t kIdentityReportId = 0x05;
inline constexpr uint8_t kCommandReportId = 0x06;
inline constexpr uint8_t kPairingReportId = 0xBC;

inline constexpr size_t kStatusReportSize = 32; // report id included
inline constexpr size_t kIdentityReportSize = 32;
inline constexpr size_t kCommandReportSize = 32;
inline constexpr size_t kPairingReportSize = 8;
inline constexpr size_t kCommandPayloadSize = 27; // bytes 5..31

inline constexpr std::array<uint8_t, 4> kIdentityCode{'2', '8', '4', '9'};
inline constexpr uint8_t kPairingRequest = 0x03;

inline constexpr int kButtonCount = 16;
inline constexpr int kDpiLevelCount = 8;
inline constexpr int kProfileCount = 5;
inline constexpr int kMacroSlotCount = 16;
// A macro is at most 15 chunks (the chunk count is a nibble) of 25 bytes.
inline constexpr int kMaxMacroChunks = 15;
inline constexpr size_t kMacroChunkBytes = 25;
inline constexpr size_t kMaxMacroBytes = kMaxMacroChunks * kMacroChunkBytes;

enum class CommandCode : uint8_t {
    Buttons = 0x01,
    Dpi = 0x02,
    DpiColours = 0x03,
    PollingRate = 0x04,
    LiftOff = 0x05,
    Lighting = 0x06,
    Power = 0x07,
    Motion = 0x08,
    Debounce = 0x09,
    ProfileSelect = 0x0A,
    FactoryReset = 0x0F,
    MacroData = 0x10,
    MacroErase = 0x11,
};

// Why the firmware refuses a command report; only None is carried out and acknowledged.
enum class CommandFault : uint8_t {
    None,
    Length,      // not the 32 bytes of report 6
    Checksum,    // byte 4 is not the sum of the other bytes
    UnknownCode, // byte 1 names no command
    Chunk,       // byte 3 does not fit the command
    Payload,     // a value the command cannot take
};

// One command report as the firmware reads it.
struct CommandFrame {
    uint8_t code = 0;
    uint8_t sequence = 0;
    uint8_t chunk = 0; // high nibble: index of this chunk, low nibble: number of chunks
    uint8_t checksum = 0;
    std::array<uint8_t, kCommandPayloadSize> payload{};

    uint8_t ChunkIndex() const { return static_cast<uint8_t>(chunk >> 4); }
    uint8_t ChunkCount() const { return static_cast<uint8_t>(chunk & 0x0F); }
};

struct DecodedCommand {
    CommandFault fault = CommandFault::None;
    CommandFrame frame; // filled as far as the report goes, whatever the fault
};

// The sum modulo 256 of all bytes of `report` except byte 4, the checksum's own place.
uint8_t CommandChecksum(std::span<const uint8_t> report);
// Reads report 6 (byte 0 the report id) and checks it as the firmware does before acting:
// length, checksum, command code, chunk byte, then the values of the payload.
DecodedCommand DecodeCommand(std::span<const uint8_t> report);

std::string_view CommandName(uint8_t code);
std::string_view FaultName(CommandFault fault);
// One line saying what the command asks for, e.g. "polling rate 0x02 (500 Hz)".
std::string DescribeCommand(const CommandFrame& frame);

// Polling rates by index 0..6 (125 Hz .. 8000 Hz) and the code of each.
struct PollingRate {
    uint8_t code;
    uint16_t hertz;
};
inline constexpr std::array<PollingRate, 7> kPollingRates{{
    {0x08, 125},
    {0x04, 250},
    {0x02, 500},
    {0x01, 1000},
    {0x11, 2000},
    {0x12, 4000},
    {0x14, 8000},
}};
// Index of a polling rate code, or -1 for a code outside the table.
int PollingRateIndex(uint8_t code);

// Sensor codes of the status report and the models they stand for.
struct SensorEntry {
    uint8_t code;
    uint16_t model;
};
inline constexpr std::array<SensorEntry, 12> kSensors{{
    {0x04, 0x3104},
    {0x11, 0x3311},
    {0x12, 0x3212},
    {0x25, 0x3325},
    {0x27, 0x3327},
    {0x35, 0x3335},
    {0x50, 0x3950},
    {0x60, 0x3360},
    {0x70, 0x3370},
    {0x89, 0x3389},
    {0x95, 0x3395},
    {0x99, 0x3399},
}};
std::optional<uint8_t> SensorCodeOf(uint16_t model);
std::optional<uint16_t> SensorModelOf(uint8_t code);

// One 3-byte action record of an uploaded macro.
struct MacroRecord {
    bool release = false;
    uint8_t type = 0;   // 1 mouse button, 2 modifier, 3 key, 4/5 move x/y, 6 wheel, else 0
    uint16_t delay = 0; // milliseconds after the action, 0..4095
    uint8_t value = 0;
    bool operator==(const MacroRecord&) const = default;
};
MacroRecord DecodeMacroRecord(std::span<const uint8_t, 3> bytes);
std::string DescribeMacroRecord(const MacroRecord& record);

// What a button's 3-byte function code means to the firmware, e.g. "DPI up".
std::string DescribeKeyCode(std::span<const uint8_t, 3> code);

// "06 04 01": bytes as upper-case hex pairs separated by spaces.
std::string HexBytes(std::span<const uint8_t> bytes);
// One byte as two, and a 16-bit value as four, upper-case hexadecimal digits.
std::string Hex2(unsigned value);
std::string Hex4(unsigned value);
// A decimal or 0x-prefixed hexadecimal number filling all of `text`.
std::optional<uint32_t> ParseNumber(std::string_view text);

} // namespace zelkor9::vmouse
