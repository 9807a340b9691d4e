/*
 * Keeps one instance per user across processes. Acquire takes a flock on a lock file named after
 * the mutex name, inside a private runtime folder. BecomeFirst then listens on a socket named
 * after the window class and runs ListenLoop on a thread. A later start instead uses SendToHolder:
 * it connects, sends a frame carrying the message, waits for the acknowledgement and retries until
 * its deadline. The listener thread serves one client at a time and posts each message to the loop
 * through a shared Delivery, which Release deactivates before joining the thread and removing its
 * own socket file.
 */
#include "platform/instance/UnixSingleInstance.h"

#include "platform/hid/PosixIo.h"
#include "platform/loop/EventLoop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelkor9 {

namespace {

// Leads every frame; DecodeInstanceFrame rejects a frame whose first four bytes differ.
constexpr std::array<uint8_t, 4> kFrameMagic{'Z', '9', 'M', 1};
// An encoded name longer than 64 characters is cut to its first 40, then gets '~' and 16 hex
// digits of a hash of the whole name, 57 characters in all.
constexpr size_t kMaxEncodedName = 64;
constexpr size_t kKeptWhenShortened = 40;
constexpr int kListenBacklog = 16;
// Between attempts to reach a holder that is starting up or going away.
constexpr int kRetryMs = 10;

// Every byte outside this set, '%' included, is written as %XX, so distinct names encode
// distinctly unless shortened.
bool KeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// A 64-bit hash that xors each byte in, then multiplies. It tells apart long names that share
// their first 40 encoded characters.
uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Writes `digits` uppercase hex digits, most significant first; digits 2 and value 0x2F give "2F".
void AppendHex(std::string& out, uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kHex[(value >> shift) & 0xF]);
    }
}

// The uid of the process at the other end of a Unix socket; empty when unknown.
std::optional<uid_t> PeerUid(int fd) {
    // A reply of the wrong size counts as unknown, the same as a failed call.
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.uid;
}

// Reads exactly buffer.size() bytes, or fails (end of file, timeout, cancel, error).
bool ReadExactly(int fd, std::span<uint8_t> buffer, int cancelFd, const posix::Deadline& deadline) {
    // Only EAGAIN leads to a wait; end of file or any other read error fails at once.
    size_t got = 0;
    while (got < buffer.size()) {
        const int n = posix::ReadSome(fd, buffer.subspan(got));
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || n != -EAGAIN) {
            return false;
        }
        if (posix::WaitFor(fd, POLLIN, cancelFd, deadline) < 0) {
            return false;
        }
    }
    return true;
}

// poll with no descriptors only sleeps for `ms` milliseconds.
void PauseMs(int ms) {
    ::poll(nullptr, 0, ms);
}

// lstat, so a symlink gives its own inode. 0 means unknown, and Release then removes nothing.
uint64_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(info.st_ino);
}

} // namespace

// What the listener thread shares with the loop thread: the handler and whether it may
// still run. Only the loop thread reads or changes it; posted tasks keep it alive.
struct UnixSingleInstance::Delivery {
    InstanceMessageHandler handler;
    // Release clears this, so tasks already posted run nothing.
    bool active = true;
};

// lstat rejects a symlink even to a good folder. The folder must belong to the effective uid and
// have no group or other permission bits.
bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (folder.empty() || ::lstat(folder.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Example: an unusable runtimeDir, no fallbackBase and effective uid 1000 give /tmp/zelkor9-1000.
// That folder is made with mode 0700 if absent and is used only if it then passes the check.
std::optional<std::filesystem::path>
PrivateRuntimeFolder(const std::filesystem::path& runtimeDir,
                     const std::filesystem::path& fallbackBase) {
    if (runtimeDir.is_absolute() && IsPrivateFolder(runtimeDir)) {
        return runtimeDir;
    }
    const std::filesystem::path base = fallbackBase.empty() ? "/tmp" : fallbackBase;
    const std::filesystem::path own = base / ("zelkor9-" + std::to_string(::geteuid()));
    // An existing folder is judged below, whoever made it; mkdir never changes it.
    ::mkdir(own.c_str(), 0700);
    if (IsPrivateFolder(own)) {
        return own;
    }
    return std::nullopt;
}

// Example: the name "a b" becomes "a%20b", so prefix "zelkor9-" and suffix ".lock" give
// "zelkor9-a%20b.lock". An empty name gives just the prefix and suffix.
std::string InstanceFileName(std::string_view prefix, std::string_view name,
                             std::string_view suffix) {
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsIs(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            AppendHex(encoded, byte, 2);
        }
    }
    // Length is judged after percent-encoding, so a 22-byte name with every byte encoded, 66
    // characters, is shortened too.
    if (encoded.size() > kMaxEncodedName) {
        encoded.resize(kKeptWhenShortened);
        encoded.push_back('~');
        AppendHex(encoded, Fnv1a(name), 16);
    }
    std::string result(prefix);
    result += encoded;
    result += suffix;
    return result;
}

// Bytes 4 to 7 hold the message, least significant byte first; any further bytes stay zero.
std::array<uint8_t, kInstanceFrameSize> EncodeInstanceFrame(uint32_t message) {
    std::array<uint8_t, kInstanceFrameSize> frame{};
    std::memcpy(frame.data(), kFrameMagic.data(), kFrameMagic.size());
    for (size_t i = 0; i < 4; ++i) {
        frame[4 + i] = static_cast<uint8_t>(message >> (8 * i));
    }
    return frame;
}

// Accepts only exactly kInstanceFrameSize bytes with the leading bytes intact.
std::optional<uint32_t> DecodeInstanceFrame(std::span<const uint8_t> bytes) {
    if (bytes.size() != kInstanceFrameSize ||
        std::memcmp(bytes.data(), kFrameMagic.data(), kFrameMagic.size()) != 0) {
        return std::nullopt;
    }
    uint32_t message = 0;
    for (size_t i = 0; i < 4; ++i) {
        message |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
    }
    return message;
}

UnixSingleInstance::UnixSingleInstance(EventLoop& loop, UnixInstanceOptions options)
    : loop_(loop), options_(std::move(options)) {}

UnixSingleInstance::~UnixSingleInstance() {
    Release();
}

bool UnixSingleInstance::Holds() const {
    return holds_;
}

// A non-blocking exclusive flock, retried on EINTR. On failure errno is left for the caller, which
// tells EWOULDBLOCK (held elsewhere) from other errors.
bool UnixSingleInstance::TryLock() {
    while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

InstanceRole UnixSingleInstance::Acquire(std::string_view mutexName, std::string_view windowClass,
                                         uint32_t message, InstanceMessageHandler onMessage) {
    if (acquired_) {
        return InstanceRole::Unreachable;
    }
    acquired_ = true;

    std::filesystem::path runtimeDir = options_.runtimeDir;
    if (runtimeDir.empty()) {
        // The environment is consulted only when the options give no runtime folder.
        if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env != nullptr) {
            runtimeDir = env;
        }
    }
    const std::optional<std::filesystem::path> folder =
        PrivateRuntimeFolder(runtimeDir, options_.fallbackBase);
    if (!folder) {
        return InstanceRole::Unguarded;
    }
    const std::filesystem::path lockPath =
        *folder / InstanceFileName("zelkor9-", mutexName, ".lock");
    // O_NOFOLLOW refuses a symlink at the lock path. The descriptor stays open for as long as the
    // name is held, since closing it releases the flock.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        return InstanceRole::Unguarded;
    }
    lockPath_ = lockPath;
    socketPath_ = *folder / InstanceFileName("zelkor9-", windowClass, ".sock");

    if (TryLock()) {
        BecomeFirst(std::move(onMessage));
        return InstanceRole::First;
    }
    // A lock failure other than contention runs unguarded rather than reporting a holder.
    if (errno != EWOULDBLOCK) {
        ::close(lockFd_);
        lockFd_ = -1;
        return InstanceRole::Unguarded;
    }
    // onMessage goes by reference, so SendToHolder can still become first if the holder ends
    // meanwhile.
    return SendToHolder(message, onMessage);
}

// holds_ is set even when the socket cannot be made, because the lock alone keeps the name.
void UnixSingleInstance::BecomeFirst(InstanceMessageHandler onMessage) {
    holds_ = true;
    delivery_ = std::make_shared<Delivery>();
    delivery_->handler = std::move(onMessage);

    // Whatever is at the socket's place was left by an instance that is gone: the lock is
    // ours. Without a socket the program still runs; later starts then find it unreachable.
    const std::string path = socketPath_.string();
    ::unlink(path.c_str());
    if (!posix::FitsSocketAddress(path)) {
        return;
    }
    posix::UniqueFd listen(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    posix::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!listen.Valid() || !wake.Valid()) {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::bind(listen.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return;
    }
    ::chmod(path.c_str(), 0600);
    // Recorded before listen, so Release later removes the file only while it is still this
    // socket.
    socketInode_ = InodeOf(socketPath_);
    if (::listen(listen.Get(), kListenBacklog) != 0) {
        ::unlink(path.c_str());
        return;
    }
    listenFd_ = listen.Release();
    wakeFd_ = wake.Release();
    // Started last, once listenFd_ and wakeFd_ are set, since ListenLoop reads both.
    listener_ = std::thread([this] { ListenLoop(); });
}

// Connects, sends and reads all share one deadline of options_.sendTimeoutMs.
InstanceRole UnixSingleInstance::SendToHolder(uint32_t message, InstanceMessageHandler& onMessage) {
    const posix::Deadline deadline = posix::DeadlineAfter(options_.sendTimeoutMs);
    const auto frame = EncodeInstanceFrame(message);
    const std::string path = socketPath_.string();
    for (;;) {
        posix::UniqueFd fd(posix::ConnectUnix(path, deadline));
        if (fd.Valid()) {
            const std::optional<uid_t> peer = PeerUid(fd.Get());
            // A socket served by another user is never sent the message, and the attempt ends as
            // Unreachable.
            if (!peer || *peer != ::geteuid()) {
                break;
            }
            std::array<uint8_t, kInstanceAck.size()> ack{};
            if (posix::SendAll(fd.Get(), frame, -1, deadline) == 0 &&
                ReadExactly(fd.Get(), ack, -1, deadline)) {
                // A wrong acknowledgement ends as Unreachable rather than trying again.
                if (ack != kInstanceAck) {
                    break;
                }
                ::close(lockFd_);
                lockFd_ = -1;
                return InstanceRole::Notified;
            }
            // The holder closed on us (it is ending) or is too slow: try again below.
        }
        // No listener yet (the holder is starting) or any more (it has just ended, and the
        // name may now be free).
        if (TryLock()) {
            BecomeFirst(std::move(onMessage));
            return InstanceRole::First;
        }
        if (posix::Expired(deadline)) {
            break;
        }
        // The pause keeps the retries from spinning while the holder starts or ends.
        PauseMs(kRetryMs);
    }
    ::close(lockFd_);
    lockFd_ = -1;
    return InstanceRole::Unreachable;
}

// Serves clients one after another until the eventfd is written or the listener reports an error.
void UnixSingleInstance::ListenLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any event on the eventfd means Release wants the thread to end.
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            // Out of descriptors and the like: a short pause keeps a pending connection from
            // spinning this thread.
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
                PauseMs(kRetryMs);
            }
            continue;
        }
        // Each client is closed after one frame, acknowledged or not.
        ServeOne(client);
        ::close(client);
    }
}

// Each check gives up silently: a wrong peer, a short or late frame, or a bad frame, and the
// sender then gets no acknowledgement. The eventfd also cancels the read, so Release need not wait
// out receiveTimeoutMs.
void UnixSingleInstance::ServeOne(int client) {
    const std::optional<uid_t> peer = PeerUid(client);
    if (!peer || *peer != ::geteuid()) {
        return;
    }
    const posix::Deadline deadline = posix::DeadlineAfter(options_.receiveTimeoutMs);
    std::array<uint8_t, kInstanceFrameSize> frame{};
    if (!ReadExactly(client, frame, wakeFd_, deadline)) {
        return;
    }
    const std::optional<uint32_t> message = DecodeInstanceFrame(frame);
    if (!message) {
        return;
    }
    // Queued before the acknowledgement, so the message is on the loop by the time the
    // sender ends.
    loop_.Post([delivery = delivery_, value = *message] {
        // Checked on the loop thread, where Release clears active, so a message posted before
        // Release runs nothing after it.
        if (delivery->active && delivery->handler) {
            delivery->handler(value);
        }
    });
    // The result is ignored, since the message is already posted.
    posix::SendAll(client, kInstanceAck, wakeFd_, deadline);
}

// Order: deactivate delivery, wake and join the listener thread, close the listener and remove the
// socket file if it is still ours, then close the eventfd and finally the lock. Each descriptor
// goes back to -1, so repeated calls do nothing more.
void UnixSingleInstance::Release() {
    if (delivery_) {
        delivery_->active = false;
    }
    if (listener_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
        listener_.join();
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        // Only our own socket file: remove it while the lock is still held, so a new holder's
        // socket is never the one removed.
        if (socketInode_ != 0 && InodeOf(socketPath_) == socketInode_) {
            ::unlink(socketPath_.c_str());
        }
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    holds_ = false;
}

} // namespace zelkor9
