// The emulated mouse seen from the host's side of the virtual bus: every exchange below goes
// through VirtualHidBackend, as the program's own device link does. The expected bytes are
// built here from the report layouts, not with the emulator's own encoders.
#include "tools/virtual-mouse/VirtualMouse.h"

#include "platform/hid/VirtualHidBackend.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"
#include "tools/virtual-mouse/MouseConsole.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelkor9::vmouse {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A bound on waits for other threads, only reached when something is broken.
constexpr auto kHang = 5s;
// How long to listen to be sure that no report comes.
constexpr auto kQuiet = 30ms;
// The default pairing delay, kept short so tests that let the receiver pair on its own do not wait
// long.
constexpr int kPairingDelayMs = 20;

// Polls the condition every millisecond and gives up after kHang, returning whether it came true.
bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kHang;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A command report with its checksum: the sum of all 32 bytes while byte 4 is 0.
Bytes Command(uint8_t code, uint8_t chunk, const Bytes& payload, uint8_t sequence = 1) {
    // Byte 0 is report id 0x06, followed by code, sequence and chunk. The payload starts at byte
    // 5, after the checksum byte, and must fit in the 27 bytes left.
    Bytes report(32, 0);
    report[0] = 0x06;
    report[1] = code;
    report[2] = sequence;
    report[3] = chunk;
    std::copy(payload.begin(), payload.end(), report.begin() + 5);
    // The sum is taken while byte 4 is still 0. For example, code 0x04 with sequence 1, chunk 0x01
    // and payload 0x14 sums to 0x06 + 0x04 + 0x01 + 0x01 + 0x14 = 0x20, the checksum the print
    // test shows.
    report[4] = static_cast<uint8_t>(std::accumulate(report.begin(), report.end(), 0u) & 0xFF);
    return report;
}

// The host-side expectation of a status report, one field per byte from byte 1 on. The defaults
// match a mouse started with default options, and tests override only the fields a change touches.
struct Status {
    uint8_t online = 1;
    uint8_t level = 1;
    uint8_t rate = 0x02;
    uint8_t battery = 100;
    uint8_t charge = 0;
    uint8_t lighting = 2;
    uint8_t launch = 0;
    uint8_t rateClass = 8;
    uint8_t sensor = 0x11;
    uint8_t profile = 0;

    // An offline report carries only the id and the online byte, with every other byte left at 0.
    Bytes Report() const {
        Bytes report(32, 0);
        report[0] = 0x04;
        report[1] = online;
        if (online == 0) {
            return report; // the receiver knows nothing else
        }
        report[2] = level;
        report[3] = rate;
        report[4] = battery;
        report[5] = charge;
        report[6] = lighting;
        report[7] = launch;
        report[8] = rateClass;
        report[9] = sensor;
        report[10] = profile;
        return report;
    }
};

// The report of a receiver that cannot reach its mouse.
const Bytes kOffline = Status{.online = 0}.Report();

// Collects the input reports of one event interface on a thread of its own.
class EventReader {
public:
    // Takes the handle of an event interface and starts reading from it as soon as it is
    // constructed.
    explicit EventReader(HidHandle handle)
        : handle_(std::move(handle)), thread_([this] { Loop(); }) {}
    // Cancel makes the blocked read return, which ends Loop so the join can finish.
    ~EventReader() {
        handle_.Cancel();
        thread_.join();
    }

    // Waits up to `wait` for a report. Reports queued before the read ended are still handed out
    // first; after that, and on timeout, the result is nullopt.
    std::optional<Bytes> Next(std::chrono::milliseconds wait = kHang) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, wait, [&] { return !reports_.empty() || ended_; }) ||
            reports_.empty()) {
            return std::nullopt;
        }
        Bytes report = std::move(reports_.front());
        reports_.pop_front();
        return report;
    }
    // Whether the device went away: the read ended with end of file.
    bool WaitForEnd() {
        std::unique_lock lock(mutex_);
        // True only for a clean end of file; a negative result from the read, or a timeout, gives
        // false.
        return arrived_.wait_for(lock, kHang, [&] { return ended_; }) && result_ == 0;
    }

private:
    void Loop() {
        std::array<uint8_t, 64> buffer{};
        for (;;) {
            // Each report is kept at its own length, up to the 64-byte buffer. A count of 0 or
            // less ends the loop and is stored in result_.
            const int count = handle_.ReadInput(buffer);
            std::lock_guard lock(mutex_);
            if (count <= 0) {
                ended_ = true;
                result_ = count;
                arrived_.notify_all();
                return;
            }
            reports_.emplace_back(buffer.begin(), buffer.begin() + count);
            arrived_.notify_all();
        }
    }

    HidHandle handle_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Bytes> reports_;
    bool ended_ = false;
    // Starts at 1 so that a reader still running is never taken for a clean end.
    int result_ = 1;
    // Must stay the last member: it starts in the initialiser list and runs Loop, which uses every
    // member above it.
    std::thread thread_;
};

class VirtualMouseTest : public ::testing::Test {
protected:
    // Points the mouse at this test's own bus folder through the environment; StartMouse checks
    // that the mouse picked it up.
    void SetUp() override { ::setenv("ZELKOR9_HID_DIR", bus_.c_str(), 1); }
    void TearDown() override { ::unsetenv("ZELKOR9_HID_DIR"); }

    // The old mouse is destroyed before the new one is made, so two mice never serve the bus at
    // once, and each call starts again from the factory state.
    void StartMouse(MouseFirmwareOptions firmware = {}, int pairingDelayMs = kPairingDelayMs) {
        VirtualMouseOptions options;
        options.firmware = firmware;
        options.pairingDelayMs = pairingDelayMs;
        mouse_.reset();
        mouse_ = std::make_unique<VirtualMouse>(options);
        ASSERT_EQ(mouse_->Start(), 0);
        EXPECT_EQ(mouse_->BusDir(), bus_); // found through the environment
    }

    // The flags are in the order cable, receiver, Bluetooth.
    static MouseFirmwareOptions Links(bool cable, bool receiver, bool bluetooth) {
        MouseFirmwareOptions options;
        options.links = {cable, receiver, bluetooth};
        return options;
    }

    // The "#col02" suffix opens a link's command interface; Open uses "#col03" for its event
    // interface.
    HidHandle CommandHandle(MouseLink link) {
        return backend_.Open(mouse_->SocketPath(link) + "#col02");
    }

    // Both interfaces of a plugged link, with the status the link sends its first reader.
    struct Host {
        HidHandle command;
        std::unique_ptr<EventReader> events;
        Bytes first;
    };
    // The event reader starts right after the interface is opened, and its first report is kept as
    // the status a new reader is sent. If none comes, the test fails and first stays empty.
    Host Open(MouseLink link) {
        Host host;
        host.command = CommandHandle(link);
        host.events =
            std::make_unique<EventReader>(backend_.Open(mouse_->SocketPath(link) + "#col03"));
        const auto first = host.events->Next();
        EXPECT_TRUE(first) << "no status from a freshly opened " << LinkName(link);
        host.first = first.value_or(Bytes{});
        return host;
    }

    // Writes a command and reads the acknowledgement back, as the host's exchange does.
    static Bytes Exchange(HidHandle& command, const Bytes& report) {
        EXPECT_EQ(command.SetFeature(report), static_cast<int>(report.size()));
        // An accepted command is acknowledged with its first five bytes and zeros after them, so
        // byte 1 of the result is the command code when accepted and 0 when not. Many tests use
        // that byte as the verdict.
        Bytes ack(32, 0);
        ack[0] = 0x06;
        EXPECT_EQ(command.GetFeature(0x06, ack), 32);
        return ack;
    }

    static Bytes Identity(HidHandle& command) {
        // Filled with 0xFF so any byte the device leaves unwritten shows in the comparison.
        Bytes identity(32, 0xFF);
        identity[0] = 0x05;
        EXPECT_EQ(command.GetFeature(0x05, identity), 32);
        return identity;
    }

    // Log entries with get false are writes; the search runs from the newest entry so the latest
    // command is found.
    std::optional<LogEntry> LastWrite() const {
        const auto log = mouse_->Log();
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (!it->get) {
                return *it;
            }
        }
        return std::nullopt;
    }

    // Each plugged link shows as three interfaces, which gives the counts of 3, 6 and 9 in the
    // tests.
    size_t InterfaceCount() { return backend_.Enumerate().size(); }

    test::TempDir temp_;
    // Declared after temp_, whose path it needs, and before backend_, which is built from it.
    std::filesystem::path bus_ = temp_ / "bus";
    VirtualHidBackend backend_{VirtualHidOptions{bus_, 1000}};
    std::unique_ptr<VirtualMouse> mouse_;
};

TEST_F(VirtualMouseTest, IdentityCarriesTheCodeAndWhetherTheMouseAnswers) {
    StartMouse(Links(true, true, false));
    HidHandle cable = CommandHandle(MouseLink::Cable);
    HidHandle receiver = CommandHandle(MouseLink::Receiver);
    // After the id come four fixed bytes, then byte 5, which says whether the mouse answers on
    // that link.
    const auto expect = [](HidHandle& handle, uint8_t online) {
        Bytes expected(32, 0);
        expected[0] = 0x05;
        expected[1] = '2';
        expected[2] = '8';
        expected[3] = '4';
        expected[4] = '9';
        expected[5] = online;
        EXPECT_EQ(Identity(handle), expected);
    };
    expect(cable, 1);
    expect(receiver, 1);
    // Switched off, the mouse still runs on the cable; the receiver has nobody to ask.
    mouse_->Change([](MouseFirmware& firmware) { firmware.PowerOff(); });
    expect(cable, 1);
    expect(receiver, 0);
    mouse_->Change([](MouseFirmware& firmware) { firmware.PowerOn(); });
    expect(receiver, 1);
}

TEST_F(VirtualMouseTest, ValidCommandsAreAcknowledgedAndStoredInTheActiveProfile) {
    struct Case {
        std::string name;
        Bytes report;
        std::function<void(MouseState&)> expect; // the change from the factory state
    };
    // Each button entry is three bytes, so 9 entries fill the 27 payload bytes of the first chunk
    // and 7 entries fill 21 bytes of the second.
    Bytes buttons0;
    for (uint8_t i = 0; i < 9; ++i) {
        buttons0.insert(buttons0.end(), {0x70, i, static_cast<uint8_t>(0x04 + i)});
    }
    Bytes buttons1;
    for (uint8_t i = 0; i < 7; ++i) {
        buttons1.insert(buttons1.end(), {0x90, static_cast<uint8_t>(0x20 | (i + 1)), i});
    }
    // Eight 16-bit DPI codes, low byte first: 0x23, 0x01 give 0x0123, and 0xCD, 0x02 give 0x02CD.
    const Bytes dpiCodes{0x23, 0x01, 0x45, 0x00, 0x67, 0x00, 0x89, 0x00,
                         0xAB, 0x00, 0xCD, 0x02, 0x00, 0x00, 0x00, 0x00};
    const std::array<uint16_t, 8> dpiValues{0x0123, 0x45, 0x67, 0x89, 0xAB, 0x02CD, 0, 0};
    // The DPI payload is the level, then the enabled mask, then the codes.
    Bytes dpiX{4, 0x1F};
    dpiX.insert(dpiX.end(), dpiCodes.begin(), dpiCodes.end());
    Bytes colours;
    // 24 bytes make 8 colours of three bytes each, so colour i is (30i, 30i + 10, 30i + 20).
    for (uint8_t i = 0; i < 24; ++i) {
        colours.push_back(static_cast<uint8_t>(i * 10));
    }

    // In the chunk byte the high nibble is the chunk index and the low nibble the chunk count:
    // 0x12 is chunk 1 of 2, and 0x01 is a single report.
    const std::vector<Case> cases{
        {"buttons 1 to 9", Command(0x01, 0x02, buttons0),
         [](MouseState& s) {
             for (uint8_t i = 0; i < 9; ++i) {
                 s.profiles[0].buttons[i] = {0x70, i, static_cast<uint8_t>(0x04 + i)};
             }
         }},
        {"buttons 10 to 16", Command(0x01, 0x12, buttons1),
         [](MouseState& s) {
             for (uint8_t i = 0; i < 7; ++i) {
                 s.profiles[0].buttons[9 + i] = {0x90, static_cast<uint8_t>(0x20 | (i + 1)), i};
             }
         }},
        {"DPI X", Command(0x02, 0x02, dpiX),
         [&](MouseState& s) {
             s.profiles[0].dpiLevel = 4;
             s.profiles[0].dpiEnabled = 0x1F;
             s.profiles[0].dpiX = dpiValues;
         }},
        {"DPI Y, level past the eighth",
         Command(0x02, 0x12,
                 [&] {
                     Bytes y{9, 0x03};
                     y.insert(y.end(), dpiCodes.begin(), dpiCodes.end());
                     return y;
                 }()),
         [&](MouseState& s) {
             // Level 9 is out of range and is stored as 0, while the mask and codes are kept as
             // sent.
             s.profiles[0].dpiLevel = 0;
             s.profiles[0].dpiEnabled = 0x03;
             s.profiles[0].dpiY = dpiValues;
         }},
        {"DPI colours", Command(0x03, 0x01, colours),
         [](MouseState& s) {
             for (uint8_t i = 0; i < 8; ++i) {
                 s.profiles[0].dpiColours[i] = {static_cast<uint8_t>(30 * i),
                                                static_cast<uint8_t>(30 * i + 10),
                                                static_cast<uint8_t>(30 * i + 20)};
             }
         }},
        {"polling rate 8000 Hz", Command(0x04, 0x01, {0x14}),
         [](MouseState& s) { s.profiles[0].pollingCode = 0x14; }},
        {"lift-off low", Command(0x05, 0x01, {1}),
         [](MouseState& s) { s.profiles[0].liftOff = 1; }},
        {"lighting", Command(0x06, 0x01, {0, 7, 0x25, 1}),
         [](MouseState& s) {
             s.profiles[0].lighting = {0, 7, 0x25, 1};
         }},
        {"power options", Command(0x07, 0x01, {60, 0, 0}),
         [](MouseState& s) {
             s.profiles[0].power = {60, 0, 0};
         }},
        {"motion options", Command(0x08, 0x01, {1, 0, 1}),
         [](MouseState& s) {
             s.profiles[0].motion = {1, 0, 1};
         }},
        // 06 + 09 + 01 + 01 + EF = 0x100: a checksum of 0.
        {"debounce, bytes summing to 256", Command(0x09, 0x01, {0xEF}),
         [](MouseState& s) { s.profiles[0].debounce = 0xEF; }},
        {"profile select", Command(0x0A, 0x01, {4}), [](MouseState& s) { s.activeProfile = 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mouse for each case, so the expectation is the factory state plus exactly one
        // change.
        StartMouse(Links(false, true, false));
        HidHandle command = CommandHandle(MouseLink::Receiver);
        MouseState expected = mouse_->State();
        c.expect(expected);

        Bytes report = c.report;
        report[2] = 0xC3; // any sequence number; the acknowledgement repeats it
        // The sequence byte rises from 1 to 0xC3, so 0xC2 is added to the checksum, wrapping in 8
        // bits, to keep the sum right.
        report[4] = static_cast<uint8_t>(report[4] + 0xC2);
        // The correct acknowledgement repeats the first five bytes, checksum included, and zeroes
        // the rest.
        Bytes ackExpected(32, 0);
        std::copy_n(report.begin(), 5, ackExpected.begin());
        EXPECT_EQ(Exchange(command, report), ackExpected);

        const MouseState state = mouse_->State();
        EXPECT_EQ(state.activeProfile, expected.activeProfile);
        // Every profile is compared, so a change that lands in the wrong profile also fails.
        for (size_t p = 0; p < state.profiles.size(); ++p) {
            EXPECT_TRUE(state.profiles[p] == expected.profiles[p]) << "profile " << p;
        }
        const auto logged = LastWrite();
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->outcome, LogOutcome::Acknowledged);
        EXPECT_EQ(logged->raw, report);
        EXPECT_EQ(logged->link, MouseLink::Receiver);
    }
}

TEST_F(VirtualMouseTest, CommandsGoToTheProfileTheHostSelected) {
    StartMouse(Links(true, false, false));
    HidHandle command = CommandHandle(MouseLink::Cable);
    // The first command selects profile 2 and the second sets its polling code. Profile 0 keeps
    // the factory code 0x02.
    EXPECT_NE(Exchange(command, Command(0x0A, 0x01, {2}))[1], 0);
    EXPECT_NE(Exchange(command, Command(0x04, 0x01, {0x08}, 2))[1], 0);
    const MouseState state = mouse_->State();
    EXPECT_EQ(state.activeProfile, 2);
    EXPECT_EQ(state.profiles[2].pollingCode, 0x08);
    EXPECT_EQ(state.profiles[0].pollingCode, 0x02);
}

TEST_F(VirtualMouseTest, FaultyCommandsAreNeitherCarriedOutNorAcknowledged) {
    struct Case {
        std::string name;
        Bytes report;
        CommandFault fault;
    };
    // Each of these three differs from a valid polling command only in a checksum one too high, or
    // in being one byte short or long.
    Bytes badChecksum = Command(0x04, 0x01, {0x01});
    ++badChecksum[4];
    Bytes shortReport = Command(0x04, 0x01, {0x01});
    shortReport.pop_back();
    Bytes longReport = Command(0x04, 0x01, {0x01});
    longReport.push_back(0);
    // The chunk byte 0x22 is chunk 2 of a 2-chunk command, one past its last, and 0x00 announces
    // no chunks at all. A macro chunk's first byte is one more than its record bytes, so 26 is the
    // most, 0 is invalid, and a chunk before the last must be full.
    const std::vector<Case> cases{
        {"wrong checksum", badChecksum, CommandFault::Checksum},
        {"code 0", Command(0x00, 0x01, {1}), CommandFault::UnknownCode},
        {"unknown code", Command(0x0B, 0x01, {1}), CommandFault::UnknownCode},
        {"one chunk said to be two", Command(0x04, 0x02, {0x01}), CommandFault::Chunk},
        {"buttons as a single report", Command(0x01, 0x01, {0x10, 1, 0}), CommandFault::Chunk},
        {"third chunk of two", Command(0x02, 0x22, {1, 0x3F}), CommandFault::Chunk},
        {"macro chunk past its count", Command(0x10, 0x22, {26, 1}), CommandFault::Chunk},
        {"macro of no chunks", Command(0x10, 0x00, {1, 1}), CommandFault::Chunk},
        {"polling code outside the table", Command(0x04, 0x01, {0x03}), CommandFault::Payload},
        {"lift-off 3", Command(0x05, 0x01, {3}), CommandFault::Payload},
        {"profile 5", Command(0x0A, 0x01, {5}), CommandFault::Payload},
        {"factory reset without 0xFF", Command(0x0F, 0x01, {0}), CommandFault::Payload},
        {"erase without 0xFF", Command(0x11, 0x01, {1}), CommandFault::Payload},
        {"macro chunk of 26 bytes", Command(0x10, 0x01, {27, 1}), CommandFault::Payload},
        {"macro chunk of no length byte", Command(0x10, 0x01, {0, 1}), CommandFault::Payload},
        {"short chunk before the last", Command(0x10, 0x02, {10, 1}), CommandFault::Payload},
        {"macro slot 16 not as 0", Command(0x10, 0x01, {1, 16}), CommandFault::Payload},
        {"31 bytes", shortReport, CommandFault::Length},
        {"33 bytes", longReport, CommandFault::Length},
    };
    StartMouse(Links(false, true, false));
    HidHandle command = CommandHandle(MouseLink::Receiver);
    const MouseState before = mouse_->State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each follows an acknowledged command, so a stale acknowledgement would show.
        ASSERT_NE(Exchange(command, Command(0x09, 0x01, {2}))[1], 0);
        // Only a wrong length stalls the write with -EPIPE; any other fault is taken in full and
        // quietly refused.
        const bool stalls = c.fault == CommandFault::Length;
        EXPECT_EQ(command.SetFeature(c.report), stalls ? -EPIPE : 32);
        // Pre-filling with 0x5A shows whether the device writes the whole reply; a refused command
        // must leave only the id and zeros.
        Bytes ack(32, 0x5A);
        ack[0] = 0x06;
        ASSERT_EQ(command.GetFeature(0x06, ack), 32);
        Bytes unacknowledged(32, 0);
        unacknowledged[0] = 0x06;
        EXPECT_EQ(ack, unacknowledged);
        const auto logged = LastWrite();
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->fault, c.fault);
        EXPECT_EQ(logged->outcome, stalls ? LogOutcome::Stalled : LogOutcome::Refused);
    }
    const MouseState after = mouse_->State();
    EXPECT_EQ(after.activeProfile, before.activeProfile);
    EXPECT_TRUE(after.profiles == before.profiles);
}

TEST_F(VirtualMouseTest, DroppedAcknowledgementsStillCarryTheCommandOut) {
    StartMouse(Links(false, true, false));
    HidHandle command = CommandHandle(MouseLink::Receiver);
    // The next two commands are carried out but answered as unacknowledged. The third is
    // acknowledged normally and echoes code 0x04.
    mouse_->Change([](MouseFirmware& firmware) { firmware.DropAcks(2); });
    const std::array<uint8_t, 3> codes{0x01, 0x04, 0x08};
    std::vector<uint8_t> acks;
    std::vector<uint8_t> stored;
    uint8_t sequence = 1;
    for (const uint8_t code : codes) {
        acks.push_back(Exchange(command, Command(0x04, 0x01, {code}, sequence++))[1]);
        stored.push_back(mouse_->State().profiles[0].pollingCode);
    }
    EXPECT_EQ(acks, (std::vector<uint8_t>{0, 0, 0x04}));
    EXPECT_EQ(stored, (std::vector<uint8_t>{0x01, 0x04, 0x08}));
    std::vector<LogOutcome> outcomes;
    for (const auto& entry : mouse_->Log()) {
        if (!entry.get) {
            outcomes.push_back(entry.outcome);
        }
    }
    EXPECT_EQ(outcomes, (std::vector<LogOutcome>{LogOutcome::AckDropped, LogOutcome::AckDropped,
                                                 LogOutcome::Acknowledged}));
}

TEST_F(VirtualMouseTest, StatusReportsFollowTheMousesOwnChanges) {
    MouseFirmwareOptions options = Links(false, true, false);
    options.battery = 80;
    StartMouse(options);
    Host receiver = Open(MouseLink::Receiver);
    Status status{.battery = 80};
    EXPECT_EQ(receiver.first, status.Report()) << "the first reader learns the state";

    struct Step {
        std::string name;
        std::function<bool(MouseFirmware&)> action;
        std::function<void(Status&)> change;
    };
    // Wraps a DPI button press as a step action that returns whether the press took effect.
    const auto dpi = [](DpiButton button) {
        return [button](MouseFirmware& f) { return f.PressDpi(button); };
    };
    // Presses send a report even when the level cannot move, while setters send one only on a real
    // change, as the end of the test shows. The level walk goes from 1 up to 5, the last enabled
    // level; a cycle from 5 skips the disabled levels and wraps to 0; down at 0 stays.
    const std::vector<Step> steps{
        {"DPI up", dpi(DpiButton::Up), [](Status& s) { s.level = 2; }},
        {"DPI down", dpi(DpiButton::Down), [](Status& s) { s.level = 1; }},
        {"DPI cycle", dpi(DpiButton::Cycle), [](Status& s) { s.level = 2; }},
        {"DPI button 4 (up)", [](MouseFirmware& f) { return f.PressButton(4); },
         [](Status& s) { s.level = 3; }},
        {"DPI up", dpi(DpiButton::Up), [](Status& s) { s.level = 4; }},
        {"DPI up", dpi(DpiButton::Up), [](Status& s) { s.level = 5; }},
        {"DPI up at the last enabled level", dpi(DpiButton::Up), [](Status&) {}},
        {"DPI cycle past the disabled levels", dpi(DpiButton::Cycle),
         [](Status& s) { s.level = 0; }},
        {"DPI down at the first level", dpi(DpiButton::Down), [](Status&) {}},
        {"profile switch", [](MouseFirmware& f) { return f.SwitchProfile(3); },
         [](Status& s) {
             s.profile = 3;
             s.level = 1; // profile 3's own level
         }},
        {"battery",
         [](MouseFirmware& f) {
             f.SetBattery(35);
             return true;
         },
         [](Status& s) { s.battery = 35; }},
        {"charging",
         [](MouseFirmware& f) {
             f.SetCharge(ChargeState::Charging);
             return true;
         },
         [](Status& s) { s.charge = 1; }},
        {"full",
         [](MouseFirmware& f) {
             f.SetCharge(ChargeState::Full);
             return true;
         },
         [](Status& s) {
             // A full charge also reports the battery at 100.
             s.charge = 2;
             s.battery = 100;
         }},
        {"sensor", [](MouseFirmware& f) { return f.SetSensorModel(0x3399); },
         [](Status& s) { s.sensor = 0x99; }},
        {"sensor code outside the table",
         [](MouseFirmware& f) {
             f.SetSensorCode(0x77);
             return true;
         },
         [](Status& s) { s.sensor = 0x77; }},
        {"rate class", [](MouseFirmware& f) { return f.SetRateClass(4); },
         [](Status& s) { s.rateClass = 4; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        bool done = false;
        // The action runs inside Change, and its result is carried out through the captured flag.
        mouse_->Change([&](MouseFirmware& firmware) { done = step.action(firmware); });
        EXPECT_TRUE(done);
        step.change(status);
        EXPECT_EQ(receiver.events->Next(), status.Report());
        // Listening for kQuiet proves that no second report follows.
        EXPECT_FALSE(receiver.events->Next(kQuiet)) << "one report per change";
    }

    // A launch button: pressed, then released.
    mouse_->Change([](MouseFirmware& firmware) { firmware.PressLaunch(4); });
    status.launch = 4;
    EXPECT_EQ(receiver.events->Next(), status.Report());
    status.launch = 0;
    EXPECT_EQ(receiver.events->Next(), status.Report());

    // No change, no report; and the host's own commands are answered, never reported.
    mouse_->Change([](MouseFirmware& firmware) {
        // Both values equal the current ones, so nothing changes and nothing is reported.
        firmware.SetBattery(100);
        firmware.SetSensorCode(0x77);
    });
    EXPECT_NE(Exchange(receiver.command, Command(0x04, 0x01, {0x01}))[1], 0);
    EXPECT_NE(Exchange(receiver.command, Command(0x0A, 0x01, {1}))[1], 0);
    EXPECT_FALSE(receiver.events->Next(kQuiet));
}

TEST_F(VirtualMouseTest, ReportedPollingRateIsWhatTheLinkCarries) {
    struct Case {
        uint8_t rateClass;
        uint8_t cable;
        uint8_t receiver;
    };
    // The profile asks for 8000 Hz.
    const std::vector<Case> cases{{8, 0x14, 0x14}, {4, 0x01, 0x12}, {1, 0x01, 0x01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rateClass));
        MouseFirmwareOptions options = Links(true, true, false);
        options.rateClass = c.rateClass;
        StartMouse(options);
        Host cable = Open(MouseLink::Cable);
        Host receiver = Open(MouseLink::Receiver);
        EXPECT_NE(Exchange(cable.command, Command(0x04, 0x01, {0x14}))[1], 0);
        // A DPI press makes both links send a status report that carries the rate.
        mouse_->Change([](MouseFirmware& firmware) { firmware.PressDpi(DpiButton::Up); });
        const auto fromCable = cable.events->Next();
        const auto fromReceiver = receiver.events->Next();
        ASSERT_TRUE(fromCable && fromReceiver);
        EXPECT_EQ((*fromCable)[3], c.cable);
        EXPECT_EQ((*fromReceiver)[3], c.receiver);
        // Byte 8 echoes the rate class itself.
        EXPECT_EQ((*fromCable)[8], c.rateClass);
    }
}

TEST_F(VirtualMouseTest, SwitchingOffAndUnpluggingAreSeenByTheHost) {
    MouseFirmwareOptions options = Links(false, true, true);
    options.battery = 60;
    StartMouse(options);
    Host receiver = Open(MouseLink::Receiver);
    Host bluetooth = Open(MouseLink::Bluetooth);
    // Two links of three interfaces each.
    EXPECT_EQ(InterfaceCount(), 6u);
    const std::string bluetoothPath = mouse_->SocketPath(MouseLink::Bluetooth);

    // Off: the receiver stays and says so; the Bluetooth connection drops.
    mouse_->Change([](MouseFirmware& firmware) { firmware.PowerOff(); });
    EXPECT_EQ(receiver.events->Next(), kOffline);
    EXPECT_TRUE(bluetooth.events->WaitForEnd());
    EXPECT_FALSE(std::filesystem::exists(bluetoothPath));
    EXPECT_EQ(InterfaceCount(), 3u);
    // A command to the receiver while the mouse is off is logged as not delivered, goes
    // unacknowledged and is not applied.
    EXPECT_EQ(Exchange(receiver.command, Command(0x04, 0x01, {0x01}))[1], 0);
    EXPECT_EQ(LastWrite()->outcome, LogOutcome::NotDelivered);
    EXPECT_EQ(mouse_->State().profiles[0].pollingCode, 0x02);
    bool pressed = true;
    mouse_->Change([&](MouseFirmware& firmware) { pressed = firmware.PressDpi(DpiButton::Up); });
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(receiver.events->Next(kQuiet));

    // On: linked again, and Bluetooth reconnects.
    mouse_->Change([](MouseFirmware& firmware) { firmware.PowerOn(); });
    const Status status{.battery = 60};
    EXPECT_EQ(receiver.events->Next(), status.Report());
    // Asserted first so that a missing Bluetooth socket fails here, not inside Open.
    ASSERT_TRUE(mouse_->IsPlugged(MouseLink::Bluetooth));
    EXPECT_EQ(Open(MouseLink::Bluetooth).first, status.Report());

    // The cable comes and goes: the battery charges meanwhile.
    ASSERT_EQ(mouse_->Plug(MouseLink::Cable), 0);
    // Plugging the cable sets charge 1 in the receiver's status, and the cable's own first report
    // says the same.
    EXPECT_EQ(receiver.events->Next(), (Status{.battery = 60, .charge = 1}.Report()));
    Host cable = Open(MouseLink::Cable);
    EXPECT_EQ(cable.first, (Status{.battery = 60, .charge = 1}.Report()));
    EXPECT_EQ(InterfaceCount(), 9u);
    mouse_->Unplug(MouseLink::Cable);
    EXPECT_TRUE(cable.events->WaitForEnd());
    // Once the cable is unplugged, the receiver reports charge 0 again.
    EXPECT_EQ(receiver.events->Next(), status.Report());

    // The receiver pulled out and put back: a new device, whose first reader hears the state.
    mouse_->Unplug(MouseLink::Receiver);
    EXPECT_TRUE(receiver.events->WaitForEnd());
    // A handle to a removed device fails at once with -ENODEV.
    EXPECT_EQ(receiver.command.SetFeature(Command(0x04, 0x01, {0x01})), -ENODEV);
    ASSERT_EQ(mouse_->Plug(MouseLink::Receiver), 0);
    Host again = Open(MouseLink::Receiver);
    EXPECT_EQ(again.first, status.Report());
    EXPECT_NE(Exchange(again.command, Command(0x04, 0x01, {0x01}))[1], 0);
}

// Action records as the host encodes them: release bit, type, 12-bit delay, value.
Bytes Record(bool release, uint8_t type, uint16_t delay, uint8_t value) {
    // For example, a release of type 3 with delay 4095 (0xFFF) gives 0x80 | 0x30 | 0x0F = 0xBF,
    // then 0xFF, then the value. The type must fit in three bits and the delay in twelve.
    return {static_cast<uint8_t>((release ? 0x80 : 0) | (type << 4) | (delay >> 8)),
            static_cast<uint8_t>(delay & 0xFF), value};
}

// The chunks of one macro upload.
std::vector<Bytes> MacroChunks(uint8_t slot, const Bytes& records, uint8_t firstSequence = 1) {
    // 25 record bytes per chunk, and at least one chunk even with no records: 30 bytes give (30 +
    // 24) / 25 = 2 chunks, and 375 bytes give 15.
    const size_t count = std::max<size_t>(1, (records.size() + 24) / 25);
    std::vector<Bytes> chunks;
    for (size_t i = 0; i < count; ++i) {
        const size_t begin = 25 * i;
        const size_t end = std::min(records.size(), begin + 25);
        // The length byte is one more than the record bytes, 26 for a full chunk. Only the slot's
        // low nibble is sent, so slot 16 goes out as 0.
        Bytes payload{static_cast<uint8_t>(end - begin + 1), static_cast<uint8_t>(slot & 0x0F)};
        payload.insert(payload.end(), records.begin() + static_cast<std::ptrdiff_t>(begin),
                       records.begin() + static_cast<std::ptrdiff_t>(end));
        chunks.push_back(Command(0x10, static_cast<uint8_t>((i << 4) | (count & 0x0F)), payload,
                                 static_cast<uint8_t>(firstSequence + i)));
    }
    return chunks;
}

// Turns {release, type, delay, value} rows into the records the firmware should hold.
std::vector<MacroRecord> Expected(const std::vector<std::array<int, 4>>& records) {
    std::vector<MacroRecord> out;
    for (const auto& r : records) {
        out.push_back({r[0] != 0, static_cast<uint8_t>(r[1]), static_cast<uint16_t>(r[2]),
                       static_cast<uint8_t>(r[3])});
    }
    return out;
}

TEST_F(VirtualMouseTest, MacroUploadsAreReassembledPerSlot) {
    StartMouse(Links(true, false, false));
    HidHandle command = CommandHandle(MouseLink::Cable);
    const auto send = [&](const Bytes& report) { return Exchange(command, report)[1] != 0; };
    // Starts with every macro slot erased.
    ASSERT_TRUE(send(Command(0x11, 0x01, {0xFF})));

    // Ten actions: 30 bytes in two chunks.
    std::vector<std::array<int, 4>> ten;
    Bytes tenBytes;
    for (int i = 0; i < 10; ++i) {
        const std::array<int, 4> r{i % 2, 3, i == 9 ? 4095 : 10 * i, 0x04 + i};
        ten.push_back(r);
        const Bytes bytes = Record(r[0] != 0, static_cast<uint8_t>(r[1]),
                                   static_cast<uint16_t>(r[2]), static_cast<uint8_t>(r[3]));
        tenBytes.insert(tenBytes.end(), bytes.begin(), bytes.end());
    }
    for (const auto& chunk : MacroChunks(1, tenBytes)) {
        ASSERT_TRUE(send(chunk));
    }
    // 125 actions, the most a macro holds: 15 chunks, into slot 16 (sent as 0).
    Bytes longBytes;
    for (int i = 0; i < 125; ++i) {
        const Bytes bytes = Record(false, 1, 0, static_cast<uint8_t>(i));
        longBytes.insert(longBytes.end(), bytes.begin(), bytes.end());
    }
    const auto longChunks = MacroChunks(16, longBytes);
    ASSERT_EQ(longChunks.size(), 15u);
    // The last of the 15 chunks holds records 350 to 374, 25 bytes, so its length byte is 26.
    EXPECT_EQ(longChunks.back()[5], 26);
    for (const auto& chunk : longChunks) {
        ASSERT_TRUE(send(chunk));
    }
    // Only delays: one chunk of no bytes.
    ASSERT_TRUE(send(MacroChunks(2, {})[0]));
    // Out of order, and the last chunk once more (a retry): the same macro.
    const auto swapped = MacroChunks(3, tenBytes);
    // The chunks arrive out of order and the last one arrives twice, yet slot 3 holds the same
    // macro as slot 1.
    ASSERT_TRUE(send(swapped[1]));
    ASSERT_TRUE(send(swapped[0]));
    ASSERT_TRUE(send(swapped[1]));
    // Half an upload.
    ASSERT_TRUE(send(MacroChunks(4, tenBytes)[0]));

    const MouseState state = mouse_->State();
    const auto& macros = state.profiles[0].macros;
    EXPECT_EQ(macros[1].Records(), Expected(ten));
    EXPECT_EQ(macros[3].Records(), Expected(ten));
    // Slot 16 is stored at index 0.
    ASSERT_TRUE(macros[0].Complete());
    const auto records = macros[0].Records();
    ASSERT_EQ(records.size(), 125u);
    EXPECT_EQ(records[124].value, 124);
    EXPECT_EQ(records[124].type, 1);
    EXPECT_TRUE(macros[2].Complete());
    EXPECT_TRUE(macros[2].Records().empty());
    EXPECT_FALSE(macros[4].Complete());
    EXPECT_TRUE(macros[4].Records().empty());
    // Slot 5 was never written.
    EXPECT_TRUE(macros[5].Empty());

    // A new upload into a finished slot replaces it; the erase clears every slot.
    ASSERT_TRUE(send(MacroChunks(1, Record(true, 6, 7, 0xFF))[0]));
    EXPECT_EQ(mouse_->State().profiles[0].macros[1].Records(), Expected({{1, 6, 7, 0xFF}}));
    ASSERT_TRUE(send(Command(0x11, 0x01, {0xFF})));
    const MouseState erased = mouse_->State();
    for (const auto& macro : erased.profiles[0].macros) {
        EXPECT_TRUE(macro.Empty());
    }
}

TEST_F(VirtualMouseTest, FactoryResetRestoresEveryProfile) {
    struct Case {
        uint16_t sensor;
        std::array<uint16_t, 8> dpi;
    };
    const std::vector<Case> cases{
        {0x3399, {0x07, 0x0F, 0x1F, 0x3F, 0x63, 0x63, 0, 0}},
        {0x3212, {0x07, 0x0B, 0x0F, 0x17, 0x22, 0x0D, 0, 0}}, // this sensor's codes are i + 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensor);
        MouseFirmwareOptions options = Links(true, false, false);
        options.sensorModel = c.sensor;
        // Starting on profile 2 checks that a reset goes back to profile 0 and leaves profile 2 at
        // its factory content.
        options.profile = 2;
        StartMouse(options);
        HidHandle command = CommandHandle(MouseLink::Cable);
        const MouseState factory = mouse_->State();
        EXPECT_EQ(factory.profiles[4].dpiX, c.dpi);
        EXPECT_EQ(factory.profiles[4].dpiY, c.dpi);

        uint8_t sequence = 1;
        const auto send = [&](uint8_t code, uint8_t chunk, const Bytes& payload) {
            return Exchange(command, Command(code, chunk, payload, sequence++))[1] != 0;
        };
        // Changes the polling rate, a macro, the active profile and the motion options before the
        // reset; each command must be acknowledged.
        ASSERT_TRUE(send(0x04, 0x01, {0x14}));
        ASSERT_TRUE(send(0x10, 0x01, {4, 1, 0x30, 0, 4}));
        ASSERT_TRUE(send(0x0A, 0x01, {4}));
        ASSERT_TRUE(send(0x08, 0x01, {1, 1, 1}));
        ASSERT_TRUE(send(0x0F, 0x01, {0xFF}));
        const MouseState reset = mouse_->State();
        EXPECT_EQ(reset.activeProfile, 0);
        EXPECT_TRUE(reset.profiles == factory.profiles);
        EXPECT_TRUE(reset.profiles[2] == MouseFirmware::FactoryProfile(c.sensor));
    }
}

TEST_F(VirtualMouseTest, PairingRelinksTheReceiver) {
    // The receiver finds the mouse when the test says so.
    StartMouse(Links(true, true, false), 3600000);
    Host receiver = Open(MouseLink::Receiver);
    HidHandle cable = CommandHandle(MouseLink::Cable);
    // An 8-byte request, id 0xBC then 0x03; the variations near the end show that other bytes or
    // lengths do not pair.
    const Bytes pairing{0xBC, 0x03, 0, 0, 0, 0, 0, 0};
    // The relinked receiver reports the default status with charge 2, the cable being plugged and
    // the battery full.
    const Bytes linked = Status{.charge = 2}.Report();
    const auto found = [&] {
        mouse_->Change([](MouseFirmware& firmware) { firmware.CompletePairing(); });
    };

    // Only the receiver pairs.
    EXPECT_EQ(cable.SetFeature(pairing), 8);
    // The cable takes the request, returning 8, but logs it as ignored, and the receiver sees
    // nothing.
    EXPECT_EQ(LastWrite()->outcome, LogOutcome::Ignored);
    EXPECT_FALSE(receiver.events->Next(kQuiet));

    // The receiver drops its mouse at once and finds it again.
    EXPECT_EQ(receiver.command.SetFeature(pairing), 8);
    EXPECT_EQ(receiver.events->Next(), kOffline);
    // While unlinked, identity byte 5 is 0 and commands go unacknowledged.
    EXPECT_EQ(Identity(receiver.command)[5], 0);
    EXPECT_EQ(Exchange(receiver.command, Command(0x09, 0x01, {4}))[1], 0);
    found();
    EXPECT_EQ(receiver.events->Next(), linked);
    EXPECT_EQ(Identity(receiver.command)[5], 1);
    EXPECT_NE(Exchange(receiver.command, Command(0x09, 0x01, {4}))[1], 0);

    // A mouse that is off cannot be found; it pairs when it is switched on.
    mouse_->Change([](MouseFirmware& firmware) { firmware.PowerOff(); });
    EXPECT_EQ(receiver.events->Next(), kOffline);
    EXPECT_EQ(receiver.command.SetFeature(pairing), 8);
    found();
    // The request stays pending while the mouse is off and completes when it is switched on.
    EXPECT_TRUE(mouse_->State().pairing);
    EXPECT_FALSE(receiver.events->Next(kQuiet));
    mouse_->Change([](MouseFirmware& firmware) { firmware.PowerOn(); });
    EXPECT_EQ(receiver.events->Next(), linked);
    EXPECT_TRUE(mouse_->State().paired);

    // Anything but the pairing request is taken and ignored.
    EXPECT_EQ(receiver.command.SetFeature(Bytes{0xBC, 0x02, 0, 0, 0, 0, 0, 0}), 8);
    EXPECT_EQ(receiver.command.SetFeature(Bytes{0xBC, 0x03, 0, 0, 0, 0, 0, 1}), 8);
    // A request shorter than 8 bytes stalls, like a short command.
    EXPECT_EQ(receiver.command.SetFeature(Bytes{0xBC, 0x03, 0, 0}), -EPIPE);
    EXPECT_FALSE(receiver.events->Next(kQuiet));
    // None of these started a pairing.
    EXPECT_FALSE(mouse_->State().pairing);

    // On its own, the receiver finds the mouse after the pairing delay.
    StartMouse(Links(false, true, false), kPairingDelayMs);
    Host timed = Open(MouseLink::Receiver);
    EXPECT_EQ(timed.command.SetFeature(pairing), 8);
    EXPECT_EQ(timed.events->Next(), kOffline);
    EXPECT_EQ(timed.events->Next(), Status{}.Report());
}

TEST_F(VirtualMouseTest, VanishingLinkDisappearsInTheMiddleOfAnExchange) {
    StartMouse(Links(true, true, false));
    Host cable = Open(MouseLink::Cable);
    Host receiver = Open(MouseLink::Receiver);
    const std::string path = mouse_->SocketPath(MouseLink::Cable);
    // Arms the link to vanish once the next command has been written.
    mouse_->Change([](MouseFirmware& firmware) { firmware.VanishAfterNextSet(); });

    // The command arrives, and the link is gone before it can be acknowledged.
    EXPECT_EQ(cable.command.SetFeature(Command(0x04, 0x01, {0x01})), 32);
    Bytes ack(32, 0);
    ack[0] = 0x06;
    // The write succeeded, but the link is gone before the acknowledgement can be read.
    EXPECT_EQ(cable.command.GetFeature(0x06, ack), -ENODEV);
    EXPECT_TRUE(cable.events->WaitForEnd());
    // The socket file may linger for a moment, so the test polls until it is gone.
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(path); }));
    // The command written before the link vanished was still applied.
    EXPECT_EQ(mouse_->State().profiles[0].pollingCode, 0x01);
    // The mouse lives on through the receiver, off the charger now.
    EXPECT_EQ(receiver.events->Next(), (Status{.rate = 0x01}.Report()));
    EXPECT_NE(Exchange(receiver.command, Command(0x04, 0x01, {0x02}))[1], 0);

    ASSERT_EQ(mouse_->Plug(MouseLink::Cable), 0);
    Host back = Open(MouseLink::Cable);
    EXPECT_NE(Exchange(back.command, Command(0x04, 0x01, {0x08}))[1], 0);
}

TEST_F(VirtualMouseTest, MalformedStatusReports) {
    struct Case {
        MalformedStatus kind;
        Bytes expected;
    };
    Bytes wrongId = Status{}.Report();
    wrongId[0] = 0x03;
    // Eleven fixed bytes, with the rest of the 32 filled with 0xFF.
    Bytes garbage{0x04, 7, 200, 0x77, 255, 9, 0xEE, 99, 9, 0x77, 7};
    garbage.resize(32, 0xFF);
    const std::vector<Case> cases{
        {MalformedStatus::WrongId, wrongId},
        {MalformedStatus::Short, {0x04, 1, 1}},
        {MalformedStatus::Garbage, garbage},
    };
    StartMouse(Links(false, true, false));
    Host receiver = Open(MouseLink::Receiver);
    for (const auto& c : cases) {
        mouse_->Change([&](MouseFirmware& firmware) { firmware.SendMalformedStatus(c.kind); });
        EXPECT_EQ(receiver.events->Next(), c.expected);
    }
}

TEST_F(VirtualMouseTest, PrintShowsSettingsAndTheLogDecodedAndRaw) {
    StartMouse(Links(false, true, false));
    HidHandle command = CommandHandle(MouseLink::Receiver);
    const Bytes report = Command(0x04, 0x01, {0x14});
    Exchange(command, report);
    Bytes bad = Command(0x05, 0x01, {2});
    // With its checksum zeroed this command is refused, yet its value 2 is still decoded in the
    // log as high.
    bad[4] = 0;
    Exchange(command, bad);
    MouseConsole console(*mouse_);
    // Each Exchange logs a SET and a GET, so the log holds four entries numbered from 1, each
    // decoded on one line and followed by its raw bytes.
    const ConsoleReply reply = console.Execute("print");
    ASSERT_TRUE(reply.ok);
    const std::string& text = reply.text;
    const auto has = [&](const std::string& part) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " missing from\n" << text;
    };
    has("receiver: " + mouse_->SocketPath(MouseLink::Receiver));
    has("profile 0 (active):\n");
    has("  polling rate: 0x14 (8000 Hz)\n");
    has("#1 receiver SET 0x06 acknowledged: polling rate 0x14 (8000 Hz)\n    06 04 01 01 20 14 00");
    has("#2 receiver GET 0x06 answered: acknowledgement\n    06 04 01 01 20 00");
    has("#3 receiver SET 0x06 refused (wrong checksum): lift-off 2 (high)\n    06 05 01 01 00 02");
    has("#4 receiver GET 0x06 answered: no acknowledgement\n");
}

TEST_F(VirtualMouseTest, ConsoleCommands) {
    struct Case {
        std::string line;
        bool ok;
        std::function<bool(const VirtualMouse&)> check;
    };
    const auto state = [](const VirtualMouse& mouse) { return mouse.State(); };
    // The lines run in order on one mouse, so later checks depend on earlier ones. "profile next"
    // goes from 0 to 1, later wraps from 4 to 0, and "dpi up" fails while the mouse is off. Extra
    // spaces are tolerated, numbers may be hex, and 256 is out of range for the battery.
    const std::vector<Case> cases{
        {"plug cable", true, [](const VirtualMouse& m) { return m.IsPlugged(MouseLink::Cable); }},
        {"unplug  cable ", true,
         [](const VirtualMouse& m) { return !m.IsPlugged(MouseLink::Cable); }},
        {"plug mouse", false, nullptr},
        {"dpi up", true, [&](const VirtualMouse& m) { return state(m).Active().dpiLevel == 2; }},
        {"dpi sideways", false, nullptr},
        {"profile next", true, [&](const VirtualMouse& m) { return state(m).activeProfile == 1; }},
        {"profile 4", true, [&](const VirtualMouse& m) { return state(m).activeProfile == 4; }},
        {"profile next", true, [&](const VirtualMouse& m) { return state(m).activeProfile == 0; }},
        {"profile 5", false, nullptr},
        {"battery 0x20", true, [&](const VirtualMouse& m) { return state(m).battery == 32; }},
        {"battery 256", false, nullptr},
        {"charge full", true,
         [&](const VirtualMouse& m) { return state(m).charge == ChargeState::Full; }},
        {"sensor 0x3950", true, [&](const VirtualMouse& m) { return state(m).sensorCode == 0x50; }},
        {"sensor 0x1234", false, nullptr},
        {"sensor-code 0", true, [&](const VirtualMouse& m) { return state(m).sensorCode == 0; }},
        {"rate-class 2", false, nullptr},
        {"drop-acks 3", true,
         [](const VirtualMouse& m) {
             return m.Inspect([](const MouseFirmware& f) { return f.AcksToDrop() == 3; });
         }},
        {"vanish-next", true,
         [](const VirtualMouse& m) {
             return m.Inspect([](const MouseFirmware& f) { return f.VanishArmed(); });
         }},
        {"off", true, [&](const VirtualMouse& m) { return !state(m).on; }},
        {"dpi up", false, nullptr}, // nothing to press with
        {"on", true, [&](const VirtualMouse& m) { return state(m).on; }},
        {"bad-status short", true, nullptr},
        {"bad-status loud", false, nullptr},
        {"# a comment", true, nullptr},
        {"", true, nullptr},
        {"launch 17", false, nullptr},
    };
    StartMouse();
    MouseConsole console(*mouse_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ConsoleReply reply = console.Execute(c.line);
        EXPECT_EQ(reply.ok, c.ok) << reply.text;
        EXPECT_FALSE(reply.quit);
        if (c.check) {
            EXPECT_TRUE(c.check(*mouse_));
        }
    }
    // Only quit sets the quit flag.
    EXPECT_TRUE(console.Execute("quit").quit);
}

TEST(VirtualMouseOptions, CommandLine) {
    ProgramOptions options;
    // Values may follow with a space or after '='. An empty result means success; any other result
    // is the error text.
    EXPECT_EQ(ParseProgramOptions({"--links", "cable,bluetooth", "--off", "--battery=80",
                                   "--sensor", "0x3395", "--profile", "3", "--rate-class", "4",
                                   "--heartbeat", "250", "--control", "/tmp/x"},
                                  options),
              "");
    const MouseFirmwareOptions& f = options.mouse.firmware;
    EXPECT_EQ(f.links, (std::array<bool, 3>{true, false, true}));
    EXPECT_FALSE(f.on);
    EXPECT_EQ(f.battery, 80);
    EXPECT_EQ(f.sensorModel, 0x3395);
    EXPECT_EQ(f.profile, 3);
    EXPECT_EQ(f.rateClass, 4);
    EXPECT_EQ(options.mouse.heartbeatMs, 250);
    EXPECT_EQ(options.controlPath, "/tmp/x");

    // Refused: an unknown link name, trailing characters after a number, a missing value, an
    // unknown sensor model, profile 5, rate class 2 and an unknown option.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--links", "cable,usb"},
                                                {"--battery", "101x"},
                                                {"--sensor"},
                                                {"--sensor", "0x1111"},
                                                {"--profile", "5"},
                                                {"--rate-class", "2"},
                                                {"--frobnicate"}}) {
        ProgramOptions ignored;
        EXPECT_NE(ParseProgramOptions(bad, ignored), "") << bad[0];
    }
    ProgramOptions none;
    // "none" clears every link.
    EXPECT_EQ(ParseProgramOptions({"--links", "none"}, none), "");
    EXPECT_EQ(none.mouse.firmware.links, (std::array<bool, 3>{false, false, false}));
}

// The program as a child process with pipes on its standard input and output.
// zelkor9-virtual-mouse as a program, its input and output on pipes.
class Program : public test::PipedProgram {
public:
    // Runs the built program with the given arguments, with kHang bounding every wait.
    explicit Program(const std::vector<std::string>& args)
        : PipedProgram(WithProgram(args), kHang) {}

    // Reads the output until it holds `text`; all of it so far.
    std::string WaitFor(const std::string& text) {
        // ReadUntil stops at the text or after kHang, and the EXPECT then tells which.
        ReadUntil(text);
        EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in\n" << output;
        return output;
    }

private:
    static std::vector<std::string> WithProgram(const std::vector<std::string>& args) {
        std::vector<std::string> all{ZELKOR9_VIRTUAL_MOUSE_EXE};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
};

// Tells whether any bus socket is left, going by the vhid- name prefix.
bool BusIsEmpty(const std::filesystem::path& bus) {
    for (const auto& entry : std::filesystem::directory_iterator(bus)) {
        if (entry.path().filename().string().starts_with("vhid-")) {
            return false;
        }
    }
    return true;
}

TEST_F(VirtualMouseTest, ProgramServesTheBusUntilQuit) {
    // Default links give only a receiver: three interfaces, with the command interface at index 1.
    Program program({"--battery", "70"});
    program.WaitFor("ready\n");
    EXPECT_NE(program.output.find("plugged receiver " + (bus_ / "vhid-04f3-026f-0").string()),
              std::string::npos);
    const auto interfaces = backend_.Enumerate();
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[1].productId, 0x026F);
    HidHandle command = backend_.Open(interfaces[1].path);
    // Polling code 0x11, printed below as 2000 Hz.
    EXPECT_NE(Exchange(command, Command(0x04, 0x01, {0x11}))[1], 0);

    // These are console commands; the print must show the battery charging, the earlier command
    // and two log entries from the one exchange.
    EXPECT_TRUE(program.Send("plug cable\nbattery 40\nprint\n"));
    program.WaitFor("log: 2 entries");
    EXPECT_NE(program.output.find("battery 40% charging"), std::string::npos);
    EXPECT_NE(program.output.find("polling rate 0x11 (2000 Hz)"), std::string::npos);
    EXPECT_EQ(backend_.Enumerate().size(), 6u);

    EXPECT_TRUE(program.Send("quit\n"));
    // quit ends the program with 0 and removes every socket.
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_TRUE(BusIsEmpty(bus_));
}

TEST_F(VirtualMouseTest, ProgramTakesCommandsFromItsFifoAndEndsOnASignal) {
    const std::string fifo = (temp_ / "control").string();
    Program program({"--links", "none", "--control", fifo});
    program.WaitFor("ready\n");
    EXPECT_TRUE(backend_.Enumerate().empty());
    // With its input closed, the program keeps running because the FIFO remains a source of
    // commands.
    program.CloseInput(); // the FIFO keeps it running
    {
        // One line written and closed through the FIFO acts as a console command.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string line = "plug bluetooth\n";
        EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fd);
    }
    // Bluetooth shows up as three interfaces, the first reporting bus 5.
    ASSERT_TRUE(WaitUntil([&] { return backend_.Enumerate().size() == 3; }));
    EXPECT_EQ(backend_.Enumerate()[0].bus, 5);

    // SIGTERM ends the program with 0 and removes the sockets and the FIFO.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_TRUE(BusIsEmpty(bus_));
    EXPECT_FALSE(std::filesystem::exists(fifo));
}

TEST_F(VirtualMouseTest, ProgramRefusesBadArguments) {
    // An unknown link name makes the program exit with usage code 2.
    Program program({"--links", "usb"});
    EXPECT_EQ(program.Wait(), 2);
}

} // namespace
} // namespace zelkor9::vmouse
