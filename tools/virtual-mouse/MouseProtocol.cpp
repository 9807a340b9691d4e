/*
 * Checks and describes the host's command reports and the mouse's byte encodings. DecodeCommand
 * fills a frame from a report of any length, then tests length and report id, checksum, command
 * code, chunk byte and payload in that order, so the fault it reports is the first one that fails.
 * The command table gives each code its log name and how many chunks it must arrive in. The
 * Describe functions turn frames, macro records and button key codes into log text, and all hex
 * output goes through Hex2, Hex4 and HexBytes.
 */
#include "tools/virtual-mouse/MouseProtocol.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace zelkor9::vmouse {

namespace {

// One row of the command table, looked up by code.
struct CommandInfo {
    uint8_t code;
    std::string_view name;
    uint8_t chunks; // reports per command: 1, 2, or 0 for the macro data's own count
};

// Searched linearly by FindCommand, so order does not matter. A code missing here decodes as
// UnknownCode and is described as "unknown command".
constexpr std::array<CommandInfo, 13> kCommands{{
    {0x01, "buttons", 2},
    {0x02, "DPI levels", 2},
    {0x03, "DPI colours", 1},
    {0x04, "polling rate", 1},
    {0x05, "lift-off", 1},
    {0x06, "lighting", 1},
    {0x07, "power options", 1},
    {0x08, "motion options", 1},
    {0x09, "debounce", 1},
    {0x0A, "profile select", 1},
    {0x0F, "factory reset", 1},
    {0x10, "macro data", 0},
    {0x11, "macro erase", 1},
}};

const CommandInfo* FindCommand(uint8_t code) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [code](const CommandInfo& info) { return info.code == code; });
    return it == kCommands.end() ? nullptr : &*it;
}

// Commands that destroy stored data carry 0xFF as their only payload byte, so that a stray
// report cannot wipe the mouse.
constexpr uint8_t kDestructiveGuard = 0xFF;

// A fixed-size command must state exactly the table's chunk count. Macro data accepts any count of
// at least one. In both cases the index must be below the count: buttons with count 2 accept
// indexes 0 and 1, and a buttons report claiming count 1 is refused.
bool ChunkFits(const CommandInfo& info, const CommandFrame& frame) {
    const uint8_t count = frame.ChunkCount();
    const uint8_t index = frame.ChunkIndex();
    if (info.chunks == 0) {
        return count >= 1 && index < count;
    }
    return count == info.chunks && index < count;
}

// Only commands whose values have fixed ranges are checked here. Every other command passes on any
// payload.
bool PayloadFits(const CommandFrame& frame) {
    const auto& p = frame.payload;
    switch (static_cast<CommandCode>(frame.code)) {
    case CommandCode::PollingRate:
        return PollingRateIndex(p[0]) >= 0;
    case CommandCode::LiftOff:
        return p[0] == 1 || p[0] == 2;
    case CommandCode::ProfileSelect:
        return p[0] < kProfileCount;
    case CommandCode::FactoryReset:
    case CommandCode::MacroErase:
        return p[0] == kDestructiveGuard;
    case CommandCode::MacroData: {
        // Byte 5 counts the chunk's macro bytes plus one; every chunk but the last is full.
        const bool last = frame.ChunkIndex() + 1 == frame.ChunkCount();
        // With N macro bytes per chunk, every chunk but the last must carry exactly N+1 in byte 5.
        // The last may carry 1..N+1, where 1 means it holds no macro bytes.
        const bool lengthFits =
            p[0] >= 1 && p[0] <= kMacroChunkBytes + 1 && (last || p[0] == kMacroChunkBytes + 1);
        // Slot byte 0 is accepted and stands for the last slot, as DescribeCommand shows.
        return lengthFits && p[1] < kMacroSlotCount;
    }
    default:
        return true;
    }
}

// Reads `count` three-byte key codes and numbers them from `first`. For example, first 10 and
// count 7 reads payload bytes 0..20 as buttons 10..16.
std::string KeyCodeList(std::span<const uint8_t> bytes, int first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "" : ", ";
        const auto at = static_cast<size_t>(3 * i);
        text += std::to_string(first + i) + "=" + HexBytes(bytes.subspan(at, 3));
    }
    return text;
}

// Chunk 0 carries the X codes and chunk 1 the Y codes. Each level's code is little-endian from
// payload byte 2 onward, so bytes 20 03 print as 0320.
std::string DescribeDpi(const CommandFrame& frame) {
    const auto& p = frame.payload;
    std::string text = std::string(frame.ChunkIndex() == 0 ? "DPI X" : "DPI Y") + ": level " +
                       std::to_string(p[0]) + ", enabled 0x" + Hex2(p[1]) + ", codes";
    for (size_t level = 0; level < kDpiLevelCount; ++level) {
        text += " " + Hex4(static_cast<unsigned>(p[2 + 2 * level] | (p[3 + 2 * level] << 8)));
    }
    return text;
}

} // namespace

std::string Hex2(unsigned value) {
    char text[8];
    // The mask keeps the output to two digits, so 0x1AB prints "AB" and the 8-byte buffer always
    // suffices.
    std::snprintf(text, sizeof(text), "%02X", value & 0xFFu);
    return text;
}

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", value & 0xFFFFu);
    return text;
}

// Sums every byte mod 256, including the report id, and skips byte 4, which holds the checksum
// itself. Report id 6, code 1 and all other bytes 0 give 0x07.
uint8_t CommandChecksum(std::span<const uint8_t> report) {
    unsigned sum = 0;
    for (size_t i = 0; i < report.size(); ++i) {
        sum += i == 4 ? 0u : report[i];
    }
    return static_cast<uint8_t>(sum & 0xFFu);
}

DecodedCommand DecodeCommand(std::span<const uint8_t> report) {
    DecodedCommand decoded;
    CommandFrame& frame = decoded.frame;
    // Bytes past the end read as 0, so even a short report yields a full frame for the log while
    // being marked as a Length fault.
    const auto at = [&](size_t i) -> uint8_t { return i < report.size() ? report[i] : 0; };
    frame.code = at(1);
    frame.sequence = at(2);
    frame.chunk = at(3);
    frame.checksum = at(4);
    for (size_t i = 0; i < kCommandPayloadSize; ++i) {
        frame.payload[i] = at(5 + i);
    }
    // The order of these tests decides which single fault is reported: a report with a wrong
    // checksum and an unknown code reports only Checksum.
    if (report.size() != kCommandReportSize || report[0] != kCommandReportId) {
        decoded.fault = CommandFault::Length;
    } else if (CommandChecksum(report) != frame.checksum) {
        decoded.fault = CommandFault::Checksum;
    } else if (const CommandInfo* info = FindCommand(frame.code); info == nullptr) {
        decoded.fault = CommandFault::UnknownCode;
    } else if (!ChunkFits(*info, frame)) {
        decoded.fault = CommandFault::Chunk;
    } else if (!PayloadFits(frame)) {
        decoded.fault = CommandFault::Payload;
    }
    return decoded;
}

std::string_view CommandName(uint8_t code) {
    const CommandInfo* info = FindCommand(code);
    return info == nullptr ? "unknown command" : info->name;
}

std::string_view FaultName(CommandFault fault) {
    switch (fault) {
    case CommandFault::None:
        return "valid";
    case CommandFault::Length:
        return "not a 32-byte report 6";
    case CommandFault::Checksum:
        return "wrong checksum";
    case CommandFault::UnknownCode:
        return "unknown command code";
    case CommandFault::Chunk:
        return "chunk byte does not fit the command";
    case CommandFault::Payload:
        return "value out of range";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

std::string DescribeCommand(const CommandFrame& frame) {
    const auto& p = frame.payload;
    const std::span<const uint8_t> payload(p);
    switch (static_cast<CommandCode>(frame.code)) {
    case CommandCode::Buttons:
        // Chunk 0 holds the key codes of buttons 1..9, and chunk 1 those of buttons 10..16.
        return frame.ChunkIndex() == 0 ? "buttons " + KeyCodeList(payload, 1, 9)
                                       : "buttons " + KeyCodeList(payload, 10, 7);
    case CommandCode::Dpi:
        return DescribeDpi(frame);
    case CommandCode::DpiColours: {
        std::string text = "DPI colours";
        for (size_t level = 0; level < kDpiLevelCount; ++level) {
            text += " " + Hex2(p[3 * level]) + Hex2(p[3 * level + 1]) + Hex2(p[3 * level + 2]);
        }
        return text;
    }
    case CommandCode::PollingRate: {
        // An unlisted code prints "(unknown)" instead of indexing the rate table with -1.
        const int index = PollingRateIndex(p[0]);
        return "polling rate 0x" + Hex2(p[0]) +
               (index < 0 ? std::string(" (unknown)")
                          : " (" + std::to_string(kPollingRates[static_cast<size_t>(index)].hertz) +
                                " Hz)");
    }
    case CommandCode::LiftOff:
        return "lift-off " + std::to_string(p[0]) +
               (p[0] == 1   ? " (low)"
                : p[0] == 2 ? " (high)"
                            : "");
    case CommandCode::Lighting:
        // Byte 2 packs brightness+1 in its high nibble and speed+1 in its low nibble, so 0x34
        // prints brightness 2, speed 3. A zero nibble prints -1.
        return "lighting mode " + std::to_string(p[1]) + ", brightness " +
               std::to_string((p[2] >> 4) - 1) + ", speed " + std::to_string((p[2] & 0x0F) - 1) +
               ", direction " + std::to_string(p[3]) + " (byte 0: " + std::to_string(p[0]) + ")";
    case CommandCode::Power:
        return "power options: power-down time " + std::to_string(p[0]) + ", motion wake-up " +
               std::to_string(p[1]) + ", lighting on movement " + std::to_string(p[2]);
    case CommandCode::Motion:
        return "motion options: angle snap " + std::to_string(p[0]) + ", motion sync " +
               std::to_string(p[1]) + ", ripple control " + std::to_string(p[2]);
    case CommandCode::Debounce:
        return "debounce " + std::to_string(p[0]) + " ms";
    case CommandCode::ProfileSelect:
        return "select profile " + std::to_string(p[0]);
    case CommandCode::FactoryReset:
        return "factory reset (0x" + Hex2(p[0]) + ")";
    case CommandCode::MacroData: {
        // Slot byte 0 is shown as the last slot. Byte 5 counts bytes plus one, so a 0 there prints
        // 0 bytes rather than -1.
        const int slot = p[1] == 0 ? kMacroSlotCount : p[1];
        const int bytes = p[0] == 0 ? 0 : p[0] - 1;
        return "macro slot " + std::to_string(slot) + " chunk " +
               std::to_string(frame.ChunkIndex() + 1) + "/" + std::to_string(frame.ChunkCount()) +
               ": " + std::to_string(bytes) + " bytes";
    }
    case CommandCode::MacroErase:
        return "erase macros (0x" + Hex2(p[0]) + ")";
    }
    // Reached for codes with no case above, which DecodeCommand would have refused as UnknownCode.
    return std::string(CommandName(frame.code)) + " 0x" + Hex2(frame.code);
}

// Returns the table position of the first matching code, or -1, which PayloadFits treats as out of
// range.
int PollingRateIndex(uint8_t code) {
    for (size_t i = 0; i < kPollingRates.size(); ++i) {
        if (kPollingRates[i].code == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the first table entry with this model, or nothing, which SetSensorModel-style callers
// can refuse.
std::optional<uint8_t> SensorCodeOf(uint16_t model) {
    for (const auto& sensor : kSensors) {
        if (sensor.model == model) {
            return sensor.code;
        }
    }
    return std::nullopt;
}

std::optional<uint16_t> SensorModelOf(uint8_t code) {
    for (const auto& sensor : kSensors) {
        if (sensor.code == code) {
            return sensor.model;
        }
    }
    return std::nullopt;
}

// Bit 7 of byte 0 is release, bits 6..4 are the type, and its low nibble with byte 1 forms a
// 12-bit delay. Bytes B1 2C 04 decode as a release of type 3 (key), delay 300 ms, value 0x04.
MacroRecord DecodeMacroRecord(std::span<const uint8_t, 3> bytes) {
    MacroRecord record;
    record.release = (bytes[0] & 0x80) != 0;
    record.type = static_cast<uint8_t>((bytes[0] >> 4) & 0x07);
    record.delay = static_cast<uint16_t>(((bytes[0] & 0x0F) << 8) | bytes[1]);
    record.value = bytes[2];
    return record;
}

std::string DescribeMacroRecord(const MacroRecord& record) {
    // Eight names, since the type has three bits.
    static constexpr std::array<std::string_view, 8> kTypes{
        "other", "mouse button", "modifier", "key", "move x", "move y", "wheel", "type 7"};
    // Movement and wheel records (types 4..6) get no press/release word.
    const bool move = record.type >= 4 && record.type <= 6;
    std::string text = move ? "" : record.release ? "release " : "press ";
    text += std::string(kTypes[record.type]) + " 0x" + Hex2(record.value);
    if (record.delay != 0) {
        text += " +" + std::to_string(record.delay) + " ms";
    }
    return text;
}

std::string DescribeKeyCode(std::span<const uint8_t, 3> code) {
    const uint8_t b1 = code[1];
    const uint8_t b2 = code[2];
    // Byte 0 selects the function class, and bytes 1 and 2 are read according to it.
    switch (code[0]) {
    case 0x00:
        return "none";
    case 0x10: {
        static constexpr std::array<std::pair<uint8_t, std::string_view>, 5> kButtons{{
            {0x01, "left"},
            {0x02, "right"},
            {0x04, "middle"},
            {0x08, "back"},
            {0x10, "forward"},
        }};
        // Only a single-button mask gets a name. A combination such as 0x03 prints as hex.
        for (const auto& [mask, name] : kButtons) {
            if (b1 == mask) {
                return "mouse button " + std::string(name);
            }
        }
        return "mouse buttons 0x" + Hex2(b1);
    }
    case 0x30:
        return "fire key: interval " + std::to_string(b1) + ", count " + std::to_string(b2);
    case 0x40:
        return b1 == 1   ? "DPI cycle"
               : b1 == 2 ? "DPI up"
               : b1 == 3 ? "DPI down"
                         : "DPI 0x" + Hex2(b1);
    case 0x50:
        return "DPI lock step " + std::to_string(b1);
    case 0x60:
        return b1 == 5 ? "launch (the host opens the target)" : "launch 0x" + Hex2(b1);
    case 0x70:
        return "key 0x" + Hex2(b2) + " modifiers 0x" + Hex2(b1);
    case 0x80:
        // Little-endian: byte 1 is the low half of the usage.
        return "consumer usage 0x" + Hex4(static_cast<unsigned>(b1 | (b2 << 8)));
    case 0x90: {
        // The low nibble is the slot, with 0 meaning the last slot. The high nibble is the loop
        // type.
        const int slot = (b1 & 0x0F) == 0 ? kMacroSlotCount : (b1 & 0x0F);
        return "macro slot " + std::to_string(slot) + " loop type " + std::to_string(b1 >> 4) +
               " count " + std::to_string(b2);
    }
    default:
        return "code " + HexBytes(code);
    }
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += Hex2(bytes[i]);
    }
    return text;
}

std::optional<uint32_t> ParseNumber(std::string_view text) {
    int base = 10;
    // The prefix is stripped only when digits can follow, so "0x" alone is parsed as decimal and
    // fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
    // Fails on an empty string, a sign or stray characters, trailing text, or a value above the
    // uint32 range. For example, "0x1F" gives 31 and "12a" gives nothing.
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace zelkor9::vmouse
