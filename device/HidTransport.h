#pragma once

#include "device/LinkKind.h"
#include "platform/hid/HidBackend.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace zelkor9 {

class EventLoop;

// What a scan found of one link kind.
struct LinkFinding {
    bool present = false; // its command interface was found
    int commandIndex = -1;
    std::string commandPath;
    int eventIndex = -1; // -1: no event interface
    std::string eventPath;
    uint16_t eventInputLength = 0;

    bool HasEvent() const { return eventIndex >= 0; }
};
using ScanFindings = std::array<LinkFinding, kLinkKindCount>;

// A scan examines the first 150 interfaces the system lists, no more.
inline constexpr int kScanInterfaceLimit = 150;
// The event interface is the one whose input reports are 32 bytes long; the command
// interface the one of usage page 0x000A.
inline constexpr uint16_t kEventInputLength = 32;
inline constexpr uint16_t kCommandUsagePage = 0x000A;

// Sorts the interfaces of an enumeration into the mouse's links. Only interfaces whose path
// holds "04f3" (exactly so, lower case) and whose vendor is the mouse's count; their product
// id names the link. An input report length of 32 makes the event interface, whatever the
// usage page; otherwise usage page 0x000A makes the command interface, and only that makes a
// link present. Where several interfaces qualify, the last one listed wins.
ScanFindings ClassifyInterfaces(std::span<const HidInterfaceInfo> interfaces);

// Finds the mouse among the HID devices, keeps one command handle per attached link, and
// runs one reader thread per link that receives the mouse's status reports.
//
// Everything but the readers runs on the loop thread. A reader blocks in its input read and
// posts each report to the loop, where the report handler gets them in the order received;
// a failed read (the device went away) ends the reader. Shutdown cancels and joins every
// reader, so none touches anything afterwards; a report still queued then is dropped.
class HidTransport {
public:
    using ReportHandler = std::function<void(LinkKind, std::span<const uint8_t>)>;

    // `backend` and `loop` must outlive the transport.
    HidTransport(HidBackend& backend, EventLoop& loop);
    ~HidTransport();
    HidTransport(const HidTransport&) = delete;
    HidTransport& operator=(const HidTransport&) = delete;

    // Where the readers' reports go (on the loop thread).
    void SetReportHandler(ReportHandler handler) { handler_ = std::move(handler); }

    // Enumerates once and classifies. Then, in the order Wired, Receiver, Bluetooth: a
    // present link gets a reader (unless one runs) and its command handle (unless open); an
    // absent link's command handle is closed. A link that stays present keeps its handle and
    // reader. Does nothing after Shutdown.
    void Scan();
    // Re-opens the command interface of `kind` at the interface index the last scan found it
    // at, provided that index still lists the mouse's link of that kind. Returns whether a
    // handle is open afterwards.
    bool OpenCommandHandle(LinkKind kind);

    // The handle every command goes to: the cable's if open, else Bluetooth's, else the
    // receiver's; nullptr with none open.
    HidHandle* CommandHandle();
    std::optional<LinkKind> CommandLink() const;
    // The receiver's command handle, which alone takes the pairing report; nullptr if closed.
    HidHandle* ReceiverHandle();
    bool HasCommandHandle(LinkKind kind) const;
    // Closes the command handle of `kind`: its device has gone. The next scan that finds the
    // link present opens it again.
    void DropCommandHandle(LinkKind kind);

    bool IsPresent(LinkKind kind) const { return links_[LinkIndex(kind)].present; }
    bool AnyPresent() const;
    // Presence as it was before the scans since the last CommitPresence.
    bool WasPresent(LinkKind kind) const { return links_[LinkIndex(kind)].previouslyPresent; }
    // The window has reacted to the last scan: what is present now becomes what was.
    void CommitPresence();
    // Treats `kind` as not present before, so the window reacts to it as newly found.
    void ForgetPresence(LinkKind kind) { links_[LinkIndex(kind)].previouslyPresent = false; }

    const std::string& CommandPath(LinkKind kind) const {
        return links_[LinkIndex(kind)].commandPath;
    }
    const std::string& EventPath(LinkKind kind) const { return links_[LinkIndex(kind)].eventPath; }
    // Any thread. Whether the reader of `kind` runs.
    bool IsReaderRunning(LinkKind kind) const;

    // Calls `onChange` on the loop thread for every device arriving or going away, until
    // Shutdown. Returns false when the backend cannot watch.
    bool WatchDevices(std::function<void(const HidChange&)> onChange);

    // Stops watching, ends every reader (cancelling its read and joining its thread) and
    // closes every handle. Scans do nothing afterwards.
    void Shutdown();

private:
    struct Link {
        bool present = false;
        bool previouslyPresent = false;
        int commandIndex = -1;
        int eventIndex = -1;
        std::string commandPath;
        std::string eventPath;
        HidHandle command;
    };
    struct Reader {
        std::thread thread;
        std::atomic<bool> running{false}; // the guard: set while the thread reads
        HidHandle handle;                 // the event interface, used only by the thread
    };

    bool OpenCommandFrom(LinkKind kind, std::span<const HidInterfaceInfo> interfaces);
    void StartReader(LinkKind kind, const std::string& path, uint16_t inputLength);
    void ReadReports(LinkKind kind, size_t length, std::weak_ptr<const bool> alive);
    void StopReader(Reader& reader);

    HidBackend& backend_;
    EventLoop& loop_;
    ReportHandler handler_;
    std::array<Link, kLinkKindCount> links_;
    std::array<Reader, kLinkKindCount> readers_;
    std::unique_ptr<HidWatch> watch_;
    bool shutDown_ = false;
    // Tasks posted by readers and the watch run only while this lives.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace zelkor9
