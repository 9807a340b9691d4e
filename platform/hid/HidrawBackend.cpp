/*
 * Lists, opens and watches the kernel's hidraw devices. Enumerate collects one Node per hidraw
 * device from udev (its number, node path, parsed HID_ID and the parent's sysfs report
 * descriptor), sorts the nodes by number, and expands each descriptor into interfaces numbered in
 * one running sequence. Open maps an interface path back to its node and wraps the non-blocking
 * descriptor in HidrawDevice, whose three I/O calls first take an admission from a CallGate, so a
 * Close on another thread cancels a waiting ReadInput and waits for calls in progress before the
 * descriptor is closed. Watch starts a thread that reads udev add and remove events until the
 * watch is destroyed.
 */
#include "platform/hid/HidrawBackend.h"

#include "platform/hid/HidPaths.h"
#include "platform/hid/PosixIo.h"

#include <algorithm>
#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace zelkor9 {

namespace {

using posix::UniqueFd;

// The ioctl encoding leaves 14 bits for a report's length.
constexpr size_t kMaxIoctlReport = (1u << 14) - 1;
// Far beyond the kernel's own limit for a report descriptor.
constexpr size_t kMaxDescriptorFile = 64 * 1024;

// One deleter overloaded for the four libudev handle types, so each UdevPtr drops its reference
// with the matching unref call when it leaves scope.
struct UdevDeleter {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
};
template <class T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// Returns what could be read, possibly empty when the file does not open or the first read fails;
// a read error mid-way keeps the bytes already read.
std::vector<uint8_t> ReadSmallFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        return bytes;
    }
    std::array<uint8_t, 4096> buffer;
    while (bytes.size() < kMaxDescriptorFile) {
        const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
        // A read cut short by a signal is retried instead of being taken as the end of the file.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    // Whole 4096-byte chunks can overshoot the limit: 64512 bytes read plus one full chunk gives
    // 68608, which ends the loop and is trimmed here to 65536.
    if (bytes.size() > kMaxDescriptorFile) {
        bytes.resize(kMaxDescriptorFile);
    }
    return bytes;
}

// One hidraw device found by Enumerate; `number` is the N of /dev/hidrawN and sets the listing
// order.
struct Node {
    unsigned number = 0;
    std::string devnode;
    HidId id;
    std::vector<uint8_t> descriptor;
};

// Accepts only "/dev/hidraw" followed by one to nine digits, so the value fits an unsigned int;
// "/dev/hidraw12" gives 12, while "/dev/hidraw" or "/dev/hidraw1a" gives nothing.
std::optional<unsigned> NodeNumber(std::string_view devnode) {
    constexpr std::string_view prefix = "/dev/hidraw";
    if (!devnode.starts_with(prefix) || devnode.size() == prefix.size() ||
        devnode.size() > prefix.size() + 9) {
        return std::nullopt;
    }
    unsigned number = 0;
    for (const char c : devnode.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

// Every I/O call holds a CallGate::Call for its whole run; after Close no call is admitted and
// each returns -EBADF.
class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(UniqueFd fd) : fd_(std::move(fd)) {}
    ~HidrawDevice() override { Close(); }

    int SetFeature(std::span<const uint8_t> report) override {
        posix::CallGate::Call call(gate_);
        if (!call.Admitted()) {
            return -EBADF;
        }
        // HIDIOCSFEATURE encodes the buffer length in the request number, so lengths beyond 14
        // bits cannot be expressed.
        if (report.empty() || report.size() > kMaxIoctlReport) {
            return -EINVAL;
        }
        std::vector<uint8_t> buffer(report.begin(), report.end());
        const int result = ::ioctl(fd_.Get(), HIDIOCSFEATURE(buffer.size()), buffer.data());
        // The ioctl's own count on success, otherwise the negated errno.
        return result < 0 ? -errno : result;
    }

    int GetFeature(uint8_t reportId, std::span<uint8_t> out) override {
        posix::CallGate::Call call(gate_);
        if (!call.Admitted()) {
            return -EBADF;
        }
        if (out.empty() || out.size() > kMaxIoctlReport) {
            return -EINVAL;
        }
        // A copy, so a failed request leaves the caller's buffer as it was.
        std::vector<uint8_t> buffer(out.size(), 0);
        // The first byte names the feature report being asked for; the kernel fills the buffer
        // from there.
        buffer[0] = reportId;
        const int result = ::ioctl(fd_.Get(), HIDIOCGFEATURE(buffer.size()), buffer.data());
        if (result < 0) {
            return -errno;
        }
        // Never copies more than the caller's span holds, whatever count the ioctl returns.
        const size_t count = std::min(static_cast<size_t>(result), out.size());
        std::copy_n(buffer.begin(), count, out.begin());
        return static_cast<int>(count);
    }

    int ReadInput(std::span<uint8_t> out) override {
        posix::CallGate::Call call(gate_);
        if (!call.Admitted()) {
            return -EBADF;
        }
        if (out.empty()) {
            return -EINVAL;
        }
        // Waits without a deadline until input arrives or the gate is cancelled (-ECANCELED); a
        // readiness that yields nothing (-EAGAIN) just waits again, and hangup or error wakes the
        // wait so the read reports it.
        for (;;) {
            const int ready = posix::WaitFor(fd_.Get(), POLLIN, gate_.CancelFd(), std::nullopt);
            if (ready < 0) {
                return ready;
            }
            const int got = posix::ReadSome(fd_.Get(), out);
            if (got != -EAGAIN) {
                return got;
            }
        }
    }

    // Sticky: cuts short the current ReadInput and makes every later wait return at once.
    void Cancel() override { gate_.Cancel(); }

    // Only the first Close, which returns after every admitted call has left, closes the
    // descriptor, so no call still holds it; the destructor goes the same way.
    void Close() override {
        if (gate_.Close()) {
            fd_.Reset();
        }
    }

    bool IsOpen() const override { return !gate_.IsClosed(); }

private:
    posix::CallGate gate_;
    UniqueFd fd_;
};

// thread_ is declared last, so every other member is initialised before Run starts on the new
// thread; the callback runs on that thread.
class UdevWatch final : public HidWatch {
public:
    UdevWatch(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor, UniqueFd stop,
              HidChangeCallback callback)
        : context_(std::move(context)), monitor_(std::move(monitor)), stop_(std::move(stop)),
          callback_(std::move(callback)), thread_([this] { Run(); }) {}

    // The eventfd write makes Run's WaitFor return -ECANCELED and the thread end; after join no
    // callback runs any more.
    ~UdevWatch() override {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof(one));
        thread_.join();
    }

private:
    void Run() {
        const int fd = udev_monitor_get_fd(monitor_.get());
        for (;;) {
            // Any failed wait, the stop signal included, ends the thread.
            if (posix::WaitFor(fd, POLLIN, stop_.Get(), std::nullopt) < 0) {
                return;
            }
            // A receive that yields no device is skipped and the wait resumes.
            const UdevPtr<udev_device> device(udev_monitor_receive_device(monitor_.get()));
            if (!device) {
                continue;
            }
            const char* action = udev_device_get_action(device.get());
            const char* devnode = udev_device_get_devnode(device.get());
            if (action == nullptr || devnode == nullptr) {
                continue;
            }
            const std::string_view what = action;
            HidChange change;
            // Only add and remove events are reported; other actions and events without a device
            // node are dropped.
            if (what == "add") {
                change.kind = HidChange::Kind::Arrival;
            } else if (what == "remove") {
                change.kind = HidChange::Kind::Removal;
            } else {
                continue;
            }
            change.node = devnode;
            callback_(change);
        }
    }

    UdevPtr<udev> context_;
    UdevPtr<udev_monitor> monitor_;
    UniqueFd stop_;
    HidChangeCallback callback_;
    std::thread thread_;
};

} // namespace

// Any failure to set up or scan udev gives an empty list rather than an error.
std::vector<HidInterfaceInfo> HidrawBackend::Enumerate() {
    const UdevPtr<udev> context(udev_new());
    if (!context) {
        return {};
    }
    const UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return {};
    }
    std::vector<Node> nodes;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const UdevPtr<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device) {
            continue;
        }
        const char* devnode = udev_device_get_devnode(device.get());
        // Owned by `device`.
        udev_device* parent =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr);
        if (devnode == nullptr || parent == nullptr) {
            continue;
        }
        // Devices whose node is not /dev/hidrawN, or whose parent lacks a parsable HID_ID or a
        // sysfs path, are left out.
        const auto number = NodeNumber(devnode);
        const char* hidId = udev_device_get_property_value(parent, "HID_ID");
        const auto id = hidId != nullptr ? ParseHidId(hidId) : std::nullopt;
        const char* parentPath = udev_device_get_syspath(parent);
        if (!number || !id || parentPath == nullptr) {
            continue;
        }
        Node node{*number, devnode, *id,
                  ReadSmallFile(std::string(parentPath) + "/report_descriptor")};
        nodes.push_back(std::move(node));
    }
    // Numeric order puts /dev/hidraw2 before /dev/hidraw10, which string order would reverse.
    std::sort(nodes.begin(), nodes.end(),
              [](const Node& a, const Node& b) { return a.number < b.number; });

    std::vector<HidInterfaceInfo> interfaces;
    for (const Node& node : nodes) {
        auto found = InterfacesFromDescriptor(
            node.descriptor, node.id.bus, node.id.vendor, node.id.product, [&](int collection) {
                return HidrawInterfacePath(node.devnode, node.id.vendor, node.id.product,
                                           collection);
            });
        for (auto& item : found) {
            // Numbered across all nodes: two interfaces from hidraw0 get 0 and 1, and hidraw1's
            // first gets 2.
            item.memberIndex = static_cast<int>(interfaces.size());
            interfaces.push_back(std::move(item));
        }
    }
    return interfaces;
}

// Takes an interface path or a bare node and gives -EINVAL for anything else. O_NONBLOCK lets
// ReadSome return -EAGAIN instead of blocking, so ReadInput does its waiting in WaitFor beside the
// cancel descriptor.
HidHandle HidrawBackend::Open(std::string_view path) {
    const auto node = HidrawNodeOf(path);
    if (!node) {
        return HidHandle::Failed(-EINVAL);
    }
    UniqueFd fd(::open(node->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        return HidHandle::Failed(-errno);
    }
    return HidHandle(std::make_unique<HidrawDevice>(std::move(fd)));
}

// Exactly the paths Open can map to a node.
bool HidrawBackend::Accepts(std::string_view path) const {
    return HidrawNodeOf(path).has_value();
}

// Returns null for an empty callback or when udev, the monitor, its filter or the stop eventfd
// cannot be set up.
std::unique_ptr<HidWatch> HidrawBackend::Watch(HidChangeCallback callback) {
    if (!callback) {
        return nullptr;
    }
    UdevPtr<udev> context(udev_new());
    if (!context) {
        return nullptr;
    }
    UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!monitor || !stop.Valid() ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0) {
        return nullptr;
    }
    return std::make_unique<UdevWatch>(std::move(context), std::move(monitor), std::move(stop),
                                       std::move(callback));
}

} // namespace zelkor9
