#pragma once

#include "platform/instance/SingleInstance.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace zelkor9 {

class EventLoop;

struct UnixInstanceOptions {
    // The user's private runtime folder; empty: $XDG_RUNTIME_DIR.
    std::filesystem::path runtimeDir;
    // Where the private folder "zelkor9-<uid>" is made when the runtime folder is missing or
    // not private; empty: /tmp.
    std::filesystem::path fallbackBase;
    // How long a later start keeps trying to hand over its message (real time).
    int sendTimeoutMs = 2000;
    // How long the holder waits for a connected peer to send its message, so a peer that
    // connects and says nothing delays the next one by this much at most.
    int receiveTimeoutMs = 250;
};

// ---------------------------------------------------------------------------------------
// Single instance across the processes of one user.
//
// - The name is an exclusive flock on "zelkor9-<mutex name>.lock" in the user's private
//   runtime folder. The kernel drops it when the process ends, crash included, so a stale
//   lock cannot outlive its holder. The lock file itself stays (removing it would race with
//   the next start).
// - The holder listens on the Unix socket "zelkor9-<window class>.sock" beside it. A socket
//   file left by a holder that crashed is replaced by the next holder (it holds the lock, so
//   nobody else can be using it).
// - A later start connects, sends one 8-byte frame with the message and waits for the
//   holder's 4-byte acknowledgement. The holder only acknowledges frames from its own user
//   (the peer's credentials are checked on both sides).
// - The private folder is $XDG_RUNTIME_DIR when it is a real folder owned by the user with
//   no access for others; otherwise <fallbackBase>/zelkor9-<uid>, made with mode 0700, and
//   used only when it is a real folder (not a link) owned by the user and closed to others.
//   A folder someone else made is never used: the program then runs Unguarded.
// - Names are encoded into file names ('%XX' for every byte but letters, digits, '-', '_'
//   and '.'; long ones shortened with a hash), so no name can leave the folder.
//
// Messages are received on a listener thread of this object, which posts each one to the
// EventLoop; the handler runs there. The thread is joined by Release. A connected peer can
// hold the listener for receiveTimeoutMs at most; the acknowledgement is sent before the
// handler runs, so the loop being busy never keeps a later start waiting.
//
// The loop must outlive this object.
// ---------------------------------------------------------------------------------------
class UnixSingleInstance final : public SingleInstance {
public:
    explicit UnixSingleInstance(EventLoop& loop, UnixInstanceOptions options = {});
    // Releases.
    ~UnixSingleInstance() override;
    UnixSingleInstance(const UnixSingleInstance&) = delete;
    UnixSingleInstance& operator=(const UnixSingleInstance&) = delete;

    InstanceRole Acquire(std::string_view mutexName, std::string_view windowClass, uint32_t message,
                         InstanceMessageHandler onMessage) override;
    void Release() override;
    bool Holds() const override;

    // The files Acquire chose; empty before it, or when it ran Unguarded.
    const std::filesystem::path& LockPath() const { return lockPath_; }
    const std::filesystem::path& SocketPath() const { return socketPath_; }

private:
    struct Delivery;

    bool TryLock();
    void BecomeFirst(InstanceMessageHandler onMessage);
    InstanceRole SendToHolder(uint32_t message, InstanceMessageHandler& onMessage);
    void ListenLoop();
    void ServeOne(int client);

    EventLoop& loop_;
    UnixInstanceOptions options_;
    bool acquired_ = false;
    bool holds_ = false;
    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    uint64_t socketInode_ = 0;
    std::shared_ptr<Delivery> delivery_;
    std::thread listener_;
};

// --- Parts exposed for tests.

// Whether `folder` is a real folder (not a link) owned by the effective user, with no
// permission bits for group or others.
bool IsPrivateFolder(const std::filesystem::path& folder);

// The folder for the lock and the socket, as UnixSingleInstance chooses it: `runtimeDir`
// when it is absolute and private, else <fallbackBase>/zelkor9-<euid> (made if missing)
// when that is private; empty when neither is.
std::optional<std::filesystem::path>
PrivateRuntimeFolder(const std::filesystem::path& runtimeDir,
                     const std::filesystem::path& fallbackBase);

// "<prefix><encoded name><suffix>": letters, digits, '-', '_' and '.' kept, every other byte
// as '%XX'; an encoded name above 64 characters is cut to 40 and followed by '~' and a
// 16-digit hash of the whole name, so distinct names stay distinct and short enough for a
// socket address.
std::string InstanceFileName(std::string_view prefix, std::string_view name,
                             std::string_view suffix);

// The frame a later start sends: "Z9" 'M' version 1, then the message, little-endian.
constexpr size_t kInstanceFrameSize = 8;
std::array<uint8_t, kInstanceFrameSize> EncodeInstanceFrame(uint32_t message);
// The message of a well-formed frame; empty for anything else (wrong size, magic, version).
std::optional<uint32_t> DecodeInstanceFrame(std::span<const uint8_t> bytes);
// The holder's acknowledgement.
constexpr std::array<uint8_t, 4> kInstanceAck{'Z', '9', 'O', 'K'};

} // namespace zelkor9
