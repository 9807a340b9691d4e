// The command frame, its checksum and sequence numbers, the identity reply and the status
// report's code tables: pure functions, byte by byte.
#include "device/CommandReport.h"

#include "device/StatusReport.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace zelkor9 {
namespace {

using Bytes = std::vector<uint8_t>;

// Recomputes the checksum without ReportChecksum: it adds every byte except the checksum byte in
// an unsigned and keeps the low eight bits. For example, 0x06 + 0xF0 + 0x09 + 0x01 = 256 gives
// 0x00.
uint8_t PlainSum(const CommandReport& report) {
    unsigned sum = 0;
    for (size_t i = 0; i < report.size(); ++i) {
        sum += i == kChecksumByte ? 0u : report[i];
    }
    return static_cast<uint8_t>(sum);
}

// The frame reads id 6, code, sequence, chunk, checksum, then the payload from byte 5. The
// payload's leading 0x00 leaves byte 5 zero. The checksum is 6+8+7+1+0+1+1 = 0x18, and every other
// byte stays zero.
TEST(CommandReportTest, FrameHoldsIdCodeSequenceChunkChecksumAndPayload) {
    const Bytes payload{0x00, 0x01, 0x01};
    const CommandReport report = BuildCommandReport(0x08, 0x07, 0x01, payload);
    CommandReport expected{};
    expected[0] = 0x06;
    expected[1] = 0x08;
    expected[2] = 0x07;
    expected[3] = 0x01;
    expected[4] = 0x06 + 0x08 + 0x07 + 0x01 + 0x01 + 0x01;
    expected[6] = 0x01;
    expected[7] = 0x01;
    EXPECT_EQ(report, expected);
}

TEST(CommandReportTest, ChecksumIsTheByteSumWithTheChecksumByteLeftOut) {
    struct Case {
        const char* name;
        uint8_t code;
        uint8_t sequence;
        uint8_t chunk;
        Bytes payload;
        uint8_t checksum;
    };
    // The expected sums, worked out. First, 6+0x0A+1+1+3 = 0x15. Second, 6+0x10+0xFF+0xF1 plus
    // 27×0xFF is 7403, which is 0xEB modulo 256. Third, of the 40-byte payload only 27 ones are
    // framed, so 6+1+2+2+27 = 0x26.
    const std::vector<Case> cases{
        {"sums to exactly 256", 0xF0, 0x09, 0x01, {}, 0x00},
        {"single byte payload", 0x0A, 0x01, 0x01, {0x03}, 0x15},
        {"full payload wraps", 0x10, 0xFF, 0xF1, Bytes(27, 0xFF), 0xEB},
        {"payload longer than 27 bytes is cut", 0x01, 0x02, 0x02, Bytes(40, 0x01), 0x26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandReport report = BuildCommandReport(c.code, c.sequence, c.chunk, c.payload);
        // The first check ties the builder to the plain sum. The second pins the actual value.
        EXPECT_EQ(report[kChecksumByte], PlainSum(report));
        EXPECT_EQ(report[kChecksumByte], c.checksum);
    }
    // Whatever byte 4 held before does not enter the sum.
    CommandReport report = BuildCommandReport(0x08, 0x01, 0x01, Bytes{1, 2, 3});
    const uint8_t checksum = report[kChecksumByte];
    // The checksum byte is overwritten with an arbitrary value, and recomputing must give the old
    // checksum.
    report[kChecksumByte] = 0xAA;
    EXPECT_EQ(ReportChecksum(report), checksum);
}

TEST(CommandReportTest, SequenceStartsAtOneAndWrapsFrom255ToZero) {
    SequenceCounter counter;
    std::vector<unsigned> numbers;
    // 257 calls cover a full cycle plus one. Entry 254 is 255, entry 255 wraps to 0 rather than 1,
    // and entry 256 is 1 again. Peek then shows 2 without advancing.
    for (int i = 0; i < 257; ++i) {
        numbers.push_back(counter.Next());
    }
    EXPECT_EQ(numbers.front(), 1u);
    EXPECT_EQ(numbers[254], 255u);
    EXPECT_EQ(numbers[255], 0u);
    EXPECT_EQ(numbers[256], 1u);
    EXPECT_EQ(counter.Peek(), 2u);
}

TEST(CommandReportTest, ChunkByteCarriesIndexAndCount) {
    EXPECT_EQ(kSingleChunk, 0x01);
    // The chunk index is the high nibble and the count the low one. Index 1 of 2 is 0x12, index 14
    // of 15 is 0xEF, and a single chunk is index 0 of 1.
    EXPECT_EQ(ChunkByte(0, 2), 0x02);
    EXPECT_EQ(ChunkByte(1, 2), 0x12);
    EXPECT_EQ(ChunkByte(14, 15), 0xEF);
}

TEST(CommandReportTest, IdentityReplyNeedsTheCodeAndTheFlagByte) {
    struct Case {
        const char* name;
        Bytes reply;
        int received;
        std::optional<bool> online;
    };
    // A reply is id 5, four code characters in bytes 1 to 4, then the online flag in byte 5.
    const Bytes online{5, '2', '8', '4', '9', 1};
    const Bytes offline{5, '2', '8', '4', '9', 0};
    const Bytes other{5, '2', '8', '4', '8', 1};
    // A received count of 5 covers bytes 0 to 4 only, so the flag is missing, and a negative count
    // is a failed request. Either gives nullopt even for a valid online reply.
    const std::vector<Case> cases{
        {"online", online, 32, true},
        {"offline", offline, 32, false},
        {"another code", other, 32, std::nullopt},
        {"flag byte not received", online, 5, std::nullopt},
        {"request failed", online, -5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseIdentityReply(c.reply, c.received), c.online);
    }
    // The request is all 0xFF behind the id, so a silent mouse never reads as the code.
    const IdentityReport request = IdentityRequest();
    EXPECT_EQ(request[0], 5);
    EXPECT_EQ(ParseIdentityReply(request, 32), std::nullopt);
}

TEST(CommandReportTest, PairingReportIsEightBytes) {
    EXPECT_EQ(Bytes(kPairingReport.begin(), kPairingReport.end()),
              (Bytes{0xBC, 0x03, 0, 0, 0, 0, 0, 0}));
}

TEST(StatusCodesTest, RateCodesReadByLinkAndRateClass) {
    struct Case {
        uint8_t code;
        LinkKind kind;
        uint8_t rateClass;
        unsigned index;
    };
    // The same code maps to different indices. 0x11 is 3 on the cable in class 4, 4 in class 8,
    // and 4 on the receiver in class 4. 0x33 gives 3, 6 and 6.
    const std::vector<Case> cases{
        {0x08, LinkKind::Wired, 1, 0},     {0x04, LinkKind::Wired, 4, 1},
        {0x02, LinkKind::Wired, 1, 2},     {0x01, LinkKind::Wired, 1, 3},
        {0x11, LinkKind::Wired, 4, 3},     {0x33, LinkKind::Wired, 1, 3},
        {0x11, LinkKind::Wired, 8, 4},     {0x12, LinkKind::Wired, 8, 5},
        {0x33, LinkKind::Wired, 8, 6},     {0x11, LinkKind::Receiver, 4, 4},
        {0x11, LinkKind::Bluetooth, 1, 4}, {0x14, LinkKind::Receiver, 1, 6},
        {0x33, LinkKind::Bluetooth, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int{c.code} << " on " << LinkKindName(c.kind)
                                        << " class " << int{c.rateClass});
        EXPECT_EQ(RateIndexOfCode(c.code, c.kind, c.rateClass), c.index);
    }
    // Written codes and names; an index beyond the table is the last rate.
    EXPECT_EQ(PollingRateCode(0), 0x08);
    // Indices past the last entry clamp. 6 and 200 both write 0x14, and name index 9 gives the
    // last rate's name.
    EXPECT_EQ(PollingRateCode(6), 0x14);
    EXPECT_EQ(PollingRateCode(200), 0x14);
    EXPECT_EQ(PollingRateName(3), u"1000Hz");
    EXPECT_EQ(PollingRateName(9), u"8000Hz");
}

TEST(StatusCodesTest, SensorCodesAndLightingNames) {
    // Known sensor codes expand to a model number. 0x00 and the unknown 0x77 give nullopt.
    EXPECT_EQ(SensorModelOfCode(0x11), 0x3311);
    EXPECT_EQ(SensorModelOfCode(0x50), 0x3950);
    EXPECT_EQ(SensorModelOfCode(0x12), 0x3212);
    EXPECT_EQ(SensorModelOfCode(0x00), std::nullopt);
    EXPECT_EQ(SensorModelOfCode(0x77), std::nullopt);
    // Modes 1 to 10 map to text ids 100 to 109. 0, and anything above 10, falls to 110.
    EXPECT_EQ(LightingModeText(1), 100);
    EXPECT_EQ(LightingModeText(10), 109);
    EXPECT_EQ(LightingModeText(0), 110);
    EXPECT_EQ(LightingModeText(11), 110);
}

TEST(StatusCodesTest, DecodeNeedsReportFourAndElevenBytes) {
    Bytes report(32, 0);
    report[0] = 4;
    // Bytes 1 to 10 get 0x11 to 0x1A, so each decoded field shows its source byte: linked is byte
    // 1, DPI level byte 2, sensor code byte 9 and profile byte 10.
    for (uint8_t i = 1; i <= 10; ++i) {
        report[i] = static_cast<uint8_t>(0x10 + i);
    }
    const auto status = DecodeStatusReport(report);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->linked, 0x11);
    EXPECT_EQ(status->dpiLevel, 0x12);
    EXPECT_EQ(status->sensorCode, 0x19);
    EXPECT_EQ(status->profile, 0x1A);
    // Eleven bytes (the id plus ten fields) is the shortest report accepted. Ten bytes fail, as do
    // id 5 and an empty report.
    EXPECT_TRUE(DecodeStatusReport(Bytes(report.begin(), report.begin() + 11)));
    EXPECT_FALSE(DecodeStatusReport(Bytes(report.begin(), report.begin() + 10)));
    report[0] = 5;
    EXPECT_FALSE(DecodeStatusReport(report));
    EXPECT_FALSE(DecodeStatusReport({}));
}

} // namespace
} // namespace zelkor9
