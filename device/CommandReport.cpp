/*
 * Builds the 32-byte command reports and reads the replies to the acknowledgement and identity
 * queries. BuildCommandReport fills the header and payload first and computes the checksum last,
 * over the finished report. An identity reply is judged by the byte count the read returned and by
 * the fixed code after the report id.
 */
#include "device/CommandReport.h"

#include <algorithm>

namespace zelkor9 {

uint8_t ReportChecksum(std::span<const uint8_t, kCommandReportLength> report) {
    unsigned sum = 0;
    for (size_t i = 0; i < report.size(); ++i) {
        // Skipping the checksum byte means a report already holding its checksum sums the same as
        // one with 0 there.
        if (i != kChecksumByte) {
            sum += report[i];
        }
    }
    // The sum is kept modulo 256: bytes summing to 0x1F3 give 0xF3.
    return static_cast<uint8_t>(sum);
}

CommandReport BuildCommandReport(uint8_t code, uint8_t sequence, uint8_t chunk,
                                 std::span<const uint8_t> payload) {
    CommandReport report{};
    report[0] = kCommandReportId;
    report[kCommandCodeByte] = code;
    report[kSequenceByte] = sequence;
    report[kChunkByte] = chunk;
    // A payload over 27 bytes is cut; a shorter one leaves the remaining bytes 0 from the
    // value-initialised report.
    const size_t count = std::min(payload.size(), kPayloadLength);
    std::copy_n(payload.begin(), count, report.begin() + kPayloadOffset);
    report[kChecksumByte] = ReportChecksum(report);
    return report;
}

bool IsAcknowledged(std::span<const uint8_t> reply) {
    // A reply of one byte or none counts as not acknowledged.
    return reply.size() > 1 && reply[1] != 0;
}

IdentityReport IdentityRequest() {
    IdentityReport request;
    request.fill(0xFF);
    request[0] = kIdentityReportId;
    return request;
}

std::optional<bool> ParseIdentityReply(std::span<const uint8_t> reply, int received) {
    // Bytes the mouse did not send are the request's fill, never part of an answer.
    constexpr int kFlagByte = 5;
    // Byte 5 must have arrived. A read of 5 bytes covers only bytes 0 to 4, and a negative result
    // fails here too.
    if (received <= kFlagByte || reply.size() <= static_cast<size_t>(kFlagByte)) {
        return std::nullopt;
    }
    // The code sits in bytes 1 to 4, right after the report id; the size check above guarantees
    // those bytes exist.
    if (!std::equal(kIdentityCode.begin(), kIdentityCode.end(), reply.begin() + 1)) {
        return std::nullopt;
    }
    return reply[kFlagByte] != 0;
}

} // namespace zelkor9
