#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zelkor9 {

// Report ids of the mouse's feature and input reports.
inline constexpr uint8_t kStatusReportId = 0x04;
inline constexpr uint8_t kIdentityReportId = 0x05;
inline constexpr uint8_t kCommandReportId = 0x06;
inline constexpr uint8_t kPairingReportId = 0xBC;

// Command codes (byte 1 of a CommandReport).
namespace CommandCode {
inline constexpr uint8_t kButtons = 0x01;
inline constexpr uint8_t kDpi = 0x02;
inline constexpr uint8_t kDpiColors = 0x03;
inline constexpr uint8_t kPollingRate = 0x04;
inline constexpr uint8_t kLiftOff = 0x05;
inline constexpr uint8_t kLighting = 0x06;
inline constexpr uint8_t kPowerOptions = 0x07;
inline constexpr uint8_t kMotionOptions = 0x08;
inline constexpr uint8_t kDebounce = 0x09;
inline constexpr uint8_t kProfileSelect = 0x0A;
inline constexpr uint8_t kFactoryReset = 0x0F;
inline constexpr uint8_t kMacroData = 0x10;
inline constexpr uint8_t kMacroErase = 0x11;
} // namespace CommandCode

// The one-byte argument of the factory reset and the macro erase.
inline constexpr uint8_t kCommandAll = 0xFF;

inline constexpr size_t kCommandReportLength = 32;
inline constexpr size_t kCommandCodeByte = 1;
inline constexpr size_t kSequenceByte = 2;
inline constexpr size_t kChunkByte = 3;
inline constexpr size_t kChecksumByte = 4;
inline constexpr size_t kPayloadOffset = 5;
inline constexpr size_t kPayloadLength = kCommandReportLength - kPayloadOffset; // 27

// A command as the mouse receives it: feature report 6 of 32 bytes, acknowledged through a
// get-feature request of the same id.
using CommandReport = std::array<uint8_t, kCommandReportLength>;

// The chunk byte: the chunk's index (from 0) in the high nibble, the number of chunks in the
// low nibble.
constexpr uint8_t ChunkByte(unsigned index, unsigned count) {
    return static_cast<uint8_t>(((index & 0x0Fu) << 4) | (count & 0x0Fu));
}
inline constexpr uint8_t kSingleChunk = ChunkByte(0, 1);

// The sum, modulo 256, of all 32 bytes with the checksum byte taken as 0.
uint8_t ReportChecksum(std::span<const uint8_t, kCommandReportLength> report);

// Builds a command: id, code, sequence number and chunk byte, the payload from byte 5 (cut to
// 27 bytes, the rest 0), then the checksum.
CommandReport BuildCommandReport(uint8_t code, uint8_t sequence, uint8_t chunk,
                                 std::span<const uint8_t> payload);

// The sequence numbers of the commands: every report built takes the next one. Starts at 1
// and wraps from 255 to 0.
class SequenceCounter {
public:
    uint8_t Next() { return next_++; }
    // The number the next report will take.
    uint8_t Peek() const { return next_; }

private:
    uint8_t next_ = 1;
};

// Whether a get-feature reply acknowledges the command before it: byte 1 is not 0.
bool IsAcknowledged(std::span<const uint8_t> reply);

// The identity query: feature report 5 of 32 bytes, read into a buffer filled with 0xFF.
inline constexpr size_t kIdentityReportLength = 32;
inline constexpr std::array<uint8_t, 4> kIdentityCode{'2', '8', '4', '9'};
using IdentityReport = std::array<uint8_t, kIdentityReportLength>;
// The buffer the query reads into.
IdentityReport IdentityRequest();
// The online flag of a reply of which `received` bytes arrived; empty when the reply does not
// carry the identity code, or is too short to hold the flag.
std::optional<bool> ParseIdentityReply(std::span<const uint8_t> reply, int received);

// Starts the receiver's pairing: feature report 0xBC of 8 bytes, not acknowledged.
inline constexpr size_t kPairingReportLength = 8;
using PairingReport = std::array<uint8_t, kPairingReportLength>;
inline constexpr PairingReport kPairingReport{kPairingReportId, 0x03, 0, 0, 0, 0, 0, 0};

} // namespace zelkor9
