// The virtual HID bus end to end, in-process: devices served by VirtualHidDevice (or by a
// hand-rolled fake where a device must misbehave), the program's side through the backends.
#include "platform/hid/CombinedHidBackend.h"
#include "platform/hid/EmulatedMouse.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/hid/PosixIo.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/hid/VirtualHidDevice.h"
#include "tests/support/TempDir.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelkor9 {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A bound on waits for other threads, only reached when something is broken.
constexpr auto kHang = 5s;

// WaitUntil polls the predicate about once a millisecond until it holds, and gives false once
// kHang has passed. It checks the predicate before the clock, so a condition that already holds
// returns true at once. Callers wrap it in ASSERT_TRUE or EXPECT_TRUE so that a stuck wait fails
// the test instead of hanging it.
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

// Joins a thread reading `handle`; one still blocked after kHang has lost a report it waits
// for, and is cancelled instead of hanging the test.
void JoinReader(std::thread& reader, std::promise<void>& finished, HidHandle& handle) {
    // A promise's future can be taken only once, so callers must leave the future of `finished` to
    // this function. Cancel makes the blocked ReadInput return, which lets the join below finish
    // even in the failure case.
    if (finished.get_future().wait_for(kHang) != std::future_status::ready) {
        ADD_FAILURE() << "the reader is still waiting for a report";
        handle.Cancel();
    }
    reader.join();
}

// Keeps the feature reports it is sent and returns them by id; an id never sent reads as a
// pattern. Id 0xEE fails, id 0xEF claims more bytes than it was given.
class TestFirmware : public VirtualHidHandler {
public:
    // tag_ seeds the pattern that GetFeature returns for ids never set: byte i from 1 on holds
    // tag_ + i. With tag 30, byte 1 reads 31, which lets TwentyDevicesAtOnce tell the devices
    // apart.
    explicit TestFirmware(uint8_t tag = 0) : tag_(tag) {}

    // The whole report is stored under its first byte, the report id, so a later report with the
    // same id replaces the earlier one. The returned byte count is the result the host sees, which
    // is 32 for the tests' 32-byte reports.
    int SetFeature(std::span<const uint8_t> report) override {
        {
            std::lock_guard lock(mutex_);
            stored_[report[0]] = Bytes(report.begin(), report.end());
        }
        // echoTo is set by a test only after Plug, because it needs the device. From then on every
        // SetFeature also goes out to subscribers as an input report.
        if (echoTo != nullptr) {
            echoTo->SendInput(report); // goes out right behind this reply
        }
        return static_cast<int>(report.size());
    }

    // Two ids misbehave on purpose. 0xEE yields a negative errno, which the host passes through as
    // -EPIPE. 0xEF claims one byte more than the buffer holds, which FeatureReportsRoundTrip
    // expects to surface as -EIO with the caller's buffer untouched.
    int GetFeature(uint8_t reportId, std::span<uint8_t> out) override {
        if (reportId == 0xEE) {
            return -EPIPE;
        }
        if (reportId == 0xEF) {
            return static_cast<int>(out.size()) + 1;
        }
        std::lock_guard lock(mutex_);
        if (const auto it = stored_.find(reportId); it != stored_.end()) {
            // Copies the shorter of the stored report and `out`, and returns how many bytes were
            // copied.
            const size_t count = std::min(out.size(), it->second.size());
            std::copy_n(it->second.begin(), count, out.begin());
            return static_cast<int>(count);
        }
        // Byte 0 is not written here. For id 0xBC and an 8-byte buffer on tag 0, bytes 1 to 7
        // become 1 to 7.
        for (size_t i = 1; i < out.size(); ++i) {
            out[i] = static_cast<uint8_t>(tag_ + i);
        }
        return static_cast<int>(out.size());
    }

    // Not owned; the device it points to must outlive any SetFeature that reaches this handler.
    VirtualHidDevice* echoTo = nullptr;

private:
    const uint8_t tag_;
    // Serialises SetFeature and GetFeature on stored_.
    std::mutex mutex_;
    std::map<uint8_t, Bytes> stored_;
};

// A device written by hand, so it can break the rules: each connection runs `script` on a
// thread of its own with a blocking socket.
class FakeDevice {
public:
    using Script = std::function<void(int fd)>;

    // Creates the bus folder, binds a stream socket at bus/name, listens, and only then starts the
    // acceptor thread, so Accept runs with every member already set up. Bind or listen failures
    // are recorded with EXPECT and do not stop construction.
    FakeDevice(const std::filesystem::path& bus, const std::string& name, Script script)
        : path_((bus / name).string()), script_(std::move(script)) {
        std::filesystem::create_directories(bus);
        listener_.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // `address` is zero-filled, so the path stays NUL-terminated as long as it is shorter than
        // sun_path.
        std::memcpy(address.sun_path, path_.data(), path_.size());
        EXPECT_EQ(
            ::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
            0);
        EXPECT_EQ(::listen(listener_.Get(), 16), 0);
        acceptor_ = std::thread([this] { Accept(); });
    }

    // Teardown runs in a fixed order. First the listener is shut down so accept fails and Accept
    // returns. The acceptor is joined so no connection or thread can be added. Each connection is
    // then shut down so the scripts' blocking reads see end of file, the scripts are joined, and
    // the fds are closed. Unlinking the path lets the next FakeDevice bind the same name, which
    // MalformedReplyEndsTheConnection relies on in every round of its loop.
    ~FakeDevice() {
        ::shutdown(listener_.Get(), SHUT_RDWR); // wakes accept()
        acceptor_.join();
        {
            std::lock_guard lock(mutex_);
            // The lock is not strictly needed once the acceptor is joined, but it keeps every
            // access to connections_ under mutex_.
            for (const int fd : connections_) {
                ::shutdown(fd, SHUT_RDWR);
            }
        }
        // threads_ is read without the lock because the only thread that appends to it has been
        // joined.
        for (auto& thread : threads_) {
            thread.join();
        }
        for (const int fd : connections_) {
            ::close(fd);
        }
        ::unlink(path_.c_str());
    }

    const std::string& Path() const { return path_; }

    // Reads one whole frame; empty at end of file or on a broken header.
    static std::optional<vhid::Frame> ReadFrame(int fd) {
        // Byte 0 is the frame type and the 16-bit value at offset 2 is the payload length. Byte 1
        // is not checked here, even though the host rejects a reply whose byte 1 is set.
        Bytes header(vhid::kHeaderSize);
        if (!ReadExactly(fd, header)) {
            return std::nullopt;
        }
        vhid::Frame frame;
        frame.type = header[0];
        // A zero length skips the second read, since ReadExactly succeeds at once on an empty
        // buffer.
        frame.payload.resize(vhid::GetU16(header, 2));
        if (!ReadExactly(fd, frame.payload)) {
            return std::nullopt;
        }
        return frame;
    }

    // The host may have gone already; then nothing is written.
    static void Write(int fd, const Bytes& bytes) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than a SIGPIPE
        // that would end the test process.
        [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // Builds a complete frame of any type whose payload is `result` encoded by PutI32. This lets a
    // fake answer with a reply the host did or did not ask for.
    static Bytes Reply(uint8_t type, int32_t result) {
        Bytes payload;
        vhid::PutI32(payload, result);
        Bytes frame;
        vhid::AppendFrame(frame, type, payload);
        return frame;
    }

    // Blocks until the host closes the connection; true if it did.
    static bool WaitForEnd(int fd) {
        // Discards bytes one at a time until recv returns 0 or fails. errno is read only when recv
        // failed, because of the short-circuit on got == 0. Any other error, EINTR included, gives
        // false.
        uint8_t byte = 0;
        for (;;) {
            const ssize_t got = ::recv(fd, &byte, 1, 0);
            if (got <= 0) {
                return got == 0 || errno == ECONNRESET;
            }
        }
    }

private:
    // Loops because recv may return fewer bytes than asked. Peer close or an error gives false,
    // and the bytes already read are lost.
    static bool ReadExactly(int fd, Bytes& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::recv(fd, bytes.data() + done, bytes.size() - done, 0);
            if (got <= 0) {
                return false;
            }
            done += static_cast<size_t>(got);
        }
        return true;
    }

    void Accept() {
        for (;;) {
            // The fd comes back blocking, which the scripts expect. Any accept failure ends the
            // loop, not only the one caused by the destructor's shutdown.
            const int fd = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            // mutex_ guards connections_ and threads_ against the destructor's walk over them.
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            threads_.emplace_back([this, fd] { script_(fd); });
        }
    }

    std::string path_;
    Script script_;
    posix::UniqueFd listener_;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
};

class VirtualHidBus : public ::testing::Test {
protected:
    // Points ZELKOR9_HID_DIR at this test's private bus. Devices and backends built without an
    // explicit folder, and CreateSystemHidBackend, use that bus. TearDown removes the variable
    // again so it does not leak into later tests.
    void SetUp() override { ::setenv("ZELKOR9_HID_DIR", bus_.c_str(), 1); }
    void TearDown() override { ::unsetenv("ZELKOR9_HID_DIR"); }

    // A failed Start is recorded, but the device is still returned, so the test goes on and
    // reports later failures as well.
    std::unique_ptr<VirtualHidDevice> Plug(vhid::DeviceInfo info, VirtualHidHandler& handler) {
        auto device = std::make_unique<VirtualHidDevice>(std::move(info), handler);
        EXPECT_EQ(device->Start(), 0);
        return device;
    }

    // Byte 0 is the id and byte i is seed + 3i, truncated to 8 bits. For example, Report(6, 32, 7)
    // starts {6, 10, 13, 16}. `size` must be at least 1.
    static Bytes Report(uint8_t id, size_t size, uint8_t seed) {
        Bytes report(size);
        report[0] = id;
        for (size_t i = 1; i < size; ++i) {
            report[i] = static_cast<uint8_t>(seed + i * 3);
        }
        return report;
    }

    test::TempDir temp_;
    // Initialised from temp_, which is why temp_ is declared first. The folder itself is created
    // by the first backend or device, not here.
    std::filesystem::path bus_ = temp_ / "bus";
};

// The three interfaces every emulated mouse link shows.
std::vector<HidInterfaceInfo> MouseInterfaces(const std::string& socket, uint16_t product) {
    // Bluetooth links report bus 5 and the others bus 3. memberIndex is left at 0 for the caller
    // to number. The #col02 row is the one with a 32-byte feature report, which
    // TwentyDevicesAtOnce checks through featureReportLength.
    const uint16_t bus = product == kEmulatedMouseBluetooth ? 5 : 3;
    return {
        {0, socket + "#col01", bus, 0x04F3, product, 0x0001, 0x02, 8, 0, 0},
        {0, socket + "#col02", bus, 0x04F3, product, 0x000A, 0x01, 0, 0, 32},
        {0, socket + "#col03", bus, 0x04F3, product, 0xFF00, 0x01, 32, 0, 0},
    };
}

TEST_F(VirtualHidBus, EnumerationListsOneInterfacePerCollection) {
    VirtualHidBackend backend;
    EXPECT_TRUE(backend.Enumerate().empty());
    struct stat info {};
    // Enumerating an absent bus both returns nothing and creates the folder, with owner-only
    // access.
    ASSERT_EQ(::stat(bus_.c_str(), &info), 0); // the host made the folder, private
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    TestFirmware firmware;
    auto wired = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    auto receiver = Plug(EmulatedMouseInfo(kEmulatedMouseReceiver), firmware);
    auto bluetooth = Plug(EmulatedMouseInfo(kEmulatedMouseBluetooth), firmware);
    auto wired2 = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    const Bytes keyboardDescriptor{0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75,
                                   0x08, 0x95, 0x08, 0x81, 0x00, 0xC0};
    auto keyboard = Plug({3, 0x046D, 0xC31C, keyboardDescriptor}, firmware);
    // No devices: a socket nobody listens on any more, a plain file, another name.
    {
        posix::UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The socket is bound and then closed at the end of this scope, so a file with a
        // device-like name is left behind with no listener on it.
        const std::string path = (bus_ / "vhid-04f3-0001-0").string();
        std::memcpy(address.sun_path, path.data(), path.size());
        ASSERT_EQ(::bind(stale.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
                  0);
    }
    test::WriteBytes(bus_ / "vhid-04f3-0002-0", {1, 2, 3});
    test::WriteBytes(bus_ / "notes.txt", {1});

    EXPECT_EQ(wired->SocketPath(), (bus_ / "vhid-04f3-026e-0").string());
    EXPECT_EQ(wired2->SocketPath(), (bus_ / "vhid-04f3-026e-1").string());

    // Builds the list in the order Enumerate must return it: the keyboard's single interface, then
    // three interfaces per mouse in the order listed in the loop.
    std::vector<HidInterfaceInfo> expected{
        {0, keyboard->SocketPath() + "#col01", 3, 0x046D, 0xC31C, 0x0001, 0x06, 9, 0, 0}};
    for (const auto* device : {bluetooth.get(), wired.get(), wired2.get(), receiver.get()}) {
        // The product id is read back from the socket's file name rather than written out here.
        // The optional is dereferenced on the assumption that the name parses.
        const auto product =
            vhid::ParseSocketName(std::filesystem::path(device->SocketPath()).filename().string())
                ->product;
        for (auto& item : MouseInterfaces(device->SocketPath(), product)) {
            expected.push_back(item);
        }
    }
    // memberIndex counts across the whole list rather than per device, running from 0 to 12 here.
    for (size_t i = 0; i < expected.size(); ++i) {
        expected[i].memberIndex = static_cast<int>(i);
    }
    EXPECT_EQ(backend.Enumerate(), expected);
}

TEST_F(VirtualHidBus, FeatureReportsRoundTrip) {
    TestFirmware firmware;
    auto device = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    VirtualHidBackend backend;
    // The "#colNN" suffix on the socket path picks which collection of the device the handle
    // addresses.
    HidHandle command = backend.Open(device->SocketPath() + "#col02");
    ASSERT_TRUE(command.IsOpen());
    EXPECT_EQ(command.Error(), 0);

    const Bytes sent = Report(6, 32, 7);
    EXPECT_EQ(command.SetFeature(sent), 32);
    Bytes read(32);
    EXPECT_EQ(command.GetFeature(6, read), 32);
    EXPECT_EQ(read, sent);

    Bytes pairing(8);
    // Id 0xBC was never set, so the reply is TestFirmware's pattern for tag 0.
    EXPECT_EQ(command.GetFeature(0xBC, pairing), 8);
    EXPECT_EQ(pairing, (Bytes{0xBC, 1, 2, 3, 4, 5, 6, 7}));

    // A failed request leaves the caller's buffer exactly as it was.
    Bytes untouched(32, 0x5A);
    EXPECT_EQ(command.GetFeature(0xEE, untouched), -EPIPE);
    EXPECT_EQ(command.GetFeature(0xEF, untouched), -EIO);
    EXPECT_EQ(untouched, Bytes(32, 0x5A));
    EXPECT_EQ(command.SetFeature({}), -EINVAL);
    EXPECT_EQ(command.GetFeature(5, std::span<uint8_t>()), -EINVAL);
    EXPECT_EQ(command.SetFeature(sent), 32); // still in step after the failures

    // Index 9 was never plugged, so the socket is missing and Open reports ENOENT. A path outside
    // the bus's naming gives EINVAL instead.
    EXPECT_EQ(backend.Open((bus_ / "vhid-04f3-026e-9#col02").string()).Error(), -ENOENT);
    EXPECT_EQ(backend.Open("/dev/hidraw0").Error(), -EINVAL);
}

TEST_F(VirtualHidBus, InputReportsArriveInOrderBesideFeatureExchanges) {
    TestFirmware firmware;
    auto device = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    firmware.echoTo = device.get();
    VirtualHidBackend backend;
    // One connection carries both: the reader's input reports must not be taken for
    // replies, nor replies for input reports.
    HidHandle shared = backend.Open(device->SocketPath() + "#col03");
    // A second, separate connection used only for feature reads; it never reads input, so it never
    // subscribes.
    HidHandle command = backend.Open(device->SocketPath() + "#col02");
    // Fewer than a lagging reader's queue holds, so none may be lost.
    constexpr int kReports = 60;
    // 60 reports: 30 sent straight as input and 30 echoed by the firmware from SetFeature calls.
    std::vector<Bytes> received;
    std::promise<void> finished;
    std::thread reader([&] {
        std::array<uint8_t, 32> buffer{};
        for (int i = 0; i < kReports; ++i) {
            const int count = shared.ReadInput(buffer);
            if (count <= 0) {
                break;
            }
            received.emplace_back(buffer.begin(), buffer.begin() + count);
        }
        finished.set_value();
    });
    // The first ReadInput subscribes the connection. Reports sent before that moment would not
    // reach this reader, so the loop waits for the subscription.
    ASSERT_TRUE(WaitUntil([&] { return device->SubscriberCount() == 1; }));

    std::vector<Bytes> expected;
    for (int i = 0; i < kReports; ++i) {
        const auto seed = static_cast<uint8_t>(i);
        if (i % 2 == 0) {
            expected.push_back(Report(4, 32, seed));
            ASSERT_TRUE(device->SendInput(expected.back()));
        } else {
            // Echoed by the firmware as an input report right behind the reply.
            expected.push_back(Report(6, 32, seed));
            // Sent on the same connection that is reading input, so the reply and the echoed input
            // report interleave on one stream.
            EXPECT_EQ(shared.SetFeature(expected.back()), 32);
            Bytes back(32);
            // Reads back on the other connection what the firmware stored for id 6.
            EXPECT_EQ(command.GetFeature(6, back), 32);
            EXPECT_EQ(back, expected.back());
        }
    }
    JoinReader(reader, finished, shared);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(device->ConnectionCount(), 2);
    EXPECT_EQ(device->SubscriberCount(), 1); // the command connection never subscribed
}

TEST_F(VirtualHidBus, ReaderThatFallsBehindLosesOnlyOldReports) {
    TestFirmware firmware;
    auto device = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    VirtualHidBackend backend;
    HidHandle events = backend.Open(device->SocketPath() + "#col03");
    constexpr int kReports = 20000; // far more than the socket and both queues hold
    std::promise<void> flooded;
    std::promise<void> finished;
    std::vector<int> sequence;
    std::thread reader([&] {
        std::array<uint8_t, 32> buffer{};
        // The reader parks after the first report until all 20000 are sent. That makes the socket
        // and queues overflow, and the reader must then see only the newest reports.
        if (events.ReadInput(buffer) > 0) { // subscribes; the first report starts the flood
            flooded.get_future().wait();
            while (events.ReadInput(buffer) > 0) {
                // The sequence number is stored little-endian in bytes 1 and 2. For example, 300
                // goes out as 0x2C, 0x01 and reads back as 44 + 256 = 300.
                sequence.push_back(buffer[1] | (buffer[2] << 8));
                // Stopping at the last number matters: once it arrives no further report comes,
                // and another ReadInput would block until JoinReader cancels it.
                if (sequence.back() == kReports - 1) {
                    break;
                }
            }
        }
        finished.set_value();
    });
    ASSERT_TRUE(WaitUntil([&] { return device->SubscriberCount() == 1; }));
    // A one-byte report that wakes the reader's first ReadInput before the flood starts.
    device->SendInput(Bytes{4});
    for (int i = 0; i < kReports; ++i) {
        Bytes report(32);
        report[0] = 4;
        report[1] = static_cast<uint8_t>(i & 0xFF);
        report[2] = static_cast<uint8_t>(i >> 8);
        device->SendInput(report);
    }
    flooded.set_value();
    JoinReader(reader, finished, events);

    // Together these checks say the last report arrived, some reports were dropped, and the rest
    // came in order without duplicates. adjacent_find on a sorted list finding nothing means the
    // values strictly increase.
    ASSERT_FALSE(sequence.empty());
    EXPECT_EQ(sequence.back(), kReports - 1);
    EXPECT_LT(sequence.size(), size_t{kReports});
    EXPECT_TRUE(std::is_sorted(sequence.begin(), sequence.end()));
    EXPECT_EQ(std::adjacent_find(sequence.begin(), sequence.end()), sequence.end());
}

TEST_F(VirtualHidBus, DeviceAnswersUnknownTypesAndDropsMalformedConnections) {
    TestFirmware firmware;
    const auto info = EmulatedMouseInfo(kEmulatedMouseBluetooth);
    auto device = Plug(info, firmware);
    const int fd = posix::ConnectUnix(device->SocketPath(), posix::DeadlineAfter(1000));
    ASSERT_GE(fd, 0);
    posix::UniqueFd connection(fd);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); // plain blocking reads below
    // One request and its reply on the raw connection. The poll bounds the wait, so the blocking
    // ReadFrame that follows does not hang if the device stays silent.
    const auto exchange = [&](const Bytes& request) {
        EXPECT_EQ(posix::SendAll(fd, request, -1, posix::DeadlineAfter(1000)), 0);
        EXPECT_GT(posix::WaitFor(fd, POLLIN, -1, posix::DeadlineAfter(1000)), 0);
        return FakeDevice::ReadFrame(fd);
    };

    Bytes request;
    // Type 0x42 is a type the device does not handle, so it answers kUnknownReply carrying -EINVAL
    // rather than dropping the connection.
    vhid::AppendFrame(request, 0x42, Bytes{1, 2});
    auto reply = exchange(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, vhid::kUnknownReply);
    EXPECT_EQ(vhid::DecodeResult(reply->payload), -EINVAL);

    request.clear();
    // A malformed GetFeature is answered as a reply to GetFeature, the request type with
    // kReplyFlag set, carrying -EINVAL.
    vhid::AppendFrame(request, vhid::kGetFeature, Bytes{5, 32}); // length cut to one byte
    reply = exchange(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, vhid::kGetFeature | vhid::kReplyFlag);
    EXPECT_EQ(vhid::DecodeResult(reply->payload), -EINVAL);

    request.clear(); // still usable
    vhid::AppendFrame(request, vhid::kGetInfo, {});
    reply = exchange(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, vhid::kGetInfo | vhid::kReplyFlag);
    const auto decoded = vhid::DecodeInfo(reply->payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bus, 5);
    EXPECT_EQ(decoded->vendor, 0x04F3);
    EXPECT_EQ(decoded->product, 0x026D);
    EXPECT_EQ(decoded->descriptor, info.descriptor);

    // Not a frame header: the device ends the connection.
    EXPECT_EQ(posix::SendAll(fd, Bytes{0x02, 0x07, 0x01, 0x00, 0x06}, -1, std::nullopt), 0);
    // The device closing the stream shows up here as end of file or a reset.
    EXPECT_TRUE(FakeDevice::WaitForEnd(fd));
    EXPECT_TRUE(WaitUntil([&] { return device->ConnectionCount() == 0; }));
}

TEST_F(VirtualHidBus, MalformedReplyEndsTheConnection) {
    struct Case {
        std::string name;
        Bytes reply;
        int firstResult;
    };
    // The header declares a 100-byte payload but only two bytes follow.
    Bytes cutShort{0x82, 0x00, 100, 0x00, 0x20, 0x00};
    // firstResult is what the first SetFeature returns. In the "reply nobody asked for" case the
    // first reply matches the request, so the call gets 32, and the unrequested duplicate after it
    // ends the connection.
    const std::vector<Case> cases{
        {"header with reserved byte", {0x82, 0x01, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00}, -EPROTO},
        {"result too short", {0x82, 0x00, 0x02, 0x00, 0x20, 0x00}, -EPROTO},
        {"reply of another request", {0x83, 0x00, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00}, -EPROTO},
        {"type no device sends", {0x91, 0x00, 0x00, 0x00}, -EPROTO},
        {"reply nobody asked for",
         {0x82, 0x00, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00, 0x82, 0x00, 0x04, 0x00, 0x20, 0x00, 0x00,
          0x00},
         32},
        // Length past what was sent, then silence: the request times out and, with the
        // stream stuck inside a frame, the connection is ended.
        {"frame cut short", cutShort, -ETIMEDOUT},
    };
    // Each round builds a fresh FakeDevice under the same name. It is declared after `ended`, so
    // it is destroyed first, and its script thread is joined before the promise it writes to goes
    // away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<bool> ended;
        // Answers exactly one request with the case's bytes, then reports whether the host closed
        // the connection.
        FakeDevice fake(bus_, "vhid-1234-5678-0", [&](int fd) {
            if (FakeDevice::ReadFrame(fd)) {
                FakeDevice::Write(fd, c.reply);
            }
            ended.set_value(FakeDevice::WaitForEnd(fd));
        });
        VirtualHidBackend backend({bus_, 100});
        HidHandle handle = backend.Open(fake.Path() + "#col01");
        const Bytes report = Report(6, 32, 0);
        EXPECT_EQ(handle.SetFeature(report), c.firstResult);
        auto future = ended.get_future();
        // The host must close the connection on its own after the bad reply; otherwise the script
        // waits until FakeDevice's destructor shuts the connection down.
        ASSERT_EQ(future.wait_for(kHang), std::future_status::ready);
        EXPECT_TRUE(future.get());
        // Once ended, the handle stays broken: every later call gives -EPROTO rather than
        // reconnecting.
        EXPECT_EQ(handle.SetFeature(report), -EPROTO);
        std::array<uint8_t, 32> buffer{};
        EXPECT_EQ(handle.ReadInput(buffer), -EPROTO);
    }
}

TEST_F(VirtualHidBus, UnknownTypeReplyFromTheDeviceIsItsResult) {
    // Every request gets kUnknownReply with -EINVAL. The host passes this on as each call's result
    // and keeps the connection, unlike the malformed replies above.
    FakeDevice fake(bus_, "vhid-1234-5678-0", [](int fd) {
        while (FakeDevice::ReadFrame(fd)) {
            FakeDevice::Write(fd, FakeDevice::Reply(vhid::kUnknownReply, -EINVAL));
        }
    });
    VirtualHidBackend backend;
    HidHandle handle = backend.Open(fake.Path());
    std::array<uint8_t, 32> buffer{};
    EXPECT_EQ(handle.SetFeature(Report(6, 32, 0)), -EINVAL);
    EXPECT_EQ(handle.GetFeature(6, buffer), -EINVAL);
    EXPECT_EQ(handle.ReadInput(buffer), -EINVAL);
    EXPECT_EQ(handle.SetFeature(Report(6, 32, 0)), -EINVAL); // the connection stays usable
}

TEST_F(VirtualHidBus, SilentDeviceCostsOneTimeoutAndItsLateReplyIsDropped) {
    // Never answers: an enumeration still lists the others, within its one timeout.
    FakeDevice silent(bus_, "vhid-1234-5678-0", [](int fd) {
        while (FakeDevice::ReadFrame(fd)) {
        }
    });
    // A shared_future lets every connection to the slow device wait on the same signal, including
    // the one that Enumerate opens.
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    // Answers the first request only after `go`, with 111, then answers a second request with 222.
    // Receiving 222 second proves the late 111 was dropped rather than taken as the second reply.
    FakeDevice slow(bus_, "vhid-1234-5679-0", [&](int fd) {
        if (!FakeDevice::ReadFrame(fd)) {
            return;
        }
        goSignal.wait();
        FakeDevice::Write(fd, FakeDevice::Reply(0x82, 111));
        if (FakeDevice::ReadFrame(fd)) {
            FakeDevice::Write(fd, FakeDevice::Reply(0x82, 222));
        }
    });
    TestFirmware firmware;
    auto mouse = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    VirtualHidBackend backend({bus_, 100});
    const auto start = std::chrono::steady_clock::now();
    const auto interfaces = backend.Enumerate();
    // Neither unresponsive fake holds enumeration near kHang, and only the real mouse's three
    // interfaces are listed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHang);
    EXPECT_EQ(interfaces.size(), 3u);

    HidHandle handle = backend.Open(slow.Path());
    const Bytes report = Report(6, 32, 0);
    // `go` is still unset, so the request times out.
    EXPECT_EQ(handle.SetFeature(report), -ETIMEDOUT);
    go.set_value();
    EXPECT_EQ(handle.SetFeature(report), 222);
}

TEST_F(VirtualHidBus, UnplugEndsABlockingReadAndPlugBringsTheDeviceBack) {
    TestFirmware firmware;
    auto device = Plug(EmulatedMouseInfo(kEmulatedMouseReceiver), firmware);
    const std::string path = device->SocketPath();
    VirtualHidBackend backend;
    HidHandle events = backend.Open(path + "#col03");
    HidHandle command = backend.Open(path + "#col02");
    std::promise<int> readResult;
    auto read = readResult.get_future();
    std::thread reader([&] {
        std::array<uint8_t, 32> buffer{};
        readResult.set_value(events.ReadInput(buffer));
    });
    ASSERT_TRUE(WaitUntil([&] { return device->SubscriberCount() == 1; }));

    // Stop ends the blocked read with 0, removes the socket file, and makes handles already open
    // fail with -ENODEV.
    device->Stop();
    ASSERT_EQ(read.wait_for(kHang), std::future_status::ready);
    EXPECT_EQ(read.get(), 0);
    reader.join();
    EXPECT_FALSE(std::filesystem::exists(path));
    const Bytes report = Report(6, 32, 0);
    EXPECT_EQ(command.SetFeature(report), -ENODEV);
    EXPECT_TRUE(backend.Enumerate().empty());

    // Restarting reuses the same socket path, because index 0 is free again.
    ASSERT_EQ(device->Start(), 0);
    EXPECT_EQ(device->SocketPath(), path);
    EXPECT_EQ(backend.Enumerate().size(), 3u);
    EXPECT_EQ(command.SetFeature(report), -ENODEV); // an old handle stays dead
    HidHandle again = backend.Open(path + "#col02");
    EXPECT_EQ(again.SetFeature(report), 32);
}

TEST_F(VirtualHidBus, CancelOrCloseFromAnotherThreadUnblocksARead) {
    TestFirmware firmware;
    auto device = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    VirtualHidBackend backend;
    // The loop runs twice with the same device, once calling Cancel and once calling Close.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "Close" : "Cancel");
        HidHandle events = backend.Open(device->SocketPath() + "#col03");
        std::promise<int> readResult;
        auto read = readResult.get_future();
        std::thread reader([&] {
            std::array<uint8_t, 32> buffer{};
            readResult.set_value(events.ReadInput(buffer));
        });
        ASSERT_TRUE(WaitUntil([&] { return device->SubscriberCount() == 1; }));
        if (close) {
            events.Close();
        } else {
            events.Cancel();
        }
        ASSERT_EQ(read.wait_for(kHang), std::future_status::ready);
        // Both ways unblock the read with -ECANCELED.
        EXPECT_EQ(read.get(), -ECANCELED);
        reader.join();
        // After Cancel the handle stays open but refuses work with -ECANCELED. After Close it is
        // closed and calls give -EBADF.
        EXPECT_EQ(events.IsOpen(), !close);
        EXPECT_EQ(events.SetFeature(Report(6, 32, 0)), close ? -EBADF : -ECANCELED);
        // Closing in both rounds, then waiting for the device to drop the connection, keeps
        // SubscriberCount at 1 in the next round.
        events.Close();
        EXPECT_TRUE(WaitUntil([&] { return device->ConnectionCount() == 0; }));
    }
}

TEST_F(VirtualHidBus, WatchReportsDevicesComingAndGoing) {
    VirtualHidBackend backend;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<HidChange> changes;
    std::thread::id callbackThread;
    // The callback runs on a thread other than the test's, as checked at the end, so every shared
    // variable is touched under `mutex`.
    auto watch = backend.Watch([&](const HidChange& change) {
        std::lock_guard lock(mutex);
        callbackThread = std::this_thread::get_id();
        changes.push_back(change);
        changed.notify_all();
    });
    ASSERT_NE(watch, nullptr);
    // Gives true once at least `count` changes have arrived, or false after kHang.
    const auto waitFor = [&](size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kHang, [&] { return changes.size() >= count; });
    };

    // Written before the first device, so if it produced a notification it would show up as
    // changes[0].
    test::WriteBytes(bus_ / "notes.txt", {1}); // not a device: no notification
    TestFirmware firmware;
    auto first = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    const std::string firstPath = first->SocketPath();
    // Waiting after each step pins the order of arrival, removal and arrival.
    ASSERT_TRUE(waitFor(1));
    first->Stop();
    ASSERT_TRUE(waitFor(2));
    auto second = Plug(EmulatedMouseInfo(kEmulatedMouseReceiver), firmware);
    ASSERT_TRUE(waitFor(3));

    // Held while reading, since the callback thread may still be running.
    std::lock_guard lock(mutex);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].kind, HidChange::Kind::Arrival);
    EXPECT_EQ(changes[0].node, firstPath);
    EXPECT_EQ(changes[1].kind, HidChange::Kind::Removal);
    EXPECT_EQ(changes[1].node, firstPath);
    EXPECT_EQ(changes[2].kind, HidChange::Kind::Arrival);
    EXPECT_EQ(changes[2].node, second->SocketPath());
    EXPECT_NE(callbackThread, std::this_thread::get_id());
}

TEST_F(VirtualHidBus, TwentyDevicesAtOnce) {
    constexpr int kDevices = 20;
    // Each device gets its own firmware, with tag i * 10, and its own product id, 0x1000 + i.
    std::vector<std::unique_ptr<TestFirmware>> firmware;
    std::vector<std::unique_ptr<VirtualHidDevice>> devices;
    for (int i = 0; i < kDevices; ++i) {
        firmware.push_back(std::make_unique<TestFirmware>(static_cast<uint8_t>(i * 10)));
        vhid::DeviceInfo info = EmulatedMouseInfo(kEmulatedMouseWired);
        info.product = static_cast<uint16_t>(0x1000 + i);
        devices.push_back(Plug(info, *firmware.back()));
    }
    VirtualHidBackend backend;
    const auto interfaces = backend.Enumerate();
    ASSERT_EQ(interfaces.size(), size_t{3 * kDevices});

    std::vector<HidHandle> handles;
    for (int i = 0; i < kDevices; ++i) {
        // Index 3i + 1 is the col02 interface of the device with product 0x1000 + i. The productId
        // check confirms that enumeration keeps this order.
        const auto& command = interfaces[static_cast<size_t>(3 * i + 1)];
        EXPECT_EQ(command.productId, 0x1000 + i);
        EXPECT_EQ(command.featureReportLength, 32);
        handles.push_back(backend.Open(command.path));
    }
    for (int i = 0; i < kDevices; ++i) {
        Bytes identity(32);
        ASSERT_EQ(handles[static_cast<size_t>(i)].GetFeature(5, identity), 32);
        EXPECT_EQ(identity[0], 5);
        // Byte 1 of the pattern is the tag plus 1. For i = 3 that is 31, which shows each handle
        // reached its own device.
        EXPECT_EQ(identity[1], static_cast<uint8_t>(i * 10 + 1)) << i;
    }
    for (const auto& device : devices) {
        // Each device shows only the one connection of its handle, even though Enumerate also
        // queried every device.
        EXPECT_EQ(device->ConnectionCount(), 1);
    }
}

TEST_F(VirtualHidBus, CombinedBackendNumbersAcrossItsBackends) {
    const auto otherBus = temp_ / "other";
    TestFirmware firmware;
    auto here = Plug(EmulatedMouseInfo(kEmulatedMouseWired), firmware);
    // Given its folder explicitly, so it lives outside the bus named by the environment.
    VirtualHidDevice there(EmulatedMouseInfo(kEmulatedMouseReceiver), firmware, otherBus);
    ASSERT_EQ(there.Start(), 0);

    // Order matters: hidraw first, then the environment's bus, then otherBus, which fixes where
    // each backend's entries appear in the combined list.
    std::vector<std::unique_ptr<HidBackend>> parts;
    parts.push_back(std::make_unique<HidrawBackend>());
    parts.push_back(std::make_unique<VirtualHidBackend>());
    parts.push_back(std::make_unique<VirtualHidBackend>(VirtualHidOptions{otherBus, 1000}));
    CombinedHidBackend combined(std::move(parts));

    // Whatever hidraw devices this machine has come first; the virtual ones follow.
    const auto all = combined.Enumerate();
    // Three interfaces here and three there, plus whatever hidraw nodes this machine has.
    ASSERT_GE(all.size(), 6u);
    for (size_t i = 0; i < all.size(); ++i) {
        // Numbering runs on across the parts rather than restarting for each backend.
        EXPECT_EQ(all[i].memberIndex, static_cast<int>(i));
    }
    // The virtual entries are the last six: this bus's col01 to col03, then otherBus's, so first +
    // 4 is the other device's col02.
    const size_t first = all.size() - 6;
    EXPECT_EQ(all[first].path, here->SocketPath() + "#col01");
    EXPECT_EQ(all[first + 4].path, there.SocketPath() + "#col02");

    HidHandle command = combined.Open(all[first + 4].path);
    EXPECT_EQ(command.SetFeature(Report(6, 32, 0)), 32);
    // A hidraw-style path whose node does not exist gives ENOENT. A path no part recognises gives
    // EINVAL.
    EXPECT_EQ(combined.Open("/dev/hidraw999#vid_04f3&pid_026e&col02").Error(), -ENOENT);
    EXPECT_EQ(combined.Open("/nowhere/device").Error(), -EINVAL);
    EXPECT_NE(combined.Watch([](const HidChange&) {}), nullptr);

    // The program's own backend finds the devices of the bus the environment names.
    const auto system = CreateSystemHidBackend()->Enumerate();
    ASSERT_GE(system.size(), 3u);
    // The system backend's last entry is this bus's col03, so the device on otherBus is not in its
    // list.
    EXPECT_EQ(system.back().path, here->SocketPath() + "#col03");
}

} // namespace
} // namespace zelkor9
