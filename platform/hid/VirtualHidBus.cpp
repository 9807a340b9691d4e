/*
 * Implements the virtual bus wire format and naming. A frame is a four-byte header, made of the
 * type, a zero byte and a little-endian u16 payload length, followed by the payload. AppendFrame
 * writes one frame. FrameDecoder cuts a byte stream back into frames and latches Malformed at the
 * first bad header. The Put and Get helpers encode little-endian integers, on which the GET_INFO,
 * result and GET_FEATURE payloads are laid out. The rest picks and checks the bus folder and
 * formats or parses socket names.
 */
#include "platform/hid/VirtualHidBus.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zelkor9::vhid {

// Type 0x02 with a 3-byte payload appends 02 00 03 00 followed by the three bytes.
bool AppendFrame(std::vector<uint8_t>& out, uint8_t type, std::span<const uint8_t> payload) {
    if (payload.size() > kMaxPayload) {
        return false;
    }
    out.push_back(type);
    out.push_back(0);
    PutU16(out, static_cast<uint16_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

// Once malformed, appended bytes are ignored, since the stream can no longer be framed.
void FrameDecoder::Append(std::span<const uint8_t> bytes) {
    if (malformed_) {
        return;
    }
    // Drop what earlier frames used before growing, so the buffer never holds more than the
    // frame in progress and the bytes just appended.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// One frame per call; callers loop until NeedMore. A nonzero second header byte marks the stream
// malformed for good. A frame is taken only once all its payload is present: a header announcing
// 10 bytes with 6 available returns NeedMore and consumes nothing.
FrameDecoder::Result FrameDecoder::Next(Frame& frame) {
    if (malformed_) {
        return Result::Malformed;
    }
    const size_t available = buffer_.size() - start_;
    if (available < kHeaderSize) {
        return Result::NeedMore;
    }
    const std::span<const uint8_t> header(buffer_.data() + start_, kHeaderSize);
    if (header[1] != 0) {
        malformed_ = true;
        return Result::Malformed;
    }
    const size_t length = GetU16(header, 2);
    if (available - kHeaderSize < length) {
        return Result::NeedMore;
    }
    frame.type = header[0];
    const auto payload = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + kHeaderSize);
    frame.payload.assign(payload, payload + static_cast<std::ptrdiff_t>(length));
    start_ += kHeaderSize + length;
    // Clearing once everything is consumed keeps HasPartial false between frames and spares the
    // next Append an erase.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Result::Frame;
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutI32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
    }
}

uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset) {
    // Low byte first: bytes 34 12 read as 0x1234.
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Built from the highest byte down, so 01 00 00 00 gives 1 and FF FF FF FF gives -1 after the
// cast.
int32_t GetI32(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t bits = 0;
    for (size_t i = 4; i > 0; --i) {
        bits = (bits << 8) | bytes[offset + i - 1];
    }
    return static_cast<int32_t>(bits);
}

// Bus, vendor and product as u16 each, then the raw descriptor; the size check keeps the payload
// within kMaxPayload.
std::optional<std::vector<uint8_t>> EncodeInfo(const DeviceInfo& info) {
    if (info.descriptor.size() > kMaxDescriptor) {
        return std::nullopt;
    }
    std::vector<uint8_t> payload;
    payload.reserve(6 + info.descriptor.size());
    PutU16(payload, info.bus);
    PutU16(payload, info.vendor);
    PutU16(payload, info.product);
    payload.insert(payload.end(), info.descriptor.begin(), info.descriptor.end());
    return payload;
}

// Everything after the first six bytes is the descriptor, which may be empty.
std::optional<DeviceInfo> DecodeInfo(std::span<const uint8_t> payload) {
    if (payload.size() < 6) {
        return std::nullopt;
    }
    DeviceInfo info;
    info.bus = GetU16(payload, 0);
    info.vendor = GetU16(payload, 2);
    info.product = GetU16(payload, 4);
    info.descriptor.assign(payload.begin() + 6, payload.end());
    return info;
}

std::optional<int32_t> DecodeResult(std::span<const uint8_t> payload) {
    if (payload.size() != 4) {
        return std::nullopt;
    }
    return GetI32(payload, 0);
}

// A result of zero or less must stand alone. A positive result is the report length: it must equal
// the bytes that follow and not exceed requested. Result 3 with 3 following bytes and requested 8
// decodes, while result 3 with 4 following bytes does not. report points into payload and is valid
// only while payload is.
std::optional<FeatureReply> DecodeFeatureReply(std::span<const uint8_t> payload, size_t requested) {
    if (payload.size() < 4) {
        return std::nullopt;
    }
    FeatureReply reply;
    reply.result = GetI32(payload, 0);
    const size_t rest = payload.size() - 4;
    if (reply.result <= 0) {
        if (rest != 0) { // a failure carries nothing
            return std::nullopt;
        }
        return reply;
    }
    const auto count = static_cast<size_t>(reply.result);
    if (rest != count || count > requested) {
        return std::nullopt;
    }
    reply.report = payload.subspan(4);
    return reply;
}

// A variable that is set but empty counts as unset.
std::filesystem::path DefaultBusDir() {
    if (const char* dir = std::getenv("ZELKOR9_HID_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime != '\0') {
        return std::filesystem::path(runtime) / "zelkor9-hid";
    }
    return "/tmp/zelkor9-hid-" + std::to_string(::getuid());
}

// mkdir creates only the last level, and EEXIST is accepted because the checks below run on
// whatever is there. lstat does not follow links, so a symbolic link in place of the folder fails
// S_ISDIR.
bool EnsureBusDir(const std::filesystem::path& dir) {
    if (dir.empty()) {
        return false;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    // Only the shared fallback is checked for owner and mode; the 0077 mask is any group or other
    // permission.
    const std::string fallbackPrefix = "/tmp/zelkor9-hid-";
    if (dir.string().starts_with(fallbackPrefix) &&
        (info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)) {
        return false;
    }
    return true;
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex4(std::string& out, uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHex[static_cast<size_t>((value >> shift) & 0xF)]);
    }
}

// Only four lower-case hex digits parse, matching what AppendHex4 writes.
std::optional<uint16_t> ParseHex4LowerCase(std::string_view text) {
    if (text.size() != 4) {
        return std::nullopt;
    }
    uint16_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = static_cast<uint16_t>((value << 4) | digit);
    }
    return value;
}

} // namespace

std::string FormatSocketName(const SocketName& name) {
    std::string out = "vhid-";
    AppendHex4(out, name.vendor);
    out.push_back('-');
    AppendHex4(out, name.product);
    out.push_back('-');
    out += std::to_string(name.number);
    return out;
}

// After the "vhid-" prefix come four hex digits, a dash, four hex digits, a dash and 1 to 9
// decimal digits. Nine digits are at most 999999999, so value cannot overflow, and leading zeros
// are accepted: a trailing "007" parses as 7.
std::optional<SocketName> ParseSocketName(std::string_view name) {
    constexpr std::string_view prefix = "vhid-";
    if (!name.starts_with(prefix) || name.size() < prefix.size() + 11 ||
        name[prefix.size() + 4] != '-' || name[prefix.size() + 9] != '-') {
        return std::nullopt;
    }
    const auto vendor = ParseHex4LowerCase(name.substr(prefix.size(), 4));
    const auto product = ParseHex4LowerCase(name.substr(prefix.size() + 5, 4));
    const std::string_view number = name.substr(prefix.size() + 10);
    if (!vendor || !product || number.empty() || number.size() > 9) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return SocketName{*vendor, *product, value};
}

} // namespace zelkor9::vhid
