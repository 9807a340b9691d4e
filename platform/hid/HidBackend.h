#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

// One device interface (one top-level collection of a HID device), as an enumeration lists
// it. Report lengths count the report id byte, see HidCollectionCaps.
struct HidInterfaceInfo {
    int memberIndex = 0; // position in the enumeration that listed it, from 0
    std::string path;    // what Open takes; holds the vendor id in lower-case hex
    uint16_t bus = 0;    // 3 USB, 5 Bluetooth
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputReportLength = 0;
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;

    bool operator==(const HidInterfaceInfo&) const = default;
};

// An open device interface as a backend implements it; users hold it through HidHandle and
// read the contracts there.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual int SetFeature(std::span<const uint8_t> report) = 0;
    virtual int GetFeature(uint8_t reportId, std::span<uint8_t> out) = 0;
    virtual int ReadInput(std::span<uint8_t> out) = 0;
    virtual void Cancel() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// An open device interface: move-only, closed when destroyed.
//
// Results are counts of bytes, or a negative errno on failure. A handle whose open failed
// answers every call with the open's error. Calls may come from several threads at once
// (a reader thread in ReadInput while the UI thread sends feature reports); Cancel and
// Close may come from any thread at any time. The handle object itself must outlive every
// call in progress: stop and join a reader before destroying the handle it reads.
class HidHandle {
public:
    HidHandle() = default;
    explicit HidHandle(std::unique_ptr<HidDevice> device);
    // A handle that failed to open with `error` (a negative errno).
    static HidHandle Failed(int error);
    ~HidHandle();
    HidHandle(HidHandle&& other) noexcept;
    // Closes what this handle held first. Not safe while another thread uses either handle.
    HidHandle& operator=(HidHandle&& other) noexcept;
    HidHandle(const HidHandle&) = delete;
    HidHandle& operator=(const HidHandle&) = delete;

    bool IsOpen() const;
    // The negative errno of the failed open; -EBADF once closed; 0 while open.
    int Error() const;

    // Sends a feature report, byte 0 the report id (0 for a device without report ids).
    // Returns the bytes the device took, or a negative errno.
    int SetFeature(std::span<const uint8_t> report);
    // Reads feature report `reportId` into `out` (out.size() bytes asked for, report id byte
    // included). On success `out` begins with the report id and the result is the number of
    // bytes filled; on failure `out` is left exactly as it was.
    int GetFeature(uint8_t reportId, std::span<uint8_t> out);
    // Blocks until the next input report arrives and copies it (byte 0 the report id),
    // cut to out.size(). Returns the bytes copied (> 0); anything else ends the reading:
    // 0 or a negative errno once the device has gone away (end of file on the virtual bus,
    // -EIO from hidraw), -ECANCELED after Cancel, -EBADF after Close.
    int ReadInput(std::span<uint8_t> out);
    // Makes every call in progress or to come fail promptly with -ECANCELED; the handle
    // stays open until Close. Any thread.
    void Cancel();
    // Cancels, waits for calls in progress to return, then releases the device. Any thread;
    // closing a closed handle does nothing.
    void Close();

private:
    std::unique_ptr<HidDevice> device_;
    int error_ = -EBADF;
};

// A device node (a hidraw node or a virtual device socket) appearing or going away.
struct HidChange {
    enum class Kind { Arrival, Removal };
    Kind kind = Kind::Arrival;
    std::string node;
};
using HidChangeCallback = std::function<void(const HidChange&)>;

// Delivers HidChange notifications until destroyed. The callback runs on the watch's own
// thread, never on the caller's: post to the loop from it. Once the destructor has returned
// no callback runs any more; destroying the watch from inside its callback deadlocks.
class HidWatch {
public:
    virtual ~HidWatch() = default;
};

// One source of HID devices. Every function may be called from any thread.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Every interface present now, in a stable order (the same devices list the same way),
    // member indices 0, 1, 2... A device that cannot be examined is left out.
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Opens the interface at `path` as Enumerate gave it. Failure: a handle with IsOpen()
    // false whose Error() tells why.
    virtual HidHandle Open(std::string_view path) = 0;
    // Whether `path` has the form of this backend's paths.
    virtual bool Accepts(std::string_view path) const = 0;
    // Starts watching for devices arriving and going away. Returns nullptr when this
    // backend cannot watch (the program then only learns of devices by enumerating).
    virtual std::unique_ptr<HidWatch> Watch(HidChangeCallback callback) = 0;
};

} // namespace zelkor9
