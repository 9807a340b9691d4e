#pragma once

#include "platform/hid/VirtualHidBus.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace zelkor9 {

// What a virtual device does with feature reports: the firmware it emulates. Called on the
// device's own thread, one call at a time, whatever the number of connections.
class VirtualHidHandler {
public:
    virtual ~VirtualHidHandler() = default;
    // `report` holds byte 0 the report id, then the data. Returns the bytes taken, or a
    // negative errno.
    virtual int SetFeature(std::span<const uint8_t> report) = 0;
    // Fills feature report `reportId` into `out`, whose size is the length the host asked
    // for (report id byte included) and whose byte 0 is already the id, the rest zero.
    // Returns the bytes filled (at most out.size(), else the host gets -EIO), or a negative
    // errno.
    virtual int GetFeature(uint8_t reportId, std::span<uint8_t> out) = 0;
};

// One device on the virtual HID bus: a listening socket "vhid-VVVV-PPPP-N" in the bus folder
// serving any number of connections from a thread of its own.
//
// The socket is made ready under a hidden name and then linked to its public name, so a
// host that sees the file appear can connect at once; N is the lowest number free. Replies
// and input reports go out whole and in order per connection, an input report never inside
// a reply. A subscriber that falls behind loses its oldest queued input reports (beyond 64);
// a connection that stops reading its replies is no longer read from. A connection that
// sends a malformed frame is closed; a frame of unknown type gets the unknown-type reply.
class VirtualHidDevice {
public:
    // `handler` must outlive every Start/Stop cycle. `busDir` empty: vhid::DefaultBusDir()
    // as the environment gives it when the device is made.
    VirtualHidDevice(vhid::DeviceInfo info, VirtualHidHandler& handler,
                     std::filesystem::path busDir = {});
    // Stops the device.
    ~VirtualHidDevice();
    VirtualHidDevice(const VirtualHidDevice&) = delete;
    VirtualHidDevice& operator=(const VirtualHidDevice&) = delete;

    // Plugs the device in. Returns 0, or a negative errno: -EMSGSIZE for a descriptor too
    // long for GET_INFO, -ENAMETOOLONG when the socket path is too long for a socket, the
    // error of making the folder or socket otherwise. Starting a running device does nothing.
    // Any thread but the device's own.
    int Start();
    // Unplugs the device: the socket file goes first, then every connection is closed, so a
    // host reading sees end of file. Returns once the device thread has ended. Any thread but
    // the device's own (not from the handler). Stopping a stopped device does nothing.
    void Stop();
    bool IsRunning() const;
    // The socket's path while running; empty otherwise.
    std::string SocketPath() const;

    // Queues input report `report` (byte 0 the report id) for every connection subscribed
    // when the device thread takes it, right after the reply being written, if any. Any
    // thread, the handler included. False when stopped or the report is empty or too long.
    bool SendInput(std::span<const uint8_t> report);
    // Connections open now, and those among them subscribed to input reports.
    int ConnectionCount() const { return connections_.load(); }
    int SubscriberCount() const { return subscribers_.load(); }

private:
    void Run(int listenFd, int wakeFd, std::string socketPath);
    void Wake() const;

    const vhid::DeviceInfo info_;
    VirtualHidHandler& handler_;
    const std::filesystem::path busDir_;

    mutable std::mutex lifecycle_; // Start and Stop, and the members they set
    std::thread thread_;
    std::string socketPath_;
    int wakeFd_ = -1;

    mutable std::mutex pendingMutex_;
    std::deque<std::vector<uint8_t>> pending_;
    bool accepting_ = false; // SendInput may queue
    bool stopping_ = false;

    std::atomic<int> connections_{0};
    std::atomic<int> subscribers_{0};
};

namespace vhid {

// The device's reply to one request frame, as bytes ready to send; `subscribe` is set when
// the request subscribes its connection to input reports. Any request gets exactly one reply.
std::vector<uint8_t> AnswerRequest(const Frame& request, const DeviceInfo& info,
                                   VirtualHidHandler& handler, bool& subscribe);

} // namespace vhid

} // namespace zelkor9
