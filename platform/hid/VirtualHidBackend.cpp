/*
 * Implements the host side of the virtual HID bus over Unix sockets. Enumerate connects to every
 * correctly named socket in the bus folder, sends each one GET_INFO request and polls them all
 * against a single deadline. It then turns each decoded info into interfaces. Open connects to one
 * socket and wraps it in a VirtualConnection. In a VirtualConnection, requestMutex_ allows one
 * exchange at a time, while Pump lets whichever waiting thread comes first read the socket under
 * mutex_: it queues input reports and parks the expected reply in reply_ for the thread that
 * asked. Watch hands an inotify descriptor and an eventfd to a DirectoryWatch, whose thread calls
 * back when socket files arrive or leave.
 */
#include "platform/hid/VirtualHidBackend.h"

#include "platform/hid/HidPaths.h"
#include "platform/hid/PosixIo.h"
#include "platform/hid/VirtualHidBus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace zelkor9 {

namespace {

using posix::Deadline;
using posix::UniqueFd;

// As many input reports as a hidraw node keeps for a reader that falls behind.
constexpr size_t kMaxQueuedInputs = 64;
// Bytes taken from a socket per read; the buffer is a stack array of the reading thread.
constexpr size_t kReceiveChunk = 16 * 1024;

// Accepts the unknown-type reply and any request type from GET_INFO through SUBSCRIBE_INPUT with
// kReplyFlag set; kInput also has the high bit set but lies above that range.
bool IsReplyType(uint8_t type) {
    return type == vhid::kUnknownReply || (type >= (vhid::kGetInfo | vhid::kReplyFlag) &&
                                           type <= (vhid::kSubscribeInput | vhid::kReplyFlag));
}

// One open connection to a device. Any thread may read from the socket on behalf of all:
// whoever waits first reads, queues input reports and hands a reply to the waiting request,
// so a reader thread and the thread sending feature reports can share one connection.
class VirtualConnection final : public HidDevice {
public:
    VirtualConnection(UniqueFd fd, int replyTimeoutMs)
        : fd_(std::move(fd)), replyTimeoutMs_(replyTimeoutMs) {}
    // Closing cancels first, so calls blocked on this connection return before the descriptor is
    // released.
    ~VirtualConnection() override { Close(); }

    int SetFeature(std::span<const uint8_t> report) override;
    int GetFeature(uint8_t reportId, std::span<uint8_t> out) override;
    int ReadInput(std::span<uint8_t> out) override;
    void Cancel() override;
    void Close() override;
    bool IsOpen() const override { return !gate_.IsClosed(); }

private:
    // Sends one request and waits for its reply. Returns 0 with `reply` set, or -errno.
    int Exchange(uint8_t type, std::span<const uint8_t> payload, vhid::Frame& reply);
    // The i32 of a reply of `expected` type (or of the unknown-type reply); a reply of any
    // other shape ends the connection.
    int ResultOf(const vhid::Frame& reply, uint8_t expected);
    // With `lock` held: receives until `ready()` or failure. Returns 0 or -errno.
    template <class Ready>
    int Pump(std::unique_lock<std::mutex>& lock, Ready ready, const Deadline& deadline);
    void TakeFrames();
    void Fail(int error);
    int ProtocolError();

    // Admits calls, carries the cancel state and the descriptor passed to WaitFor and SendAll, and
    // its Close result decides whether fd_ is released.
    posix::CallGate gate_;
    UniqueFd fd_;
    const int replyTimeoutMs_;
    // Taken before mutex_ and never while mutex_ is held, since ReadInput unlocks mutex_ before
    // calling Exchange.
    std::mutex requestMutex_; // one request/reply exchange at a time

    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    vhid::FrameDecoder decoder_;
    // Reports received while subscribed, oldest first, capped at kMaxQueuedInputs.
    std::deque<std::vector<uint8_t>> inputs_;
    // The reply to the exchange in progress, filled by whichever thread decoded it.
    std::optional<vhid::Frame> reply_;
    // True from just before the request is sent until Pump returns; a reply arriving while this is
    // false and nothing is owed fails the connection.
    bool awaitingReply_ = false;
    size_t owedReplies_ = 0; // replies to requests given up on, dropped when they come
    // True while one thread reads with mutex_ released; the others wait on changed_, so bytes
    // reach decoder_ in the order they were read.
    bool reading_ = false;
    // Input frames that arrive while this is false are discarded.
    bool subscribed_ = false;
    int error_ = 0; // set once the connection is over, never cleared
};

// Callers hold mutex_. Only the first error is kept, so a later failure cannot hide the cause, and
// every waiter is woken to see it.
void VirtualConnection::Fail(int error) {
    if (error_ != 0) {
        return;
    }
    error_ = error;
    if (error == -EPROTO) {
        ::shutdown(fd_.Get(), SHUT_RDWR); // the device sees the connection end
    }
    changed_.notify_all();
}

// Locking wrapper for callers without mutex_; returns -EPROTO, or an error recorded earlier.
int VirtualConnection::ProtocolError() {
    std::lock_guard lock(mutex_);
    Fail(-EPROTO);
    return error_;
}

// Runs with mutex_ held and drains every complete frame. Replies first pay off owedReplies_, so a
// late answer to an abandoned request is dropped rather than taken for the current one. Only then
// does a reply fill reply_. A second reply while reply_ is set fails the connection.
void VirtualConnection::TakeFrames() {
    vhid::Frame frame;
    for (;;) {
        const auto result = decoder_.Next(frame);
        if (result == vhid::FrameDecoder::Result::NeedMore) {
            return;
        }
        if (result == vhid::FrameDecoder::Result::Malformed) {
            Fail(-EPROTO);
            return;
        }
        if (frame.type == vhid::kInput) {
            // A report always holds its id; an empty one would read as end of file.
            if (subscribed_ && !frame.payload.empty()) {
                inputs_.push_back(std::move(frame.payload));
                // With 64 already queued, the 65th push makes 65 and the oldest is dropped,
                // leaving 64.
                if (inputs_.size() > kMaxQueuedInputs) {
                    inputs_.pop_front();
                }
            }
            continue;
        }
        if (IsReplyType(frame.type)) {
            if (owedReplies_ > 0) {
                --owedReplies_;
                continue;
            }
            if (awaitingReply_ && !reply_) {
                reply_ = std::move(frame);
                continue;
            }
        }
        Fail(-EPROTO); // a reply nobody asked for, or a type no device sends
        return;
    }
}

// Checks ready() before error_, so a reply or report decoded before a failure is still delivered.
// The reading thread releases mutex_ only for the wait and the read, then relocks and decodes. End
// of stream or a reset becomes -ENODEV. Its own timeout or cancel returns unless ready() has
// become true, and -EAGAIN loops.
template <class Ready>
int VirtualConnection::Pump(std::unique_lock<std::mutex>& lock, Ready ready,
                            const Deadline& deadline) {
    for (;;) {
        if (ready()) {
            return 0;
        }
        if (error_ != 0) {
            return error_;
        }
        if (gate_.Cancelled()) {
            return -ECANCELED;
        }
        if (reading_) {
            // Another thread is at the socket and will tell us what it finds.
            if (deadline) {
                // An early wake-up only re-checks; after the deadline, a frame decoded meanwhile
                // or a recorded error still wins over -ETIMEDOUT.
                changed_.wait_until(lock, *deadline);
                if (posix::Expired(deadline) && !ready() && error_ == 0) {
                    return -ETIMEDOUT;
                }
            } else {
                // With no deadline, only a notify from the reader, Fail or Cancel ends this wait.
                changed_.wait(lock);
            }
            continue;
        }
        reading_ = true;
        lock.unlock();
        std::array<uint8_t, kReceiveChunk> buffer;
        // Blocks without mutex_ until the socket is readable, the gate's cancel descriptor fires,
        // or the deadline passes.
        int got = posix::WaitFor(fd_.Get(), POLLIN, gate_.CancelFd(), deadline);
        if (got > 0) {
            got = posix::ReadSome(fd_.Get(), buffer);
        }
        lock.lock();
        reading_ = false;
        // Lets a waiting thread take over the socket or see what was just decoded or failed.
        changed_.notify_all();
        if (got > 0) {
            decoder_.Append(std::span(buffer.data(), static_cast<size_t>(got)));
            TakeFrames();
        } else if (got == 0 || got == -ECONNRESET) {
            // A zero-byte read means the device closed its end.
            Fail(-ENODEV);
        } else if (got == -ETIMEDOUT || got == -ECANCELED) {
            return ready() ? 0 : got;
        } else if (got != -EAGAIN) {
            Fail(got);
        }
    }
}

// The frame is encoded before any lock, so an oversized payload fails without touching the
// connection. One deadline covers both sending and waiting. reply_ is cleared and awaitingReply_
// set before sending, so a reply decoded by another thread right after the send is kept for this
// call.
int VirtualConnection::Exchange(uint8_t type, std::span<const uint8_t> payload,
                                vhid::Frame& reply) {
    std::vector<uint8_t> request;
    if (!vhid::AppendFrame(request, type, payload)) {
        return -EMSGSIZE;
    }
    std::lock_guard exchange(requestMutex_);
    const Deadline deadline = posix::DeadlineAfter(replyTimeoutMs_);
    {
        std::lock_guard lock(mutex_);
        if (error_ != 0) {
            return error_;
        }
        if (gate_.Cancelled()) {
            return -ECANCELED;
        }
        awaitingReply_ = true;
        reply_.reset();
    }
    // Sent without mutex_, so reader threads can keep draining the socket meanwhile.
    const int sent = posix::SendAll(fd_.Get(), request, gate_.CancelFd(), deadline);
    std::unique_lock lock(mutex_);
    if (sent < 0) {
        awaitingReply_ = false;
        // Part of the frame may be out; whatever follows would be read as its remainder.
        Fail(sent == -EPIPE || sent == -ECONNRESET ? -ENODEV : sent);
        return error_;
    }
    const int result = Pump(
        lock, [this] { return reply_.has_value(); }, deadline);
    awaitingReply_ = false;
    if (result < 0) {
        if (result == -ETIMEDOUT || result == -ECANCELED) {
            // One timed-out request makes owedReplies_ 1; its late reply returns it to 0, and the
            // next reply goes to the next request.
            ++owedReplies_;
            if (result == -ETIMEDOUT && decoder_.HasPartial()) {
                Fail(-EPROTO); // the device stopped in the middle of a frame
            }
        }
        return result;
    }
    reply = std::move(*reply_);
    reply_.reset();
    return 0;
}

// The unknown-type reply also carries a bare i32, so it is accepted here. Any other type, or a
// payload that is not exactly four bytes, fails the connection.
int VirtualConnection::ResultOf(const vhid::Frame& reply, uint8_t expected) {
    if (reply.type != expected && reply.type != vhid::kUnknownReply) {
        return ProtocolError();
    }
    const auto result = vhid::DecodeResult(reply.payload);
    if (!result) {
        return ProtocolError();
    }
    return *result;
}

// Refuses once closed; the report must be non-empty and fit one payload. The device's i32 is
// returned unchanged.
int VirtualConnection::SetFeature(std::span<const uint8_t> report) {
    posix::CallGate::Call call(gate_);
    if (!call.Admitted()) {
        return -EBADF;
    }
    if (report.empty() || report.size() > vhid::kMaxPayload) {
        return -EINVAL;
    }
    vhid::Frame reply;
    if (const int error = Exchange(vhid::kSetFeature, report, reply); error < 0) {
        return error;
    }
    return ResultOf(reply, vhid::kSetFeature | vhid::kReplyFlag);
}

int VirtualConnection::GetFeature(uint8_t reportId, std::span<uint8_t> out) {
    posix::CallGate::Call call(gate_);
    if (!call.Admitted()) {
        return -EBADF;
    }
    if (out.empty()) {
        return -EINVAL;
    }
    // A reply carries at most this much behind its result; ask for no more.
    const size_t requested = std::min(out.size(), vhid::kMaxFeatureReply);
    // Report id, then the requested length as a little-endian u16: id 5 with a 64-byte buffer
    // sends 05 40 00.
    std::vector<uint8_t> payload{reportId};
    vhid::PutU16(payload, static_cast<uint16_t>(requested));
    vhid::Frame reply;
    if (const int error = Exchange(vhid::kGetFeature, payload, reply); error < 0) {
        return error;
    }
    // A negative result is passed on. A zero or positive one cannot bring a report and counts as a
    // protocol error.
    if (reply.type == vhid::kUnknownReply) {
        const int result = ResultOf(reply, vhid::kUnknownReply);
        return result < 0 ? result : ProtocolError();
    }
    if (reply.type != (vhid::kGetFeature | vhid::kReplyFlag)) {
        return ProtocolError();
    }
    const auto decoded = vhid::DecodeFeatureReply(reply.payload, requested);
    if (!decoded) {
        return ProtocolError();
    }
    // DecodeFeatureReply keeps the report length equal to a positive result and no more than
    // requested, which is at most out.size(), so the copy fits; with a result of zero or less it
    // is empty.
    std::copy(decoded->report.begin(), decoded->report.end(), out.begin());
    return decoded->result;
}

// Returns bytes copied, 0 once the device is gone, or -errno. The first call subscribes. On
// failure subscribed_ is reset, so a later call tries again.
int VirtualConnection::ReadInput(std::span<uint8_t> out) {
    posix::CallGate::Call call(gate_);
    if (!call.Admitted()) {
        return -EBADF;
    }
    if (out.empty()) {
        return -EINVAL;
    }
    std::unique_lock lock(mutex_);
    if (!subscribed_) {
        // Set before asking, so reports sent right behind the reply are kept.
        subscribed_ = true;
        lock.unlock();
        vhid::Frame reply;
        int result = Exchange(vhid::kSubscribeInput, {}, reply);
        if (result == 0) {
            result = ResultOf(reply, vhid::kSubscribeInput | vhid::kReplyFlag);
        }
        lock.lock();
        if (result != 0) {
            subscribed_ = false;
            // A gone device reads as end of file. A positive subscribe result is not a valid
            // answer, so it becomes -EPROTO.
            return result == -ENODEV ? 0 : (result > 0 ? -EPROTO : result);
        }
    }
    // No deadline: only a report, an error or Cancel ends the wait.
    const int result = Pump(
        lock, [this] { return !inputs_.empty(); }, std::nullopt);
    if (result < 0) {
        return result == -ENODEV ? 0 : result;
    }
    const std::vector<uint8_t> report = std::move(inputs_.front());
    inputs_.pop_front();
    // A 10-byte report into a 4-byte buffer returns 4 and loses the other 6.
    const size_t count = std::min(report.size(), out.size());
    std::copy_n(report.begin(), count, out.begin());
    return static_cast<int>(count);
}

// Notifying under mutex_ keeps a thread in Pump that has just checked Cancelled() from missing the
// wake-up; a thread at the socket watches gate_.CancelFd() instead.
void VirtualConnection::Cancel() {
    gate_.Cancel();
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

// Cancels first so blocked calls return; the descriptor is released only when gate_.Close() says
// so.
void VirtualConnection::Close() {
    Cancel();
    if (gate_.Close()) {
        fd_.Reset();
    }
}

// A device being asked for its info during an enumeration.
struct Probe {
    std::string socketPath;
    UniqueFd fd;
    vhid::FrameDecoder decoder;
    std::optional<vhid::DeviceInfo> info;
    // Set on an answer, a bad frame, or a closed or failed socket; Enumerate then stops polling
    // it.
    bool done = false;
};

// Decodes at most one frame, and that first frame ends the probe. info is set only for a GET_INFO
// reply whose payload decodes. -EAGAIN keeps waiting; end of stream or any other read error gives
// up on the device.
void ReceiveInfo(Probe& probe) {
    std::array<uint8_t, kReceiveChunk> buffer;
    const int got = posix::ReadSome(probe.fd.Get(), buffer);
    if (got == -EAGAIN) {
        return;
    }
    if (got <= 0) {
        probe.done = true;
        return;
    }
    probe.decoder.Append(std::span(buffer.data(), static_cast<size_t>(got)));
    vhid::Frame frame;
    switch (probe.decoder.Next(frame)) {
    case vhid::FrameDecoder::Result::NeedMore:
        return;
    case vhid::FrameDecoder::Result::Frame:
        if (frame.type == (vhid::kGetInfo | vhid::kReplyFlag)) {
            probe.info = vhid::DecodeInfo(frame.payload);
        }
        probe.done = true;
        return;
    case vhid::FrameDecoder::Result::Malformed:
        probe.done = true;
        return;
    }
}

// Watches the bus folder from a thread of its own until destroyed.
class DirectoryWatch final : public HidWatch {
public:
    // thread_ is declared last, so every other member is initialised before Run starts.
    DirectoryWatch(std::filesystem::path dir, UniqueFd inotify, UniqueFd stop,
                   HidChangeCallback callback)
        : dir_(std::move(dir)), inotify_(std::move(inotify)), stop_(std::move(stop)),
          callback_(std::move(callback)), thread_([this] { Run(); }) {}

    // The eventfd write makes stop_ readable, which ends WaitFor in Run; the join means the
    // callback cannot still run after destruction.
    ~DirectoryWatch() override {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof(one));
        thread_.join();
    }

private:
    // Ends when stop_ fires or the inotify wait fails. The descriptor is non-blocking, so a read
    // with nothing to read (EAGAIN), or an interrupted one, waits again.
    void Run() {
        // Aligned for inotify_event; one read returns only whole events.
        alignas(inotify_event) std::array<uint8_t, 16 * 1024> buffer;
        for (;;) {
            const int ready = posix::WaitFor(inotify_.Get(), POLLIN, stop_.Get(), std::nullopt);
            if (ready < 0) {
                return; // stopped, or the watch broke
            }
            const ssize_t got = ::read(inotify_.Get(), buffer.data(), buffer.size());
            if (got <= 0) {
                if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                    continue;
                }
                return;
            }
            Dispatch(std::span(buffer.data(), static_cast<size_t>(got)));
        }
    }

    // Each record is an inotify_event header followed by event.len name bytes, padded with zeros,
    // so the next record starts at nameStart + len. The header is copied out with memcpy rather
    // than cast in place, and a record cut short stops the walk. Create or move-in is an arrival,
    // and delete or move-out a removal.
    void Dispatch(std::span<const uint8_t> events) {
        size_t pos = 0;
        while (events.size() - pos >= sizeof(inotify_event)) {
            inotify_event event;
            std::memcpy(&event, events.data() + pos, sizeof(event));
            const size_t nameStart = pos + sizeof(inotify_event);
            if (events.size() - nameStart < event.len) {
                return;
            }
            const auto* nameBytes = reinterpret_cast<const char*>(events.data() + nameStart);
            // strnlen stops at the padding, so the name has no trailing NULs.
            const std::string name(nameBytes, strnlen(nameBytes, event.len));
            pos = nameStart + event.len;
            if (!vhid::ParseSocketName(name)) {
                continue;
            }
            HidChange change;
            if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                change.kind = HidChange::Kind::Arrival;
            } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                change.kind = HidChange::Kind::Removal;
            } else {
                continue;
            }
            change.node = (dir_ / name).string();
            callback_(change);
        }
    }

    std::filesystem::path dir_;
    UniqueFd inotify_;
    UniqueFd stop_;
    HidChangeCallback callback_;
    std::thread thread_;
};

} // namespace

// An empty busDir is resolved here once; later environment changes do not move the bus.
VirtualHidBackend::VirtualHidBackend(VirtualHidOptions options) : options_(std::move(options)) {
    if (options_.busDir.empty()) {
        options_.busDir = vhid::DefaultBusDir();
    }
}

bool VirtualHidBackend::Accepts(std::string_view path) const {
    return VirtualSocketOf(path).has_value();
}

// A path that names no virtual socket gives -EINVAL; connecting is bounded by the reply timeout,
// and its -errno is passed on.
HidHandle VirtualHidBackend::Open(std::string_view path) {
    const auto socket = VirtualSocketOf(path);
    if (!socket) {
        return HidHandle::Failed(-EINVAL);
    }
    const int fd = posix::ConnectUnix(*socket, posix::DeadlineAfter(options_.replyTimeoutMs));
    if (fd < 0) {
        return HidHandle::Failed(fd);
    }
    return HidHandle(std::make_unique<VirtualConnection>(UniqueFd(fd), options_.replyTimeoutMs));
}

std::vector<HidInterfaceInfo> VirtualHidBackend::Enumerate() {
    const auto& dir = options_.busDir;
    if (!vhid::EnsureBusDir(dir)) {
        return {};
    }
    std::vector<std::pair<vhid::SocketName, std::string>> names;
    std::error_code error;
    // The error_code overload does not throw: an unreadable folder sets error and yields no
    // entries.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (const auto parsed = vhid::ParseSocketName(name)) {
            names.emplace_back(*parsed, name);
        }
    }
    // The number is compared as a value, so number 2 sorts before 10, unlike a plain name sort;
    // the full name breaks ties such as "01" and "1".
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.vendor, a.first.product, a.first.number, a.second) <
               std::tie(b.first.vendor, b.first.product, b.first.number, b.second);
    });

    // Every device is asked at once, so a silent one costs one timeout, not one each.
    const Deadline deadline = posix::DeadlineAfter(options_.replyTimeoutMs);
    std::vector<uint8_t> request;
    // One GET_INFO frame with an empty payload, sent unchanged to every device.
    vhid::AppendFrame(request, vhid::kGetInfo, {});
    std::vector<Probe> probes;
    probes.reserve(names.size());
    for (const auto& [parsed, name] : names) {
        Probe probe;
        probe.socketPath = (dir / name).string();
        probe.fd.Reset(posix::ConnectUnix(probe.socketPath, deadline));
        // The shared deadline bounds each connect and send; a device that fails either is skipped.
        if (!probe.fd.Valid() || posix::SendAll(probe.fd.Get(), request, -1, deadline) != 0) {
            continue; // a stale socket file, or a device that does not listen
        }
        probes.push_back(std::move(probe));
    }
    // Each round polls only the probes still waiting. Its timeout is the time left, rounded up, so
    // poll does not return just short of the deadline and spin.
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Probe*> waiting;
        for (Probe& probe : probes) {
            if (!probe.done) {
                fds.push_back(pollfd{probe.fd.Get(), POLLIN, 0});
                waiting.push_back(&probe);
            }
        }
        if (fds.empty() || posix::Expired(deadline)) {
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        // EINTR starts another round with the time left recomputed.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            // Any revents, including hang-up or error, goes to ReceiveInfo, whose read then
            // reports it and marks the probe done.
            if (fds[i].revents != 0) {
                ReceiveInfo(*waiting[i]);
            }
        }
    }

    std::vector<HidInterfaceInfo> interfaces;
    // Probes keep the sorted order, and memberIndex counts across devices: two interfaces from the
    // first device and one from the second get 0, 1 and 2.
    for (const Probe& probe : probes) {
        if (!probe.info) {
            continue;
        }
        const auto& info = *probe.info;
        auto found = InterfacesFromDescriptor(
            info.descriptor, info.bus, info.vendor, info.product,
            [&](int collection) { return VirtualInterfacePath(probe.socketPath, collection); });
        for (auto& item : found) {
            item.memberIndex = static_cast<int>(interfaces.size());
            interfaces.push_back(std::move(item));
        }
    }
    return interfaces;
}

// Returns nullptr with no callback, no usable bus folder, or when either descriptor or the watch
// cannot be made; IN_ONLYDIR refuses a path that is not a folder.
std::unique_ptr<HidWatch> VirtualHidBackend::Watch(HidChangeCallback callback) {
    if (!callback || !vhid::EnsureBusDir(options_.busDir)) {
        return nullptr;
    }
    UniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!inotify.Valid() || !stop.Valid() ||
        ::inotify_add_watch(inotify.Get(), options_.busDir.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR) < 0) {
        return nullptr;
    }
    return std::make_unique<DirectoryWatch>(options_.busDir, std::move(inotify), std::move(stop),
                                            std::move(callback));
}

} // namespace zelkor9
