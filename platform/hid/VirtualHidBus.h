#pragma once

// The virtual HID bus as both ends see it: where devices live, how their sockets are named,
// and the frames they exchange. Shared by the host backend and the device library.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9::vhid {

// Frame types.
inline constexpr uint8_t kGetInfo = 0x01;
inline constexpr uint8_t kSetFeature = 0x02;
inline constexpr uint8_t kGetFeature = 0x03;
inline constexpr uint8_t kSubscribeInput = 0x04;
inline constexpr uint8_t kReplyFlag = 0x80; // a reply's type is its request's type | 0x80
inline constexpr uint8_t kInput = 0x90;
inline constexpr uint8_t kUnknownReply = 0xFF;

inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kMaxPayload = 0xFFFF;
// The longest feature report a GET_FEATURE reply can carry behind its result.
inline constexpr size_t kMaxFeatureReply = kMaxPayload - 4;
// The longest descriptor a GET_INFO reply can carry behind bus, vendor and product.
inline constexpr size_t kMaxDescriptor = kMaxPayload - 6;

inline constexpr uint16_t kBusUsb = 3;
inline constexpr uint16_t kBusBluetooth = 5;

struct Frame {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// Appends one frame to `out`. Returns false, appending nothing, when the payload is longer
// than a frame can carry.
bool AppendFrame(std::vector<uint8_t>& out, uint8_t type, std::span<const uint8_t> payload);

// Cuts a byte stream into frames. It keeps only the bytes of frames not yet taken, so it
// holds at most one frame plus what was appended since the last Next.
class FrameDecoder {
public:
    enum class Result {
        Frame,     // `frame` holds the next frame
        NeedMore,  // no complete frame yet
        Malformed, // the header is not a frame header; the stream cannot be trusted
    };

    void Append(std::span<const uint8_t> bytes);
    Result Next(Frame& frame);
    // Bytes of a frame begun but not complete.
    bool HasPartial() const { return buffer_.size() > start_; }

private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool malformed_ = false;
};

// What GET_INFO answers.
struct DeviceInfo {
    uint16_t bus = kBusUsb;
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::vector<uint8_t> descriptor;
};

void PutU16(std::vector<uint8_t>& out, uint16_t value);
void PutI32(std::vector<uint8_t>& out, int32_t value);
uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset);
int32_t GetI32(std::span<const uint8_t> bytes, size_t offset);

// Payload of a GET_INFO reply; empty when the descriptor is too long for a frame.
std::optional<std::vector<uint8_t>> EncodeInfo(const DeviceInfo& info);
// Empty when the payload is too short to be one.
std::optional<DeviceInfo> DecodeInfo(std::span<const uint8_t> payload);
// The i32 of a reply that holds nothing else (SET_FEATURE, SUBSCRIBE_INPUT, unknown type).
std::optional<int32_t> DecodeResult(std::span<const uint8_t> payload);
// A GET_FEATURE reply to a request for `requested` bytes: the result, and the report when
// it is positive. Empty when the payload disagrees with its own result or the request.
struct FeatureReply {
    int32_t result = 0;
    std::span<const uint8_t> report;
};
std::optional<FeatureReply> DecodeFeatureReply(std::span<const uint8_t> payload, size_t requested);

// Where devices live: $ZELKOR9_HID_DIR, else $XDG_RUNTIME_DIR/zelkor9-hid, else
// /tmp/zelkor9-hid-<uid>.
std::filesystem::path DefaultBusDir();
// Creates the bus folder (mode 0700, parent folders must exist) when missing and checks it
// is usable: a folder, not a link. The shared /tmp fallback must also belong to the user and
// be closed to others, or another user could pose as a device. Returns false if not.
bool EnsureBusDir(const std::filesystem::path& dir);

// Socket file names: "vhid-VVVV-PPPP-N", lower-case hex, N decimal.
struct SocketName {
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint32_t number = 0;
};
std::string FormatSocketName(const SocketName& name);
// Empty unless `name` is exactly of that form (N one to nine digits).
std::optional<SocketName> ParseSocketName(std::string_view name);

} // namespace zelkor9::vhid
