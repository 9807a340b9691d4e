/*
 * Runs the emulated mouse's firmware behind one virtual HID device per link. Feature reports from
 * a device thread reach the firmware through LinkHandler under mutex_, and FlushLocked then hands
 * the queued input reports to their devices and records the follow-up work: a deferred reconcile
 * or a pairing deadline. Reconcile, serialised by lifecycle_, starts or stops each device so that
 * it runs exactly while the mouse is started and the firmware serves its link. The timer thread
 * does that deferred reconciling, completes pairing, sends heartbeats and announces freshly
 * plugged links to their first subscriber, sleeping on wake_ until the nearest deadline.
 */
#include "tools/virtual-mouse/VirtualMouse.h"

#include "platform/hid/EmulatedMouse.h"

#include <algorithm>

namespace zelkor9::vmouse {

namespace {

// A freshly plugged link is watched for its first subscriber this often at first, then
// less and less often, so an idle bus costs nothing while a host that opens at once is
// served within milliseconds.
constexpr auto kFirstAnnouncePoll = std::chrono::milliseconds(2);
// Cap for the doubling wait between subscriber checks: starting from 2 ms the waits run 4, 8, 16,
// 32, 64, then 100 ms (128 capped) for as long as any link is still waiting for a subscriber.
constexpr auto kMaxAnnouncePoll = std::chrono::milliseconds(100);

} // namespace

// Runs on the device's own thread: the firmware handles the report under the mouse's lock, and the
// flush right after hands over any reports the command queued before the host's call returns. The
// firmware's result is passed back unchanged.
int VirtualMouse::LinkHandler::SetFeature(std::span<const uint8_t> report) {
    std::lock_guard lock(mouse_.mutex_);
    const int result = mouse_.firmware_.SetFeature(link_, report);
    mouse_.FlushLocked();
    return result;
}

// Same pattern as SetFeature: a query can also make the firmware queue reports or ask for timer
// work, so it is flushed under the same lock.
int VirtualMouse::LinkHandler::GetFeature(uint8_t reportId, std::span<uint8_t> out) {
    std::lock_guard lock(mouse_.mutex_);
    const int result = mouse_.firmware_.GetFeature(link_, reportId, out);
    mouse_.FlushLocked();
    return result;
}

// busDir_ is initialised from `options` before options_ moves them away, and firmware_ reads
// options_ after it is set; both rely on the declaration order busDir_, options_, then firmware_.
// Devices are created for every link but none is started here; Start or Plug put them on the bus.
VirtualMouse::VirtualMouse(VirtualMouseOptions options)
    : busDir_(options.busDir.empty() ? vhid::DefaultBusDir() : options.busDir),
      options_(std::move(options)), firmware_(options_.firmware) {
    // Each handler is made before its device because the device is given a reference to it;
    // handlers_ is declared before devices_, so the handlers are also destroyed after the devices.
    for (const MouseLink link : kMouseLinks) {
        const size_t i = LinkIndex(link);
        handlers_[i] = std::make_unique<LinkHandler>(*this, link);
        devices_[i] = std::make_unique<VirtualHidDevice>(EmulatedMouseInfo(LinkProductId(link)),
                                                         *handlers_[i], busDir_);
    }
    // The timer thread starts last, once devices_ is complete, since its loop reads the devices.
    timers_ = std::thread(&VirtualMouse::RunTimers, this);
}

// quit_ ends the timer loop and started_ = false makes any Reconcile still to come want no link on
// the bus. The thread is joined before the devices are stopped, so no deferred reconcile can start
// a device during teardown; lifecycle_ waits out a Reconcile running on another thread.
VirtualMouse::~VirtualMouse() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        started_ = false;
    }
    wake_.notify_all();
    timers_.join();
    std::lock_guard lifecycle(lifecycle_);
    for (auto& device : devices_) {
        device->Stop();
    }
}

// The first heartbeat is due one full interval after Start, not at once. The notify wakes the
// timer thread, which may be waiting with no deadline at all, so it picks up the new heartbeat
// time; Reconcile then plugs every link the firmware serves and returns its first error.
int VirtualMouse::Start() {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        nextHeartbeat_ = Clock::now() + std::chrono::milliseconds(options_.heartbeatMs);
    }
    wake_.notify_all();
    return Reconcile();
}

// Only started_ changes; the firmware keeps its attached links, and Reconcile stops every running
// device because no link is wanted while started_ is false.
void VirtualMouse::Stop() {
    {
        std::lock_guard lock(mutex_);
        started_ = false;
    }
    Reconcile();
}

// Attaching goes through Change so the device is started in the same call; if that start fails,
// Reconcile detaches the link again and its errno is returned.
int VirtualMouse::Plug(MouseLink link) {
    return Change([link](MouseFirmware& firmware) { firmware.Attach(link, true); });
}

void VirtualMouse::Unplug(MouseLink link) {
    Change([link](MouseFirmware& firmware) { firmware.Attach(link, false); });
}

// The change and its flush run under mutex_, but Reconcile runs only after the lock is released,
// because Reconcile takes mutex_ itself and std::mutex cannot be locked twice by one thread.
int VirtualMouse::Change(const std::function<void(MouseFirmware&)>& change) {
    {
        std::lock_guard lock(mutex_);
        change(firmware_);
        FlushLocked();
    }
    return Reconcile();
}

MouseState VirtualMouse::State() const {
    std::lock_guard lock(mutex_);
    return firmware_.State();
}

// Copies the entries under the lock, so the caller gets a snapshot that later firmware activity
// cannot change.
std::vector<LogEntry> VirtualMouse::Log() const {
    std::lock_guard lock(mutex_);
    return {firmware_.Log().begin(), firmware_.Log().end()};
}

// Socket paths come from the devices, not the firmware, so they are gathered before mutex_ is
// taken; a link off the bus has an empty path and is left out.
std::string VirtualMouse::Describe() const {
    std::string text = "bus: " + busDir_.string() + "\n";
    for (const MouseLink link : kMouseLinks) {
        const std::string path = SocketPath(link);
        if (!path.empty()) {
            text += std::string(LinkName(link)) + ": " + path + "\n";
        }
    }
    std::lock_guard lock(mutex_);
    return text + firmware_.Describe();
}

std::string VirtualMouse::SocketPath(MouseLink link) const {
    return devices_[LinkIndex(link)]->SocketPath();
}

bool VirtualMouse::IsPlugged(MouseLink link) const {
    return devices_[LinkIndex(link)]->IsRunning();
}

int VirtualMouse::SubscriberCount(MouseLink link) const {
    return devices_[LinkIndex(link)]->SubscriberCount();
}

// The Take calls clear the firmware's flags as they report them, so each queued report and each
// request is handled exactly once. A new pairing start moves the deadline to now plus
// pairingDelayMs, replacing any earlier one.
void VirtualMouse::FlushLocked() {
    for (const auto& outgoing : firmware_.TakeOutbox()) {
        devices_[LinkIndex(outgoing.link)]->SendInput(outgoing.report);
    }
    bool wake = false;
    if (firmware_.TakeLinksChanged()) {
        // A device thread may not unplug its own device: the timer thread does it.
        reconcileWanted_ = true;
        wake = true;
    }
    if (firmware_.TakePairingStarted()) {
        pairingDue_ = Clock::now() + std::chrono::milliseconds(options_.pairingDelayMs);
        wake = true;
    }
    // The timer thread is woken only when there is new timer work, not for every report sent.
    if (wake) {
        wake_.notify_all();
    }
}

// lifecycle_ is held for the whole pass, while mutex_ is taken only briefly per link, to read
// whether the link is wanted and to record the outcome, and is released while device Start or Stop
// runs. A failed start detaches the link in the firmware so its state matches the bus, and only
// the first error is kept: links failing with -EACCES then -ENOENT return -EACCES.
int VirtualMouse::Reconcile() {
    std::lock_guard lifecycle(lifecycle_);
    int error = 0;
    for (const MouseLink link : kMouseLinks) {
        const size_t i = LinkIndex(link);
        VirtualHidDevice& device = *devices_[i];
        bool wanted = false;
        {
            std::lock_guard lock(mutex_);
            wanted = started_ && firmware_.Served(link);
        }
        if (wanted && !device.IsRunning()) {
            const int result = device.Start();
            std::lock_guard lock(mutex_);
            if (result == 0) {
                // A new link waits for its first subscriber; the poll interval restarts at 2 ms,
                // and since it is shared this also speeds up checks for other links still pending.
                announcePending_[i] = true;
                announcePoll_ = kFirstAnnouncePoll;
                nextAnnouncePoll_ = Clock::now() + announcePoll_;
                wake_.notify_all();
            } else {
                firmware_.Attach(link, false);
                FlushLocked();
                error = error == 0 ? result : error;
            }
        } else if (!wanted && device.IsRunning()) {
            device.Stop();
            std::lock_guard lock(mutex_);
            announcePending_[i] = false;
        }
    }
    return error;
}

// Holds mutex_ throughout except while Reconcile runs. Each branch that did work loops back with
// continue to re-read the clock and re-check everything, which gives the order reconcile, pairing,
// heartbeat, announce. The heartbeat is rescheduled from the current time, so a late wake-up sends
// one status, not a burst.
void VirtualMouse::RunTimers() {
    const auto heartbeat = std::chrono::milliseconds(options_.heartbeatMs);
    std::unique_lock lock(mutex_);
    while (!quit_) {
        const auto now = Clock::now();
        if (reconcileWanted_) {
            reconcileWanted_ = false;
            // Reconcile takes mutex_ itself, so the lock is dropped around it; anything may have
            // changed meanwhile, hence the fresh pass.
            lock.unlock();
            Reconcile();
            lock.lock();
            continue;
        }
        if (pairingDue_ && now >= *pairingDue_) {
            pairingDue_.reset();
            firmware_.CompletePairing();
            FlushLocked();
            continue;
        }
        const bool beating = started_ && options_.heartbeatMs > 0;
        if (beating && now >= nextHeartbeat_) {
            firmware_.SendPeriodicStatus();
            FlushLocked();
            nextHeartbeat_ = now + heartbeat;
            continue;
        }
        const auto pending = [&] {
            return std::find(announcePending_.begin(), announcePending_.end(), true) !=
                   announcePending_.end();
        };
        // Only links that already have a subscriber are announced; the others stay pending and the
        // interval doubles, up to kMaxAnnouncePoll. This branch falls through to the wait instead
        // of looping back.
        if (pending() && now >= nextAnnouncePoll_) {
            for (const MouseLink link : kMouseLinks) {
                const size_t i = LinkIndex(link);
                if (announcePending_[i] && devices_[i]->SubscriberCount() > 0) {
                    announcePending_[i] = false;
                    firmware_.Announce(link);
                    FlushLocked();
                }
            }
            announcePoll_ = std::min<Clock::duration>(announcePoll_ * 2, kMaxAnnouncePoll);
            nextAnnouncePoll_ = now + announcePoll_;
        }
        // The wait ends at the earliest of the active deadlines; with none active the thread
        // sleeps until notified, and a spurious wake-up just repeats the checks.
        std::optional<Clock::time_point> due;
        const auto consider = [&due](Clock::time_point at) {
            if (!due || at < *due) {
                due = at;
            }
        };
        if (pairingDue_) {
            consider(*pairingDue_);
        }
        if (beating) {
            consider(nextHeartbeat_);
        }
        if (pending()) {
            consider(nextAnnouncePoll_);
        }
        if (due) {
            wake_.wait_until(lock, *due);
        } else {
            wake_.wait(lock);
        }
    }
}

} // namespace zelkor9::vmouse
