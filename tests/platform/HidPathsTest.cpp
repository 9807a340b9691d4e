/*
 * Tests the naming and wire format of the HID layer: hidraw and virtual-bus interface paths are
 * built with a vendor, product and collection suffix and parsed back to the node or socket they
 * name. Socket names and HID id strings are parsed strictly, with malformed forms listed next to
 * good ones. Frames are appended to a byte stream and read back by a decoder fed in two arbitrary
 * pieces. Feature replies are checked for agreement with their result code. The bus folder is
 * chosen from the environment and created private.
 */
#include "platform/hid/HidPaths.h"

#include "platform/hid/VirtualHidBus.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelkor9 {
namespace {

using Bytes = std::vector<uint8_t>;

// The suffix is "#vid_", four lower-case hex digits, "&pid_", four more, then "&col" and a
// two-digit collection, so 0x04F3 gives "04f3" and collection 2 gives "col02".
TEST(HidPaths, HidrawPathsNameNodeIdsAndCollection) {
    EXPECT_EQ(HidrawInterfacePath("/dev/hidraw3", 0x04F3, 0x026E, 2),
              "/dev/hidraw3#vid_04f3&pid_026e&col02");
    EXPECT_EQ(HidrawInterfacePath("/dev/hidraw10", 0xABCD, 0x0001, 12),
              "/dev/hidraw10#vid_abcd&pid_0001&col12");

    // A bare node with digits maps to itself. Paths without digits, with a non-digit after
    // "hidraw", of other devices or of the virtual bus give nothing.
    const std::vector<std::pair<std::string, std::optional<std::string>>> nodes{
        {"/dev/hidraw3#vid_04f3&pid_026e&col02", "/dev/hidraw3"},
        {"/dev/hidraw12", "/dev/hidraw12"},
        {"/dev/hidraw", std::nullopt},
        {"/dev/hidrawx#vid_04f3", std::nullopt},
        {"/dev/sda", std::nullopt},
        {"/run/zelkor9-hid/vhid-04f3-026e-0#col01", std::nullopt},
    };
    for (const auto& [path, node] : nodes) {
        EXPECT_EQ(HidrawNodeOf(path), node) << path;
    }
}

TEST(HidPaths, VirtualPathsKeepTheSocketPath) {
    EXPECT_EQ(VirtualInterfacePath("/run/b/vhid-04f3-026e-0", 3), "/run/b/vhid-04f3-026e-0#col03");

    // Only the last path component is searched for the "#col" suffix, so a '#' in a folder name
    // survives. The socket name needs lower-case hex, a number, and digits after "col".
    const std::vector<std::pair<std::string, std::optional<std::string>>> sockets{
        {"/run/b/vhid-04f3-026e-0#col02", "/run/b/vhid-04f3-026e-0"},
        {"/tmp/a#b/vhid-04f3-026e-12", "/tmp/a#b/vhid-04f3-026e-12"},
        {"/tmp/a#b/vhid-04f3-026e-12#col01", "/tmp/a#b/vhid-04f3-026e-12"},
        {"vhid-04f3-026e-0#col01", "vhid-04f3-026e-0"},
        {"/tmp/vhid-04F3-026e-0#col01", std::nullopt}, // the name is lower case
        {"/tmp/vhid-04f3-026e-#col01", std::nullopt},
        {"/tmp/vhid-04f3-026e-0#colx", std::nullopt},
        {"/dev/hidraw0", std::nullopt},
    };
    for (const auto& [path, socket] : sockets) {
        EXPECT_EQ(VirtualSocketOf(path), socket) << path;
    }
}

TEST(HidPaths, SocketNamesAndHidIds) {
    EXPECT_EQ(vhid::FormatSocketName({0x04F3, 0x026F, 0}), "vhid-04f3-026f-0");
    EXPECT_EQ(vhid::FormatSocketName({0xFFFF, 0x0001, 42}), "vhid-ffff-0001-42");
    const auto parsed = vhid::ParseSocketName("vhid-04f3-026d-17");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->vendor, 0x04F3);
    EXPECT_EQ(parsed->product, 0x026D);
    EXPECT_EQ(parsed->number, 17u);
    // Rejected here: a missing or empty number, a ten-digit number, a wrong separator, a leading
    // dot, a trailing space, a non-hex digit and wrong field widths.
    for (const char* bad :
         {"vhid-04f3-026f", "vhid-04f3-026f-", "vhid-04f3-026f-1234567890", "vhid-04f3_026f-0",
          ".vhid-04f3-026f-0", "vhid-04f3-026f-0 ", "vhid-04f3-026g-0", "vhid-4f3-0026f-0"}) {
        EXPECT_FALSE(vhid::ParseSocketName(bad)) << bad;
    }

    const auto id = ParseHidId("0003:000004F3:0000026E");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->bus, 3);
    EXPECT_EQ(id->vendor, 0x04F3);
    EXPECT_EQ(id->product, 0x026E);
    // Lower-case hex is accepted in ids, unlike in socket names.
    EXPECT_EQ(ParseHidId("0005:000004f3:0000026d")->bus, 5);
    // A vendor above 16 bits such as 0x0001000A fails, as do empty, missing or extra fields.
    for (const char* bad : {"", "0003:04f3", "0003:0001000A:00000001", "0003:000004G3:0000026E",
                            "0003::0000026E", "0003:000004F3:0000026E:1"}) {
        EXPECT_FALSE(ParseHidId(bad)) << bad;
    }
}

TEST(VirtualHidWire, FramesSurviveAnySplitAndBadHeadersStick) {
    Bytes stream;
    vhid::AppendFrame(stream, vhid::kSetFeature, Bytes{6, 1, 2, 3});
    vhid::AppendFrame(stream, vhid::kGetInfo, {});
    vhid::AppendFrame(stream, vhid::kInput, Bytes(300, 0xAB));
    // Every cut from 0 to the full size, both ends included, must still yield exactly three frames
    // and leave nothing half-read.
    for (size_t split = 0; split <= stream.size(); ++split) {
        vhid::FrameDecoder decoder;
        std::vector<vhid::Frame> frames;
        vhid::Frame frame;
        decoder.Append(std::span(stream.data(), split));
        while (decoder.Next(frame) == vhid::FrameDecoder::Result::Frame) {
            frames.push_back(frame);
        }
        decoder.Append(std::span(stream.data() + split, stream.size() - split));
        while (decoder.Next(frame) == vhid::FrameDecoder::Result::Frame) {
            frames.push_back(frame);
        }
        ASSERT_EQ(frames.size(), 3u) << split;
        EXPECT_EQ(frames[0].type, vhid::kSetFeature);
        EXPECT_EQ(frames[0].payload, (Bytes{6, 1, 2, 3}));
        EXPECT_TRUE(frames[1].payload.empty());
        EXPECT_EQ(frames[2].payload.size(), 300u);
        EXPECT_FALSE(decoder.HasPartial());
    }

    vhid::FrameDecoder decoder;
    vhid::Frame frame;
    // Once a header is malformed, appending more bytes does not recover the decoder.
    decoder.Append(Bytes{0x82, 0x01, 0x04, 0x00});
    EXPECT_EQ(decoder.Next(frame), vhid::FrameDecoder::Result::Malformed);
    decoder.Append(Bytes{0x82, 0x00, 0x00, 0x00});
    EXPECT_EQ(decoder.Next(frame), vhid::FrameDecoder::Result::Malformed);

    Bytes tooLong;
    // An oversized payload is refused without writing anything to the stream.
    EXPECT_FALSE(vhid::AppendFrame(tooLong, vhid::kInput, Bytes(vhid::kMaxPayload + 1)));
    EXPECT_TRUE(tooLong.empty());
}

TEST(VirtualHidWire, FeatureRepliesMustAgreeWithTheirResult) {
    const auto reply = [](int32_t result, Bytes rest) {
        Bytes payload;
        vhid::PutI32(payload, result);
        payload.insert(payload.end(), rest.begin(), rest.end());
        return payload;
    };
    struct Case {
        Bytes payload;
        size_t requested;
        std::optional<int32_t> result;
    };
    // A reply is an i32 result followed by data. A non-negative result must equal the data length
    // and fit within the request, so 3 with {6,1,2} passes. A negative result must have no data.
    // Three bytes cannot hold the i32 at all.
    const std::vector<Case> cases{
        {reply(3, {6, 1, 2}), 32, 3},
        {reply(3, {6, 1}), 32, std::nullopt},
        {reply(3, {6, 1, 2, 3}), 32, std::nullopt},
        {reply(4, {6, 1, 2, 3}), 3, std::nullopt}, // more than asked for
        {reply(-5, {}), 32, -5},
        {reply(-5, {1}), 32, std::nullopt},
        {reply(0, {}), 32, 0},
        {Bytes{1, 0, 0}, 32, std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto decoded = vhid::DecodeFeatureReply(cases[i].payload, cases[i].requested);
        EXPECT_EQ(decoded ? std::optional<int32_t>(decoded->result) : std::nullopt, cases[i].result)
            << i;
    }
    // The bare-result form accepts the i32 alone; any byte after it fails.
    EXPECT_EQ(vhid::DecodeResult(reply(-22, {})), -22);
    EXPECT_FALSE(vhid::DecodeResult(reply(0, {0})));
}

// Saves a variable on construction and restores or unsets it on destruction, so a test's setenv
// calls do not reach later tests. Only the name pointer is kept, so it must outlive the object.
class Environment {
public:
    explicit Environment(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
        }
    }
    ~Environment() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(VirtualHidWire, BusFolderComesFromTheEnvironmentAndIsPrivate) {
    const Environment hidDir("ZELKOR9_HID_DIR");
    const Environment runtimeDir("XDG_RUNTIME_DIR");
    ::setenv("ZELKOR9_HID_DIR", "/somewhere/bus", 1);
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    // The explicit folder wins, then XDG_RUNTIME_DIR plus "zelkor9-hid"; an empty runtime dir
    // counts as unset and falls back to a per-uid folder under /tmp.
    EXPECT_EQ(vhid::DefaultBusDir(), "/somewhere/bus");
    ::unsetenv("ZELKOR9_HID_DIR");
    EXPECT_EQ(vhid::DefaultBusDir(), "/run/user/1000/zelkor9-hid");
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(vhid::DefaultBusDir(), "/tmp/zelkor9-hid-" + std::to_string(::getuid()));

    const test::TempDir temp;
    const auto bus = temp / "bus";
    // The folder is created with mode 0700, and calling again on an existing folder succeeds.
    ASSERT_TRUE(vhid::EnsureBusDir(bus));
    struct stat info {};
    ASSERT_EQ(::stat(bus.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(vhid::EnsureBusDir(bus)); // already there

    std::filesystem::create_directory_symlink(bus, temp / "link");
    test::WriteBytes(temp / "file", {1});
    // A symlink is refused even when it points at a good bus folder, as are a plain file and a
    // path whose parent does not exist.
    EXPECT_FALSE(vhid::EnsureBusDir(temp / "link"));
    EXPECT_FALSE(vhid::EnsureBusDir(temp / "file"));
    EXPECT_FALSE(vhid::EnsureBusDir(temp / "missing" / "bus"));
}

} // namespace
} // namespace zelkor9
