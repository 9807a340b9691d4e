// Any bytes as a stream of frames on the virtual HID bus, seen by both ends: the device
// answers each request with exactly one reply that the host's own checks accept, and every
// reply-shaped frame the host decodes stays within its frame.
#include "platform/hid/EmulatedMouse.h"
#include "platform/hid/ReportDescriptor.h"
#include "platform/hid/VirtualHidBus.h"
#include "platform/hid/VirtualHidDevice.h"

#include <cstdlib>

namespace {

using namespace zelkor9;

// Answers with whatever the request's first bytes ask for, lies about lengths included.
class WildFirmware : public VirtualHidHandler {
public:
    int SetFeature(std::span<const uint8_t> report) override {
        return report.size() > 1 ? static_cast<int8_t>(report[1]) : 0;
    }
    int GetFeature(uint8_t reportId, std::span<uint8_t> out) override {
        return static_cast<int>(out.size()) - static_cast<int>(reportId % 4);
    }
};

void CheckReply(const vhid::Frame& request, const std::vector<uint8_t>& bytes) {
    vhid::FrameDecoder decoder;
    decoder.Append(bytes);
    vhid::Frame reply;
    if (decoder.Next(reply) != vhid::FrameDecoder::Result::Frame || decoder.HasPartial()) {
        std::abort(); // exactly one whole frame
    }
    const bool known = request.type >= vhid::kGetInfo && request.type <= vhid::kSubscribeInput;
    if (!known) {
        if (reply.type != vhid::kUnknownReply || vhid::DecodeResult(reply.payload) != -22) {
            std::abort();
        }
        return;
    }
    switch (reply.type) {
    case vhid::kGetInfo | vhid::kReplyFlag:
        if (!vhid::DecodeInfo(reply.payload)) {
            std::abort();
        }
        break;
    case vhid::kSetFeature | vhid::kReplyFlag:
    case vhid::kSubscribeInput | vhid::kReplyFlag:
        if (!vhid::DecodeResult(reply.payload)) {
            std::abort();
        }
        break;
    case vhid::kGetFeature | vhid::kReplyFlag: {
        const size_t requested = request.payload.size() == 3 ? vhid::GetU16(request.payload, 1) : 0;
        if (!vhid::DecodeFeatureReply(reply.payload, requested)) {
            std::abort();
        }
        break;
    }
    default:
        std::abort();
    }
    if (reply.type != (request.type | vhid::kReplyFlag)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const vhid::DeviceInfo info = EmulatedMouseInfo(kEmulatedMouseWired);
    WildFirmware firmware;
    vhid::FrameDecoder decoder;
    // Fed in uneven pieces, as a socket hands them over.
    size_t pos = 0;
    size_t piece = 1;
    vhid::Frame frame;
    while (pos < size) {
        const size_t take = std::min(piece, size - pos);
        decoder.Append(std::span(data + pos, take));
        pos += take;
        piece = piece * 3 % 97 + 1;
        for (;;) {
            const auto result = decoder.Next(frame);
            if (result != vhid::FrameDecoder::Result::Frame) {
                break;
            }
            if (frame.payload.size() > vhid::kMaxPayload) {
                std::abort();
            }
            bool subscribe = false;
            CheckReply(frame, vhid::AnswerRequest(frame, info, firmware, subscribe));
            // The same bytes as a reply the host might get.
            if (const auto decoded = vhid::DecodeInfo(frame.payload)) {
                ParseReportDescriptor(decoded->descriptor);
            }
            if (const auto feature = vhid::DecodeFeatureReply(frame.payload, 64)) {
                if (feature->report.size() > 64 ||
                    feature->report.size() + 4 != frame.payload.size()) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
