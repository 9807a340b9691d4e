#pragma once

// File-descriptor plumbing shared by the HID backends and the virtual device: owned
// descriptors, waits that a Cancel from another thread can cut short, and a gate that lets
// Close wait for calls in progress.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace zelkor9::posix {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// Real time, for the bounds that keep a silent peer from hanging the program; empty means
// no bound.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;
// `ms` < 0: no bound.
Deadline DeadlineAfter(int ms);
bool Expired(const Deadline& deadline);

// Waits until `fd` reports one of `events`, `cancelFd` (when >= 0) is readable, or the
// deadline passes. Returns the revents of `fd` (> 0), -ECANCELED, -ETIMEDOUT or -errno.
// POLLHUP and POLLERR count as ready, so the following read or write tells what happened.
int WaitFor(int fd, short events, int cancelFd, const Deadline& deadline);

// Reads what is there (at most buffer.size()) from a non-blocking descriptor. Returns the
// count, 0 at end of file, -EAGAIN when nothing is there, or -errno.
int ReadSome(int fd, std::span<uint8_t> buffer);
// Sends all of `bytes` on a non-blocking socket, waiting for room as needed. Returns 0, or
// -ECANCELED, -ETIMEDOUT, -EPIPE (peer gone) or -errno; on failure part may have been sent.
int SendAll(int fd, std::span<const uint8_t> bytes, int cancelFd, const Deadline& deadline);

// Connects a non-blocking Unix stream socket to `path`, retrying while the listener's
// backlog is full until the deadline. Returns the socket or -errno (-ENAMETOOLONG when the
// path does not fit a socket address).
int ConnectUnix(const std::string& path, const Deadline& deadline);
// Whether `path` fits a Unix socket address.
bool FitsSocketAddress(const std::string& path);

// Admission of calls on one open device, so Close from one thread can cut short and wait
// for the calls of others before the descriptors go.
class CallGate {
public:
    CallGate();
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // False when the event descriptor could not be made; such a gate admits nothing.
    bool Valid() const { return cancel_.Valid(); }
    // Becomes readable once cancelled; wait on it beside the device.
    int CancelFd() const { return cancel_.Get(); }
    bool Cancelled() const;
    bool IsClosed() const;
    // Sticky: calls in progress and to come see the cancel.
    void Cancel();
    // Cancels, then waits until every admitted call has left. Returns true for the first
    // call only, whose caller then releases the device.
    bool Close();

    // Holds an admission for the duration of one call.
    class Call {
    public:
        explicit Call(CallGate& gate);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        bool Admitted() const { return admitted_; }

    private:
        CallGate& gate_;
        bool admitted_ = false;
    };

private:
    UniqueFd cancel_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    size_t calls_ = 0;
    bool cancelled_ = false;
    bool closed_ = false;
};

} // namespace zelkor9::posix
