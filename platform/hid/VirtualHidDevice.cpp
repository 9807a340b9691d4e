/*
 * Serves one virtual HID device over a Unix stream socket. Start makes the listener ready under a
 * hidden name, links it to the lowest free public name, and hands it to Run on a thread of its
 * own. Run polls an eventfd, the listener and every connection. It turns each decoded request into
 * one reply through AnswerRequest and fans the input reports queued by SendInput out to subscribed
 * connections. pendingMutex_ guards the report queue and the accepting and stopping flags shared
 * with other threads, and a write to the eventfd tells the device thread to look at them.
 */
#include "platform/hid/VirtualHidDevice.h"

#include "platform/hid/PosixIo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelkor9 {

namespace {

using posix::UniqueFd;

// As many input reports as a hidraw node keeps for a reader that falls behind.
constexpr size_t kMaxQueuedInputs = 64;
// A connection with this much unsent is not read from until it drains.
constexpr size_t kMaxQueuedBytes = 1 << 20;
// Once this many connections are open, the listener is left out of poll, so further clients wait
// in the backlog until a connection goes.
constexpr size_t kMaxConnections = 256;
// Bytes read per receive call; the decoder keeps any partial frame until the next call.
constexpr size_t kReceiveChunk = 16 * 1024;
// Start tries public socket numbers from 0 up to one below this.
constexpr uint32_t kMaxSocketNumber = 100000;

// Builds a whole frame of `type` whose payload is just the 32-bit result; it serves both status
// replies and errors.
std::vector<uint8_t> ResultReply(uint8_t type, int32_t result) {
    std::vector<uint8_t> payload;
    vhid::PutI32(payload, result);
    std::vector<uint8_t> frame;
    vhid::AppendFrame(frame, type, payload);
    return frame;
}

// One queued frame. `input` marks an input report, which Queue may drop under pressure; replies
// are never dropped.
struct OutFrame {
    bool input = false;
    std::vector<uint8_t> bytes;
};

// Per-connection state, touched only by the device thread. queuedBytes and queuedInputs count
// every frame in `out`, including a partly sent front frame. sentOfFront is how much of that front
// frame has already gone out.
struct Connection {
    UniqueFd fd;
    vhid::FrameDecoder decoder;
    std::deque<OutFrame> out;
    size_t sentOfFront = 0;
    size_t queuedBytes = 0;
    size_t queuedInputs = 0;
    bool subscribed = false;
    bool dead = false;

    // Appends a frame, first dropping one input report when the input limit is reached. Example:
    // 64 inputs are queued and the front frame, an input, is half sent. The search starts at the
    // second frame and erases the next input, so the count is back to 64 after the push.
    void Queue(OutFrame frame) {
        if (frame.input && queuedInputs == kMaxQueuedInputs) {
            // Drop the oldest input report not already on its way out.
            const auto first = out.begin() + (sentOfFront > 0 ? 1 : 0);
            const auto oldest =
                std::find_if(first, out.end(), [](const OutFrame& f) { return f.input; });
            if (oldest != out.end()) {
                queuedBytes -= oldest->bytes.size();
                --queuedInputs;
                out.erase(oldest);
            }
        }
        queuedBytes += frame.bytes.size();
        queuedInputs += frame.input ? size_t{1} : size_t{0};
        out.push_back(std::move(frame));
    }

    // Sends without blocking until the socket would block or the queue is empty, keeping a partly
    // sent frame's offset for the next call. Any send error other than EINTR, EAGAIN or
    // EWOULDBLOCK marks the connection dead. MSG_NOSIGNAL turns a closed peer into an error
    // instead of SIGPIPE.
    void Flush() {
        while (!out.empty() && !dead) {
            const auto& front = out.front().bytes;
            const ssize_t sent = ::send(fd.Get(), front.data() + sentOfFront,
                                        front.size() - sentOfFront, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR) {
                    continue;
                }
                dead = errno != EAGAIN && errno != EWOULDBLOCK;
                return;
            }
            sentOfFront += static_cast<size_t>(sent);
            // Only a frame sent in full leaves the queue and its counts.
            if (sentOfFront == front.size()) {
                queuedBytes -= front.size();
                queuedInputs -= out.front().input ? size_t{1} : size_t{0};
                out.pop_front();
                sentOfFront = 0;
            }
        }
    }
};

} // namespace

namespace vhid {

// GetFeature expects three payload bytes: the report id, then the requested length read as 16 bits
// at offset 1. A wrong size or a zero length gets -EINVAL, and a length above kMaxFeatureReply is
// cut to it. Example: id 5 with length 9 gives the handler a 9-byte buffer starting with 5. A
// return of 4 sends the result 4 followed by those 4 bytes. A return of 10 becomes -EIO with no
// bytes, and a negative errno is passed on with no bytes.
std::vector<uint8_t> AnswerRequest(const Frame& request, const DeviceInfo& info,
                                   VirtualHidHandler& handler, bool& subscribe) {
    const std::span<const uint8_t> payload = request.payload;
    switch (request.type) {
    case kGetInfo: {
        const auto encoded = EncodeInfo(info);
        // Info that does not encode gets the unknown-type reply with -EINVAL; Start already
        // refuses such info for a device.
        if (!encoded) {
            return ResultReply(kUnknownReply, -EINVAL);
        }
        std::vector<uint8_t> frame;
        AppendFrame(frame, kGetInfo | kReplyFlag, *encoded);
        return frame;
    }
    case kSetFeature:
        if (payload.empty()) {
            return ResultReply(kSetFeature | kReplyFlag, -EINVAL);
        }
        return ResultReply(kSetFeature | kReplyFlag, handler.SetFeature(payload));
    case kGetFeature: {
        const uint8_t replyType = kGetFeature | kReplyFlag;
        if (payload.size() != 3 || GetU16(payload, 1) == 0) {
            return ResultReply(replyType, -EINVAL);
        }
        const uint8_t reportId = payload[0];
        const size_t length = std::min<size_t>(GetU16(payload, 1), kMaxFeatureReply);
        std::vector<uint8_t> report(length, 0);
        report[0] = reportId;
        int result = handler.GetFeature(reportId, report);
        if (result > static_cast<int>(length)) {
            result = -EIO;
        }
        std::vector<uint8_t> body;
        PutI32(body, result);
        if (result > 0) {
            body.insert(body.end(), report.begin(), report.begin() + result);
        }
        std::vector<uint8_t> frame;
        AppendFrame(frame, replyType, body);
        return frame;
    }
    // A repeated subscribe replies 0 again; Run counts the connection as a subscriber only once.
    case kSubscribeInput:
        subscribe = true;
        return ResultReply(kSubscribeInput | kReplyFlag, 0);
    default:
        return ResultReply(kUnknownReply, -EINVAL);
    }
}

} // namespace vhid

// An empty busDir is resolved here once, not again at each Start.
VirtualHidDevice::VirtualHidDevice(vhid::DeviceInfo info, VirtualHidHandler& handler,
                                   std::filesystem::path busDir)
    : info_(std::move(info)), handler_(handler),
      busDir_(busDir.empty() ? vhid::DefaultBusDir() : std::move(busDir)) {}

VirtualHidDevice::~VirtualHidDevice() {
    Stop();
}

// Order matters: the info and the bus folder are checked first, then the listener is bound and
// listening under a hidden name before any public name exists. Failure paths return before the
// thread starts, and the listener's UniqueFd closes it.
int VirtualHidDevice::Start() {
    std::lock_guard lifecycle(lifecycle_);
    // thread_ stays joinable until Stop joins it, so starting a running device returns 0 with
    // nothing changed.
    if (thread_.joinable()) {
        return 0;
    }
    if (!vhid::EncodeInfo(info_)) {
        return -EMSGSIZE;
    }
    if (!vhid::EnsureBusDir(busDir_)) {
        return -EACCES;
    }
    // Hidden names combine the process id with a counter shared by all devices in the process, so
    // no two devices share one.
    static std::atomic<unsigned> serial{0};
    const std::string hidden = (busDir_ / (".vhid-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(serial.fetch_add(1))))
                                   .string();
    // The public name checked here has a six-digit number, wider than any the loop tries, so if it
    // fits, every candidate of that form fits too.
    if (!posix::FitsSocketAddress(hidden) ||
        !posix::FitsSocketAddress((busDir_ / "vhid-0000-0000-100000").string())) {
        return -ENAMETOOLONG;
    }
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.Valid()) {
        return -errno;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, hidden.data(), hidden.size());
    ::unlink(hidden.c_str());
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener.Get(), SOMAXCONN) != 0) {
        const int error = -errno;
        ::unlink(hidden.c_str());
        return error;
    }
    // Only a socket that already listens gets its public name: a host reacting to the new
    // file at once finds it ready. link() fails on a taken name, where rename() would not.
    std::string published;
    // Numbers are tried in rising order, so the first link that succeeds takes the lowest free
    // number. EEXIST moves on to the next number, and any other error stops the search.
    for (uint32_t number = 0; number < kMaxSocketNumber; ++number) {
        const std::string candidate =
            (busDir_ / vhid::FormatSocketName({info_.vendor, info_.product, number})).string();
        if (::link(hidden.c_str(), candidate.c_str()) == 0) {
            published = candidate;
            break;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    // Saved before unlink can overwrite errno; if every number was taken, it holds EEXIST from the
    // last link.
    const int linkError = errno;
    ::unlink(hidden.c_str());
    if (published.empty()) {
        return linkError == EEXIST ? -EEXIST : -linkError;
    }
    // Other threads write this eventfd to end the device thread's wait in poll.
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.Valid()) {
        const int error = -errno;
        ::unlink(published.c_str());
        return error;
    }
    {
        // These are set under the lock, so SendInput and IsRunning see accepting only once the
        // path and the wake descriptor are in place. Reports left over from an earlier run are
        // dropped.
        std::lock_guard lock(pendingMutex_);
        pending_.clear();
        accepting_ = true;
        stopping_ = false;
        socketPath_ = published;
        wakeFd_ = wake.Release();
    }
    // Run takes ownership of the listener. wakeFd_ stays owned by this object, and Stop closes it
    // after the join.
    thread_ = std::thread(&VirtualHidDevice::Run, this, listener.Release(), wakeFd_, published);
    return 0;
}

// Under the lock, accepting goes false so SendInput refuses reports, queued reports are dropped,
// and the wake makes Run see stopping_. The join waits until the lock is released, because Run
// needs pendingMutex_ to read stopping_.
void VirtualHidDevice::Stop() {
    std::lock_guard lifecycle(lifecycle_);
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(pendingMutex_);
        accepting_ = false;
        stopping_ = true;
        pending_.clear();
        Wake();
    }
    thread_.join();
    // SendInput writes wakeFd_ under this lock, so wakeFd_ is closed under it too.
    std::lock_guard lock(pendingMutex_);
    ::close(wakeFd_);
    wakeFd_ = -1;
    socketPath_.clear();
}

// False from the moment Stop begins, even before the thread has ended.
bool VirtualHidDevice::IsRunning() const {
    std::lock_guard lock(pendingMutex_);
    return accepting_;
}

std::string VirtualHidDevice::SocketPath() const {
    std::lock_guard lock(pendingMutex_);
    return socketPath_;
}

// Adds one to the eventfd counter. The result is ignored, because any nonzero counter already
// wakes poll. Both callers hold pendingMutex_.
void VirtualHidDevice::Wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
}

// The report is copied into pending_. The device thread frames it and queues it for subscribers on
// its next wake.
bool VirtualHidDevice::SendInput(std::span<const uint8_t> report) {
    if (report.empty() || report.size() > vhid::kMaxPayload) {
        return false;
    }
    std::lock_guard lock(pendingMutex_);
    if (!accepting_) {
        return false;
    }
    pending_.emplace_back(report.begin(), report.end());
    Wake();
    return true;
}

// Each round rebuilds the poll set: fds[0] is the eventfd, fds[1] the listener, then one entry per
// connection in the order of `connections`. The loop ends on stopping_ or a poll error, other than
// EINTR.
void VirtualHidDevice::Run(int listenFd, int wakeFd, std::string socketPath) {
    UniqueFd listener(listenFd);
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<pollfd> fds;
    std::array<uint8_t, kReceiveChunk> buffer;

    // Reads one chunk and answers every complete frame in it, in order. A malformed frame kills
    // the connection, and replies queued before it stay queued.
    const auto receive = [&](Connection& connection) {
        const int got = posix::ReadSome(connection.fd.Get(), buffer);
        if (got == -EAGAIN) {
            return;
        }
        if (got <= 0) {
            connection.dead = true; // gone; a frame cut short with it is dropped
            return;
        }
        connection.decoder.Append(std::span(buffer.data(), static_cast<size_t>(got)));
        vhid::Frame request;
        for (;;) {
            const auto result = connection.decoder.Next(request);
            if (result == vhid::FrameDecoder::Result::NeedMore) {
                return;
            }
            if (result == vhid::FrameDecoder::Result::Malformed) {
                connection.dead = true;
                return;
            }
            bool subscribe = false;
            connection.Queue(
                OutFrame{false, vhid::AnswerRequest(request, info_, handler_, subscribe)});
            // The subscriber count rises once per connection, however many subscribe requests it
            // sends.
            if (subscribe && !connection.subscribed) {
                connection.subscribed = true;
                subscribers_.fetch_add(1);
            }
        }
    };

    for (;;) {
        fds.clear();
        fds.push_back(pollfd{wakeFd, POLLIN, 0});
        // poll ignores a negative fd, so a full device accepts nothing until a connection goes.
        fds.push_back(
            pollfd{connections.size() < kMaxConnections ? listener.Get() : -1, POLLIN, 0});
        for (const auto& connection : connections) {
            // A connection whose queue has reached kMaxQueuedBytes gets no POLLIN, so no new
            // requests are read from it until Flush drains it below the limit.
            short events = connection->queuedBytes < kMaxQueuedBytes ? POLLIN : 0;
            if (!connection->out.empty()) {
                events = static_cast<short>(events | POLLOUT);
            }
            fds.push_back(pollfd{connection->fd.Get(), events, 0});
        }
        // No timeout: poll waits until a descriptor is ready, and EINTR just starts another round.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            // Reading the eventfd resets its counter, so several wakes are handled in one pass.
            [[maybe_unused]] const ssize_t got = ::read(wakeFd, &count, sizeof(count));
            std::deque<std::vector<uint8_t>> reports;
            {
                std::lock_guard lock(pendingMutex_);
                // Checked before the reports are taken, so Stop ends the loop even while reports
                // are pending.
                if (stopping_) {
                    break;
                }
                reports.swap(pending_);
            }
            for (const auto& report : reports) {
                // Each report is framed once and copied into the queue of every live, subscribed
                // connection.
                std::vector<uint8_t> frame;
                vhid::AppendFrame(frame, vhid::kInput, report);
                for (const auto& connection : connections) {
                    if (connection->subscribed && !connection->dead) {
                        connection->Queue(OutFrame{true, frame});
                    }
                }
            }
        }
        if (fds[1].revents != 0) {
            // Accepts until the listener would block or the limit is reached.
            while (connections.size() < kMaxConnections) {
                const int fd =
                    ::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    break;
                }
                auto connection = std::make_unique<Connection>();
                connection->fd.Reset(fd);
                connections.push_back(std::move(connection));
            }
        }
        // Connections accepted just now have no entry in `fds` yet; they are polled next time.
        for (size_t i = 2; i < fds.size(); ++i) {
            // New connections were only appended and none removed yet, so index i - 2 still
            // matches its fds entry.
            Connection& connection = *connections[i - 2];
            // Hangup and error also go through receive, whose read then reports end of file or
            // failure and marks the connection dead.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                receive(connection);
            }
        }
        // Every connection is flushed each round, so frames queued in this round go out without
        // waiting for POLLOUT.
        for (auto& connection : connections) {
            connection->Flush();
        }
        // Dead connections close here through their UniqueFd, and a dead subscriber lowers the
        // count.
        std::erase_if(connections, [this](const std::unique_ptr<Connection>& connection) {
            if (connection->dead && connection->subscribed) {
                subscribers_.fetch_sub(1);
            }
            return connection->dead;
        });
        connections_.store(static_cast<int>(connections.size()));
    }
    // Unplugged: the file goes before the connections, so a host that reacts to the end of
    // its connection by enumerating no longer finds the device.
    ::unlink(socketPath.c_str());
    // Closing the connections only after the unlink gives each client end of file once the device
    // can no longer be found.
    connections.clear();
    subscribers_.store(0);
    connections_.store(0);
}

} // namespace zelkor9
