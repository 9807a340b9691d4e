/*
 * Implements the descriptor helpers: owned descriptors, deadlines on the steady clock, a poll wait
 * that a cancel descriptor or a deadline ends, non-blocking read, send and connect, and the call
 * gate. ReadSome reads once without waiting, SendAll waits through WaitFor whenever the socket is
 * full, and ConnectUnix retries on a short sleep until its deadline. CallGate keeps its call count
 * and flags under one mutex: each admitted Call raises the count and lowers it on destruction, and
 * Close waits on the condition variable until the count reaches zero.
 */
#include "platform/hid/PosixIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace zelkor9::posix {

// Takes over the other's descriptor and closes the one held before.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// Closes the held descriptor only when valid; close errors are not reported.
void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

Deadline DeadlineAfter(int ms) {
    if (ms < 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool Expired(const Deadline& deadline) {
    return deadline && std::chrono::steady_clock::now() >= *deadline;
}

namespace {

// Rounds up so poll does not wake just before the deadline and spin: 1.2 ms left gives 2, a passed
// deadline 0. The 60 s cap only wakes poll to recompute; no deadline means -1, wait forever.
int PollTimeout(const Deadline& deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60'000));
}

} // namespace

int WaitFor(int fd, short events, int cancelFd, const Deadline& deadline) {
    // The cancel slot is polled only when cancelFd >= 0.
    pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
    const nfds_t count = cancelFd >= 0 ? 2 : 1;
    for (;;) {
        const int timeout = PollTimeout(deadline);
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -errno;
        }
        // Cancel is checked first, so it wins when the device is ready at the same moment.
        if (count == 2 && fds[1].revents != 0) {
            return -ECANCELED;
        }
        if (fds[0].revents != 0) {
            return fds[0].revents;
        }
        // A timeout that has not really expired came from the 60 s cap, so the wait goes on.
        if (ready == 0 && Expired(deadline)) {
            return -ETIMEDOUT;
        }
    }
}

// recv with MSG_DONTWAIT does not block even on a blocking socket; non-sockets fail with ENOTSOCK
// and fall back to read, which depends on the descriptor's own non-blocking mode.
int ReadSome(int fd, std::span<uint8_t> buffer) {
    for (;;) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got >= 0) {
            return static_cast<int>(got);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == ENOTSOCK) { // device nodes: the descriptor itself is non-blocking
            const ssize_t read = ::read(fd, buffer.data(), buffer.size());
            if (read >= 0) {
                return static_cast<int>(read);
            }
            if (errno == EINTR) {
                continue;
            }
        }
        // EWOULDBLOCK and EAGAIN both come back as -EAGAIN; other errors of recv or read are
        // passed on negated.
        return errno == EWOULDBLOCK ? -EAGAIN : -errno;
    }
}

// MSG_NOSIGNAL turns a vanished peer into -EPIPE instead of SIGPIPE. When the socket is full it
// waits for POLLOUT, which cancel or the deadline can end.
int SendAll(int fd, std::span<const uint8_t> bytes, int cancelFd, const Deadline& deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return -errno;
        }
        const int ready = WaitFor(fd, POLLOUT, cancelFd, deadline);
        if (ready < 0) {
            return ready;
        }
    }
    return 0;
}

// The path must leave one byte of sun_path for the terminating zero, which the zeroed address
// supplies.
bool FitsSocketAddress(const std::string& path) {
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

int ConnectUnix(const std::string& path, const Deadline& deadline) {
    if (!FitsSocketAddress(path)) {
        return -ENAMETOOLONG;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    for (;;) {
        // Each attempt starts on a new socket.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd.Valid()) {
            return -errno;
        }
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
            0) {
            return fd.Release();
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        // A full backlog refuses non-blocking connects for now; a listener that never
        // accepts must not hold the caller past its deadline.
        if (error != EAGAIN || Expired(deadline)) {
            return error == EAGAIN ? -ETIMEDOUT : -error;
        }
        // Retries every millisecond until the backlog frees or the deadline passes; with no
        // deadline it keeps trying.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// When eventfd fails, the gate admits no call at all.
CallGate::CallGate() : cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

bool CallGate::Cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool CallGate::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

// The eventfd is never read, so once written it stays readable and every later wait on it returns
// -ECANCELED; a second Cancel writes nothing.
void CallGate::Cancel() {
    std::lock_guard lock(mutex_);
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    if (cancel_.Valid()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_.Get(), &one, sizeof(one));
    }
}

// Cancelling first wakes waiting calls so they leave; setting closed_ stops new admissions. A
// second Close returns false at once without waiting for the first to finish.
bool CallGate::Close() {
    Cancel();
    std::unique_lock lock(mutex_);
    if (closed_) {
        return false;
    }
    closed_ = true;
    idle_.wait(lock, [this] { return calls_ == 0; });
    return true;
}

// A cancelled gate still admits calls until it is closed; those calls then see the cancel in their
// waits.
CallGate::Call::Call(CallGate& gate) : gate_(gate) {
    std::lock_guard lock(gate_.mutex_);
    if (!gate_.closed_ && gate_.cancel_.Valid()) {
        ++gate_.calls_;
        admitted_ = true;
    }
}

// The last call to leave wakes Close.
CallGate::Call::~Call() {
    if (!admitted_) {
        return;
    }
    std::lock_guard lock(gate_.mutex_);
    if (--gate_.calls_ == 0) {
        gate_.idle_.notify_all();
    }
}

} // namespace zelkor9::posix
