#pragma once

#include "platform/hid/VirtualHidDevice.h"
#include "tools/virtual-mouse/MouseFirmware.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelkor9::vmouse {

struct VirtualMouseOptions {
    // The bus folder; empty means vhid::DefaultBusDir() as the environment gives it.
    std::filesystem::path busDir;
    MouseFirmwareOptions firmware;
    // How long the receiver takes to find the mouse after a pairing request.
    int pairingDelayMs = 200;
    // Every this many milliseconds the mouse repeats its status on every link; 0: never.
    int heartbeatMs = 0;
};

// The emulated mouse on the virtual HID bus: a MouseFirmware behind one device per link.
//
// Each link is a VirtualHidDevice that is on the bus exactly while the firmware says the
// link is served; the firmware's status reports go to the subscribers of their link. A
// link that comes onto the bus sends its status once to its first subscriber, as a real
// device's first report waits in its endpoint until the host starts reading. Timers
// (pairing, heartbeat) and the unplugging a device thread may not do itself run on a
// thread of the mouse's own.
//
// Every function may be called from any thread except the devices' own.
class VirtualMouse {
public:
    explicit VirtualMouse(VirtualMouseOptions options = {});
    // Unplugs every link.
    ~VirtualMouse();
    VirtualMouse(const VirtualMouse&) = delete;
    VirtualMouse& operator=(const VirtualMouse&) = delete;

    // Puts the attached links on the bus. Returns 0 or the first negative errno of a link
    // that could not be plugged (that link is then unplugged).
    int Start();
    // Takes every link off the bus; the firmware keeps its state, so Start plugs the same
    // links again.
    void Stop();

    // Plugs a link in: 0 or a negative errno (the link then stays unplugged).
    int Plug(MouseLink link);
    void Unplug(MouseLink link);

    // Runs `change` on the firmware under the mouse's lock, sends the reports it queued and
    // brings the links on the bus in line with it. Returns 0 or the negative errno of a
    // link that could not be plugged.
    int Change(const std::function<void(MouseFirmware&)>& change);
    // Runs `read` on the firmware under the mouse's lock.
    template <class Read> auto Inspect(Read&& read) const {
        std::lock_guard lock(mutex_);
        return read(std::as_const(firmware_));
    }
    MouseState State() const;
    std::vector<LogEntry> Log() const;
    std::string Describe() const;

    // The socket of a link while it is on the bus; empty otherwise.
    std::string SocketPath(MouseLink link) const;
    bool IsPlugged(MouseLink link) const;
    int SubscriberCount(MouseLink link) const;
    const std::filesystem::path& BusDir() const { return busDir_; }

private:
    class LinkHandler final : public VirtualHidHandler {
    public:
        LinkHandler(VirtualMouse& mouse, MouseLink link) : mouse_(mouse), link_(link) {}
        int SetFeature(std::span<const uint8_t> report) override;
        int GetFeature(uint8_t reportId, std::span<uint8_t> out) override;

    private:
        VirtualMouse& mouse_;
        const MouseLink link_;
    };

    using Clock = std::chrono::steady_clock;

    // Sends what the firmware queued and notes the work it asked for. Under mutex_.
    void FlushLocked();
    // Starts and stops devices until the bus matches the firmware. Never under mutex_.
    int Reconcile();
    void RunTimers();

    const std::filesystem::path busDir_;
    const VirtualMouseOptions options_;

    mutable std::mutex mutex_; // the firmware and the timers' state
    std::condition_variable wake_;
    MouseFirmware firmware_;
    bool started_ = false;
    bool quit_ = false;
    bool reconcileWanted_ = false;
    std::optional<Clock::time_point> pairingDue_;
    Clock::time_point nextHeartbeat_;
    std::array<bool, kLinkCount> announcePending_{};
    Clock::duration announcePoll_{};
    Clock::time_point nextAnnouncePoll_;

    std::mutex lifecycle_; // Start and Stop of the devices, one caller at a time
    std::array<std::unique_ptr<LinkHandler>, kLinkCount> handlers_;
    std::array<std::unique_ptr<VirtualHidDevice>, kLinkCount> devices_;
    std::thread timers_;
};

} // namespace zelkor9::vmouse
