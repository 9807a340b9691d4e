// Writing the current profile to the mouse: which reports each group sends and with which
// bytes, the sent-image rules, the retry and give-up paths, the apply's preconditions, and
// the identity, pairing and factory-reset commands. The mouse is the cable link of a scripted
// firmware on a private virtual bus; time is virtual.
#include "device/CommandGroups.h"
#include "device/CommandReport.h"
#include "device/DeviceLink.h"
#include "model/ProfileFile.h"
#include "tests/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::Bytes;
using test::DeviceBench;

// The command code (byte 1) and chunk byte (byte 3) of one sent report; defaulted equality lets
// whole vectors of them be compared in one EXPECT_EQ.
struct SentCode {
    uint8_t code;
    uint8_t chunk;
    friend bool operator==(const SentCode&, const SentCode&) = default;
};

// Prints both bytes in hex so a failed comparison shows codes such as {8,1} rather than decimal
// values.
std::ostream& operator<<(std::ostream& out, const SentCode& sent) {
    return out << std::hex << "{" << int{sent.code} << "," << int{sent.chunk} << "}";
}

// Reduces each report to its code and chunk bytes; at() turns a report shorter than four bytes
// into a thrown error instead of an out-of-range read.
std::vector<SentCode> CodesOf(const std::vector<Bytes>& commands) {
    std::vector<SentCode> codes;
    for (const Bytes& report : commands) {
        codes.push_back({report.at(1), report.at(3)});
    }
    return codes;
}

// Every report is a well-formed frame, and their sequence numbers follow each other.
void ExpectFrames(const std::vector<Bytes>& commands) {
    // ASSERT_EQ inside this void helper only returns from the helper, so the calling test carries
    // on with its own checks after a bad length.
    for (size_t i = 0; i < commands.size(); ++i) {
        const Bytes& report = commands[i];
        ASSERT_EQ(report.size(), kCommandReportLength);
        CommandReport frame;
        // The copy runs only after the size check has passed, so it always fits the fixed-size
        // frame.
        std::copy(report.begin(), report.end(), frame.begin());
        // ReportChecksum is recomputed from the frame itself, so any byte that differs from what
        // was checksummed shows up here.
        EXPECT_EQ(report[kChecksumByte], ReportChecksum(frame)) << "report " << i;
        if (i > 0) {
            // The cast keeps the expected sequence in eight bits, so 0xFF followed by 0x00 counts
            // as consecutive.
            EXPECT_EQ(report[2], static_cast<uint8_t>(commands[i - 1][2] + 1)) << "report " << i;
        }
    }
}

// Everything after the header; for a 32-byte report this is the 27 bytes that Padded produces, so
// the two compare directly.
Bytes Payload(const Bytes& report) {
    return Bytes(report.begin() + kPayloadOffset, report.end());
}

// A 27-byte payload starting with `bytes`.
Bytes Padded(Bytes bytes) {
    // Zero-fills up to kPayloadLength; an input longer than that would be cut to it.
    bytes.resize(kPayloadLength, 0);
    return bytes;
}

// Sets the four group flags only; WriteProfileSelect and profileToSelect stay as they were, so
// profile select is never sent by this helper.
void SetAllFlags(WriteFlags& flags) {
    flags.WriteButtons = true;
    flags.WriteSensorAndLighting = true;
    flags.WritePowerOptions = true;
    flags.WriteMotionOptions = true;
}

class ApplyTest : public testing::Test {
protected:
    // The start-up traffic of the wired connection is cleared, so each test sees only the reports
    // and host calls of its own steps.
    void SetUp() override {
        bench.Connect({LinkKind::Wired});
        bench.ClearRecords();
    }
    std::vector<Bytes> Sent() { return bench.Commands(LinkKind::Wired); }
    WriteFlags& Flags() { return bench.link->Flags(); }
    // Writes every group once, so that every image holds the profile.
    void Prime() {
        // After this apply every group's image equals the profile, so a later apply sends only
        // what a test changes.
        SetAllFlags(Flags());
        bench.link->ApplyToMouse();
        bench.ClearRecords();
    }

    // gtest builds a new fixture for each test, so every test starts with its own bench, sequence
    // counter and images.
    DeviceBench bench;
};

TEST_F(ApplyTest, RippleControlAloneSendsExactlyOneReport) {
    // Read before applying so the expected frame can carry the sequence number the apply will use.
    const uint8_t sequence = bench.link->NextSequence();
    bench.Current().SetRippleControl(1);
    Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();

    Bytes expected(32, 0);
    expected[0] = 0x06;
    expected[1] = 0x08;
    expected[2] = sequence;
    expected[3] = 0x01;
    expected[6] = 1; // motion sync, on by default
    expected[7] = 1; // ripple control
    // The checksum is the eight-bit sum of the other bytes; the zero bytes add nothing. With
    // sequence 1 it is 6 + 8 + 1 + 1 + 1 + 1 = 18.
    expected[4] = static_cast<uint8_t>(0x06 + 0x08 + sequence + 0x01 + 1 + 1);
    EXPECT_EQ(Sent(), std::vector<Bytes>{expected});
    // One virtual wait of 60 follows the single report, which was acknowledged on the first try.
    EXPECT_EQ(bench.loop.waits, std::vector<unsigned>{60});
    // Progress is shown before the timer is started and the pending save and profile calls are
    // made; this order is what the host records.
    EXPECT_EQ(bench.host.calls, (std::vector<std::string>{"progress:146", "timer:70:10000",
                                                          "savePending", "profile"}));
    // A finished apply clears every flag, including the one it acted on.
    EXPECT_EQ(Flags(), WriteFlags{});
}

// Each case runs on a new bench whose images are first filled by applying every group, so only the
// edited group differs from what the mouse is recorded as holding.
TEST(ApplyGroupsTest, OneEditSendsOnlyItsGroupsReports) {
    struct Case {
        const char* name;
        std::function<void(ProfileSettings&, WriteFlags&)> edit;
        std::vector<SentCode> sent;
    };
    // The expected codes list the group for each setting: buttons and DPI take two reports (chunks
    // 0x02 and 0x12), every other group takes one.
    const std::vector<Case> cases{
        {"ripple control",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetRippleControl(1);
             f.WriteMotionOptions = true;
         },
         {{0x08, 0x01}}},
        {"power-down time",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetPowerDownTime(30);
             f.WritePowerOptions = true;
         },
         {{0x07, 0x01}}},
        {"polling rate",
         [](ProfileSettings& p, WriteFlags& f) {
             p.PollingRateValue[0] = 3;
             f.WriteSensorAndLighting = true;
         },
         {{0x04, 0x01}}},
        {"lift-off distance",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetLiftDetectionHeight(1);
             f.WriteSensorAndLighting = true;
         },
         {{0x05, 0x01}}},
        {"key debounce",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetKeyDebounce(5);
             f.WriteSensorAndLighting = true;
         },
         {{0x09, 0x01}}},
        {"DPI level",
         [](ProfileSettings& p, WriteFlags& f) {
             p.CurrentDPILevelValue = 3;
             f.WriteSensorAndLighting = true;
         },
         {{0x02, 0x02}, {0x02, 0x12}}},
        {"DPI colour",
         [](ProfileSettings& p, WriteFlags& f) {
             p.DPILevelIndication[7] = RgbHex(0x123456);
             f.WriteSensorAndLighting = true;
         },
         {{0x03, 0x01}}},
        {"lighting speed",
         [](ProfileSettings& p, WriteFlags& f) {
             p.Lighting1Speed[2] = 4;
             f.WriteSensorAndLighting = true;
         },
         {{0x06, 0x01}}},
        {"a button",
         [](ProfileSettings& p, WriteFlags& f) {
             p.Buttons[5].Value = {0x10, 0x04, 0x00};
             f.WriteButtons = true;
         },
         {{0x01, 0x02}, {0x01, 0x12}}},
        {"profile select, always sent",
         [](ProfileSettings&, WriteFlags& f) {
             // No profile setting is edited here, yet the select report goes out: it is not
             // checked against an image.
             f.WriteProfileSelect = true;
             f.profileToSelect = 2;
         },
         {{0x0A, 0x01}}},
        {"every group flagged, nothing changed",
         [](ProfileSettings&, WriteFlags& f) { SetAllFlags(f); },
         {}},
        {"a setting without a device command",
         [](ProfileSettings& p, WriteFlags&) { p.SetPointerSpeed(9); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench bench;
        bench.Connect({LinkKind::Wired});
        SetAllFlags(bench.link->Flags());
        bench.link->ApplyToMouse();
        bench.ClearRecords();

        c.edit(bench.Current(), bench.link->Flags());
        bench.link->ApplyToMouse();
        const auto commands = bench.Commands(LinkKind::Wired);
        EXPECT_EQ(CodesOf(commands), c.sent);
        ExpectFrames(commands);
        // Progress appears only when at least one report is sent; the timer is started once on
        // every apply.
        EXPECT_EQ(bench.host.Count("progress:146"), c.sent.empty() ? 0 : 1);
        EXPECT_EQ(bench.host.Count("timer:70:10000"), 1);
    }
}

TEST_F(ApplyTest, MultiReportGroupsAfterStartUpCarryTheProfileByteForByte) {
    Flags().WriteButtons = true;
    Flags().WriteSensorAndLighting = true;
    // No priming here: the images are those left by start-up.
    bench.link->ApplyToMouse();
    const auto commands = Sent();
    // After start-up the polling rate, lift-off, debounce and colours are known to be on the
    // mouse; buttons, DPI and lighting are not.
    ASSERT_EQ(CodesOf(commands),
              (std::vector<SentCode>{
                  {0x01, 0x02}, {0x01, 0x12}, {0x02, 0x02}, {0x02, 0x12}, {0x06, 0x01}}));
    ExpectFrames(commands);
    // The button table spans two reports; the first is filled to all 27 payload bytes, the second
    // is zero-padded after its last entry.
    EXPECT_EQ(Payload(commands[0]), (Bytes{0x10, 0x01, 0x00, 0x10, 0x02, 0x00, 0x10, 0x04, 0x00,
                                           0x40, 0x02, 0x00, 0x40, 0x03, 0x00, 0x30, 0x10, 0x02,
                                           0x80, 0x94, 0x01, 0x70, 0x08, 0x07, 0x70, 0x00, 0x1F}));
    EXPECT_EQ(Payload(commands[1]),
              Padded({0x70, 0x00, 0x1E, 0x10, 0x10, 0x00, 0x70, 0x00, 0x21, 0x70, 0x00,
                      0x20, 0x10, 0x08, 0x00, 0x70, 0x00, 0x23, 0x70, 0x00, 0x22}));
    // Sensor 0x3311: the register code is the table index; levels 7 and 8 are sent as 0.
    const Bytes dpi = Padded({0x01, 0x3F, 0x0B, 0x00, 0x0F, 0x00, 0x17, 0x00, 0x1F, 0x00, 0x3F,
                              0x00, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00});
    // X and Y hold the same values in the default profile, so both DPI reports carry identical
    // payloads.
    EXPECT_EQ(Payload(commands[2]), dpi);
    EXPECT_EQ(Payload(commands[3]), dpi);
    // Mode 2, brightness 3 and speed 1 as (3+1, 1+1), direction of mode 2.
    EXPECT_EQ(Payload(commands[4]), Padded({0x00, 0x02, 0x42, 0x01}));
}

TEST_F(ApplyTest, DpiSendsTheRegisterCodesOfXAndYSeparately) {
    // Both the sensor id and the DPI table are changed, so the register codes come from the 0x3212
    // table instead of the default one.
    bench.settings.sensorId = 0x3212; // register code = index + 1
    BuildDpiTables(0x3212, bench.dpiTable);
    bench.Current().XYSettingValueX = {0, 1, 2, 3, 4, 0x0129, 6, 7};
    bench.Current().XYSettingValueY = {8, 9, 10, 11, 12, 13, 14, 15};
    bench.Current().CurrentDPILevelValue = 9; // no level: sent as level 1
    bench.link->SendDpi();
    const auto commands = Sent();
    ASSERT_EQ(commands.size(), 2u);
    // X: indices 0 to 4 go out as codes 1 to 5, index 5 (0x0129) goes out as 0, and the last two
    // slots are 0. The first byte is 0 for the out-of-range level 9.
    EXPECT_EQ(Payload(commands[0]),
              Padded({0x00, 0x3F, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    // Y: values 8 to 13 at indices 0 to 5 go out as codes 9 to 14, while the last two slots are
    // again 0.
    EXPECT_EQ(Payload(commands[1]),
              Padded({0x00, 0x3F, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 0, 0, 0, 0}));
}

TEST_F(ApplyTest, SecondApplyWithoutChangeSendsNothing) {
    bench.Current().SetRippleControl(1);
    Flags().WriteMotionOptions = true;
    // This apply records the new motion bytes as the image, so the identical second apply finds
    // nothing to send and shows no progress.
    bench.link->ApplyToMouse();
    bench.ClearRecords();
    Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(bench.host.Count("progress:146"), 0);
}

TEST_F(ApplyTest, ForgottenImagesAreSentAgainExceptDebounceAndMotion) {
    Prime();
    // Forgetting makes every image unknown; the expected list then holds every group except
    // debounce (0x09) and motion (0x08), which are not resent.
    bench.link->ForgetSentImages();
    SetAllFlags(Flags());
    bench.link->ApplyToMouse();
    EXPECT_EQ(CodesOf(Sent()), (std::vector<SentCode>{{0x01, 0x02},
                                                      {0x01, 0x12},
                                                      {0x02, 0x02},
                                                      {0x02, 0x12},
                                                      {0x03, 0x01},
                                                      {0x04, 0x01},
                                                      {0x05, 0x01},
                                                      {0x06, 0x01},
                                                      {0x07, 0x01}}));
}

TEST_F(ApplyTest, ResyncRecordsWhatIsKnownOnTheMouse) {
    Prime();
    bench.Current().PollingRateValue[0] = 5;
    bench.Current().SetPowerDownTime(7);
    // Polling and power-down were changed before the resync, yet neither 0x04 nor 0x07 is sent
    // afterwards: the resync records those groups as on the mouse. Buttons, DPI and lighting are
    // sent as after start-up.
    bench.link->ResyncSentImages();
    SetAllFlags(Flags());
    bench.link->ApplyToMouse();
    EXPECT_EQ(CodesOf(Sent()),
              (std::vector<SentCode>{
                  {0x01, 0x02}, {0x01, 0x12}, {0x02, 0x02}, {0x02, 0x12}, {0x06, 0x01}}));
}

TEST_F(ApplyTest, ForgottenGroupOfZeroBytesIsStillSent) {
    // A forgotten image is unknown, not a block of zeros: colours that are all black after a
    // forget must still reach the mouse.
    bench.Current().DPILevelIndication.fill(0);
    bench.link->ForgetSentImages();
    bench.link->SendDpiColors();
    const auto commands = Sent();
    ASSERT_EQ(CodesOf(commands), (std::vector<SentCode>{{0x03, 0x01}}));
    EXPECT_EQ(Payload(commands[0]), Bytes(kPayloadLength, 0));
}

TEST_F(ApplyTest, DroppedAcknowledgementsAreRetriedWithNewSequenceNumbers) {
    // The first two attempts go unacknowledged, so three reports go out with the same payload and,
    // as ExpectFrames checks, consecutive sequence numbers.
    bench.Mouse(LinkKind::Wired).firmware.DropAcks(2);
    bench.Current().SetRippleControl(1);
    Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    const auto commands = Sent();
    ASSERT_EQ(commands.size(), 3u);
    ExpectFrames(commands);
    for (const Bytes& report : commands) {
        EXPECT_EQ(Payload(report), Payload(commands[0]));
    }
    // One wait after each report plus one before each retry: 3 reports + 2 retries = 5 waits.
    EXPECT_EQ(bench.loop.waits, (std::vector<unsigned>{60, 60, 60, 60, 60}));
}

TEST_F(ApplyTest, NeverAcknowledgedCommandsAreDroppedSilentlyAndSettingsKept) {
    bench.Mouse(LinkKind::Wired).firmware.SetNeverAck(true);
    bench.Current().SetRippleControl(1);
    bench.Current().SetPowerDownTime(30);
    Flags().WriteMotionOptions = true;
    Flags().WritePowerOptions = true;
    bench.link->ApplyToMouse();
    const auto commands = Sent();
    // Each group is tried four times before it is given up; power (0x07) is sent before motion
    // (0x08).
    EXPECT_EQ(CodesOf(commands), (std::vector<SentCode>{{0x07, 0x01},
                                                        {0x07, 0x01},
                                                        {0x07, 0x01},
                                                        {0x07, 0x01},
                                                        {0x08, 0x01},
                                                        {0x08, 0x01},
                                                        {0x08, 0x01},
                                                        {0x08, 0x01}}));
    ExpectFrames(commands);
    // Per group, 4 reports + 3 retry waits = 7 waits; the two groups give 14.
    EXPECT_EQ(bench.loop.waits, std::vector<unsigned>(14, 60));
    // Giving up opens no attention window, keeps the edited settings and still clears the flags.
    EXPECT_EQ(bench.host.Count("attention:156"), 0);
    EXPECT_EQ(bench.host.Count("timer:70:10000"), 1);
    EXPECT_EQ(bench.Current().OptionValue(Option::RippleControl), u"1");
    EXPECT_EQ(bench.Current().OptionValue(Option::PowerDownTime), u"30");
    EXPECT_EQ(Flags(), WriteFlags{});
    // The images hold the new bytes: the next apply does not send them again.
    bench.ClearRecords();
    Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ApplyTest, HiddenWindowAppliesNothingAndKeepsTheFlags) {
    // With the window hidden the apply returns before any host call, report or flag change.
    bench.host.windowShown = false;
    bench.Current().SetRippleControl(1);
    Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Flags().WriteMotionOptions);
    EXPECT_TRUE(bench.host.calls.empty());
}

TEST(ApplyReachabilityTest, SwitchedOffMouseBehindTheReceiverKeepsTheFlags) {
    DeviceBench bench;
    bench.Connect({LinkKind::Receiver});
    // The receiver link is connected, but the mouse behind it is marked as offline.
    bench.link->Status().online = false;
    bench.ClearRecords();
    bench.Current().SetRippleControl(1);
    bench.link->Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    // The attention window is the only host call; no progress, timer or save.
    EXPECT_EQ(bench.host.calls, std::vector<std::string>{"attention:156"});
    EXPECT_TRUE(bench.link->Flags().WriteMotionOptions);
    EXPECT_TRUE(bench.Commands(LinkKind::Receiver).empty());

    bench.link->Status().online = true;
    // The flag kept from the refused apply is enough: no flag is set again, and the motion group
    // now goes out through the receiver.
    bench.link->ApplyToMouse();
    EXPECT_EQ(CodesOf(bench.Commands(LinkKind::Receiver)), (std::vector<SentCode>{{0x08, 0x01}}));
    EXPECT_EQ(bench.link->Flags(), WriteFlags{});
}

TEST(ApplyReachabilityTest, WithoutAnyHandleWritersReturnAndFlagsClear) {
    DeviceBench bench; // online as with "NeedPassword" 0, no mouse attached
    bench.link->Status().online = true;
    bench.Current().SetRippleControl(1);
    SetAllFlags(bench.link->Flags());
    // Without any connected link, the writers return at once, yet the apply still clears the flags
    // and makes the timer, save and profile calls.
    bench.link->ApplyToMouse();
    EXPECT_EQ(bench.link->Flags(), WriteFlags{});
    EXPECT_EQ(bench.host.calls,
              (std::vector<std::string>{"timer:70:10000", "savePending", "profile"}));
    EXPECT_TRUE(bench.loop.waits.empty());
    // Nothing was recorded as sent: the old bytes are still the image.
    EXPECT_FALSE(bench.link->Images().motion.Matches(MotionGroupBytes(bench.Current())));
    // No report was framed, so the sequence counter has not moved.
    EXPECT_EQ(bench.link->NextSequence(), 1);
}

TEST(IdentityTest, OnlyTheIdentityCodeSetsTheOnlineFlag) {
    struct Case {
        const char* name;
        std::string code;
        uint8_t online;
        int shortAnswer;
        bool answered;
        bool onlineAfter;
    };
    // Only code "2849" with a full answer counts as answered; the online flag follows the answer's
    // byte only then, otherwise the status keeps the online value from connecting.
    const std::vector<Case> cases{
        {"online", "2849", 1, 0, true, true},
        {"off", "2849", 0, 0, true, false},
        {"another code", "2848", 1, 0, false, true},
        {"short answer without the flag", "2849", 1, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench bench;
        bench.Connect({LinkKind::Wired}); // online 1
        bench.ClearRecords();
        bench.Mouse(LinkKind::Wired).firmware.SetIdentity(c.code, c.online);
        bench.Mouse(LinkKind::Wired).firmware.SetShortAnswer(c.shortAnswer);
        EXPECT_EQ(bench.link->QueryIdentity(), c.answered);
        EXPECT_EQ(bench.link->Status().online, c.onlineAfter);
        EXPECT_EQ(bench.host.calls,
                  c.answered ? std::vector<std::string>{c.online ? "identity:1" : "identity:0"}
                             : std::vector<std::string>{});
        // Every case makes exactly one read, recorded as 5, whether or not the answer is accepted.
        EXPECT_EQ(bench.Mouse(LinkKind::Wired).firmware.Reads(), std::vector<uint8_t>{5});
    }
    DeviceBench unplugged;
    // With no link connected the query reports no answer.
    EXPECT_FALSE(unplugged.link->QueryIdentity());
}

TEST(PairingTest, PairingReportGoesToTheReceiverOnly) {
    DeviceBench bench;
    // Without a receiver link pairing fails before sending anything.
    EXPECT_FALSE(bench.link->StartPairing());
    bench.Connect({LinkKind::Wired, LinkKind::Receiver});
    EXPECT_TRUE(bench.link->StartPairing());
    // The receiver gets exactly one 8-byte pairing report and is not read afterwards; the wired
    // link gets nothing.
    EXPECT_EQ(bench.Mouse(LinkKind::Receiver).firmware.Reports(),
              std::vector<Bytes>{(Bytes{0xBC, 0x03, 0, 0, 0, 0, 0, 0})});
    EXPECT_TRUE(bench.Mouse(LinkKind::Wired).firmware.Reports().empty());
    EXPECT_TRUE(bench.Mouse(LinkKind::Receiver).firmware.Reads().empty());
}

TEST_F(ApplyTest, FactoryResetResetsEveryProfileKeepingItsName) {
    bench.settings.profiles[2].SetOptionValue(Option::ProfileName, u"Mine");
    bench.settings.profiles[2].SetRippleControl(1);
    bench.settings.SelectProfile(2);
    // Profile 2 is selected and edited first so the test can show both that the selection moves to
    // profile 0 and that the edit is undone.
    ASSERT_TRUE(bench.link->FactoryReset());
    const auto commands = Sent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0][1], 0x0F);
    // One report with code 0x0F and 0xFF as the only nonzero payload byte resets the mouse.
    EXPECT_EQ(Payload(commands[0]), Padded({0xFF}));
    EXPECT_EQ(bench.settings.CurrentProfile(), 0);
    const ProfileSettings& reset = bench.settings.profiles[2];
    EXPECT_EQ(reset.OptionValue(Option::ProfileName), u"Mine");
    EXPECT_EQ(reset.OptionValue(Option::RippleControl), u"0");
    // Profile 1 still carries the name T86, so names survive the reset in every profile, not only
    // the edited one.
    EXPECT_EQ(bench.settings.profiles[1].OptionValue(Option::ProfileName), u"T86");
    // The profile call comes before progress in the host record.
    EXPECT_EQ(bench.host.calls, (std::vector<std::string>{"profile", "progress:146"}));
    // Saved in its slot file.
    ProfileSettings read;
    const ProfileReadContext context{2, bench.texts, 0x3311, bench.data / "unused.psf"};
    // Reading the slot file back through ReadProfileFile shows the reset profile, name included,
    // was written to disk.
    ASSERT_TRUE(ReadProfileFile(read, bench.settings.config.ProfileSlotPath(2), context));
    EXPECT_EQ(read.OptionValue(Option::ProfileName), u"Mine");
    // The mouse is recorded as holding the reset profile: polling and options go unsent.
    EXPECT_TRUE(bench.link->Images().polling.Matches(PollingGroupBytes(bench.Current())));
}

TEST(FactoryResetTest, UnreachableMouseShowsTheAttentionWindowInstead) {
    DeviceBench bench;
    bench.Connect({LinkKind::Receiver});
    bench.link->Status().online = false;
    bench.settings.profiles[2].SetRippleControl(1);
    // An unreachable mouse fails the reset before any report: only the attention window opens, and
    // the stored profile keeps its edit.
    EXPECT_FALSE(bench.link->FactoryReset());
    EXPECT_EQ(bench.host.calls, std::vector<std::string>{"attention:156"});
    EXPECT_TRUE(bench.Commands(LinkKind::Receiver).empty());
    EXPECT_EQ(bench.settings.profiles[2].OptionValue(Option::RippleControl), u"1");
}

} // namespace
} // namespace zelkor9
