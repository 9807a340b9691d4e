/*
 * Finds the mouse among the HID interfaces and keeps, for each link kind, a command handle used on
 * the loop thread and a reader thread on the event interface. Scan enumerates through the backend,
 * ClassifyInterfaces sorts that list into per-kind findings, and Scan copies them into links_,
 * then starts readers and opens command handles by matching the stored member index against the
 * same list. Each reader posts its reports to the loop together with a weak reference to alive_,
 * so a task still queued once the transport is destroyed finds it expired and does nothing.
 * Shutdown sets shutDown_, which makes later scans, opens and watches return at once.
 */
#include "device/HidTransport.h"

#include "platform/loop/EventLoop.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace zelkor9 {

ScanFindings ClassifyInterfaces(std::span<const HidInterfaceInfo> interfaces) {
    ScanFindings found;
    for (const HidInterfaceInfo& info : interfaces) {
        // An interface whose member index lies outside 0 to kScanInterfaceLimit - 1 is skipped
        // before any other test, even when it matches the mouse.
        if (info.memberIndex < 0 || info.memberIndex >= kScanInterfaceLimit) {
            continue;
        }
        // The path test is a case-sensitive substring search, so a path spelling the id in upper
        // case fails even when vendorId matches.
        if (info.path.find(kVendorFilterText) == std::string::npos ||
            info.vendorId != kMouseVendorId) {
            continue;
        }
        const auto kind = LinkKindOfProduct(info.productId);
        if (!kind) {
            continue;
        }
        LinkFinding& link = found[LinkIndex(*kind)];
        // Because the length test comes first, an interface with 32-byte input reports never
        // becomes the command interface and never makes its link present.
        if (info.inputReportLength == kEventInputLength) {
            link.eventIndex = info.memberIndex;
            link.eventPath = info.path;
            link.eventInputLength = info.inputReportLength;
        } else if (info.usagePage == kCommandUsagePage) {
            link.present = true;
            link.commandIndex = info.memberIndex;
            link.commandPath = info.path;
        }
    }
    return found;
}

HidTransport::HidTransport(HidBackend& backend, EventLoop& loop) : backend_(backend), loop_(loop) {}

HidTransport::~HidTransport() {
    Shutdown();
}

void HidTransport::Scan() {
    if (shutDown_) {
        return;
    }
    const std::vector<HidInterfaceInfo> interfaces = backend_.Enumerate();
    const ScanFindings found = ClassifyInterfaces(interfaces);
    for (const LinkKind kind : kLinkKinds) {
        Link& link = links_[LinkIndex(kind)];
        const LinkFinding& finding = found[LinkIndex(kind)];
        // Presence is overwritten on every scan, but the command index and path are kept from an
        // earlier scan when this one finds no command interface; only the event path is cleared.
        link.present = finding.present;
        if (finding.present) {
            link.commandIndex = finding.commandIndex;
            link.commandPath = finding.commandPath;
        }
        if (finding.HasEvent()) {
            link.eventIndex = finding.eventIndex;
            link.eventPath = finding.eventPath;
        } else {
            link.eventPath.clear();
        }
    }
    // The second pass runs after every link is updated. StartReader returns at once while a reader
    // still runs, so a reader keeps its old event interface even if this scan found a different
    // one.
    for (const LinkKind kind : kLinkKinds) {
        Link& link = links_[LinkIndex(kind)];
        const LinkFinding& finding = found[LinkIndex(kind)];
        if (link.present) {
            // A link whose event interface is missing has nothing to read.
            if (finding.HasEvent()) {
                StartReader(kind, finding.eventPath, finding.eventInputLength);
            }
            // An open handle is kept without checking that it still belongs to the newly found
            // command index.
            if (!link.command.IsOpen()) {
                OpenCommandFrom(kind, interfaces);
            }
        } else {
            // Only the command handle is closed here; the link's reader is not stopped and ends by
            // itself when its read fails.
            link.command = HidHandle();
            link.commandPath.clear();
        }
    }
}

bool HidTransport::OpenCommandHandle(LinkKind kind) {
    if (shutDown_) {
        return false;
    }
    // Enumerates afresh, so the stored index is matched against the current listing rather than
    // the one the last scan saw.
    const std::vector<HidInterfaceInfo> interfaces = backend_.Enumerate();
    return OpenCommandFrom(kind, interfaces);
}

bool HidTransport::OpenCommandFrom(LinkKind kind, std::span<const HidInterfaceInfo> interfaces) {
    Link& link = links_[LinkIndex(kind)];
    const auto info = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& item) {
        return item.memberIndex == link.commandIndex;
    });
    // With no index recorded, or the index no longer listed, the current handle is left untouched
    // and its open state returned.
    if (link.commandIndex < 0 || info == interfaces.end()) {
        return link.command.IsOpen();
    }
    // Otherwise the old handle is closed first, so a product mismatch or a failed open leaves the
    // link with no command handle: if the index now lists the receiver while `kind` is Wired, the
    // result is false and no handle.
    link.command = HidHandle();
    if (info->vendorId != kMouseVendorId || info->productId != ProductIdOf(kind)) {
        return false;
    }
    HidHandle handle = backend_.Open(info->path);
    if (!handle.IsOpen()) {
        return false;
    }
    link.command = std::move(handle);
    return true;
}

HidHandle* HidTransport::CommandHandle() {
    const auto kind = CommandLink();
    return kind ? &links_[LinkIndex(*kind)].command : nullptr;
}

std::optional<LinkKind> HidTransport::CommandLink() const {
    // This priority differs from the scan order in kLinkKinds.
    for (const LinkKind kind : {LinkKind::Wired, LinkKind::Bluetooth, LinkKind::Receiver}) {
        if (HasCommandHandle(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

HidHandle* HidTransport::ReceiverHandle() {
    return HasCommandHandle(LinkKind::Receiver) ? &links_[LinkIndex(LinkKind::Receiver)].command
                                                : nullptr;
}

bool HidTransport::HasCommandHandle(LinkKind kind) const {
    return links_[LinkIndex(kind)].command.IsOpen();
}

// Presence, index and path stay, so OpenCommandHandle can reopen at the same index.
void HidTransport::DropCommandHandle(LinkKind kind) {
    links_[LinkIndex(kind)].command = HidHandle();
}

bool HidTransport::AnyPresent() const {
    return std::any_of(links_.begin(), links_.end(), [](const Link& link) { return link.present; });
}

void HidTransport::CommitPresence() {
    for (Link& link : links_) {
        link.previouslyPresent = link.present;
    }
}

bool HidTransport::IsReaderRunning(LinkKind kind) const {
    return readers_[LinkIndex(kind)].running.load();
}

void HidTransport::StartReader(LinkKind kind, const std::string& path, uint16_t inputLength) {
    Reader& reader = readers_[LinkIndex(kind)];
    if (reader.running.load()) {
        return;
    }
    // A reader that ended by itself has cleared its guard as its very last step.
    if (reader.thread.joinable()) {
        reader.thread.join();
    }
    // A failed open leaves no reader running, so the next Scan tries again.
    reader.handle = backend_.Open(path);
    if (!reader.handle.IsOpen()) {
        reader.handle = HidHandle();
        return;
    }
    // The guard is set before the thread exists, so a second StartReader sees it at once; if
    // creating the thread throws, guard and handle are undone.
    reader.running.store(true);
    try {
        reader.thread =
            std::thread(&HidTransport::ReadReports, this, kind, static_cast<size_t>(inputLength),
                        std::weak_ptr<const bool>(alive_));
    } catch (const std::system_error&) {
        reader.running.store(false);
        reader.handle = HidHandle();
    }
}

void HidTransport::ReadReports(LinkKind kind, size_t length, std::weak_ptr<const bool> alive) {
    Reader& reader = readers_[LinkIndex(kind)];
    // A length of 0 still gives a one-byte buffer, so the write to its first byte stays in range.
    std::vector<uint8_t> buffer(std::max<size_t>(length, 1), 0xFF);
    buffer[0] = 4;
    for (;;) {
        const int read = reader.handle.ReadInput(buffer);
        if (read <= 0) {
            break;
        }
        // Only the bytes this read delivered: a short report must not borrow the tail of the
        // one before.
        std::vector<uint8_t> report(buffer.begin(), buffer.begin() + read);
        // Each task owns its copy of the report; the handler runs only while the transport exists
        // and a handler is set.
        loop_.Post([this, alive, kind, report = std::move(report)] {
            if (!alive.expired() && handler_) {
                handler_(kind, report);
            }
        });
    }
    // The thread object stays joinable after this, which StartReader and StopReader rely on when
    // they join.
    reader.running.store(false);
}

// The close must precede the join: the thread is blocked in ReadInput and the join would otherwise
// wait for a report that may never come.
void HidTransport::StopReader(Reader& reader) {
    reader.handle.Close(); // wakes the read in progress; later reads fail at once
    if (reader.thread.joinable()) {
        reader.thread.join();
    }
    reader.handle = HidHandle();
    reader.running.store(false);
}

bool HidTransport::WatchDevices(std::function<void(const HidChange&)> onChange) {
    if (shutDown_ || !onChange) {
        return false;
    }
    // The old watch is released before the new one is created, so at most one change callback is
    // active.
    watch_.reset();
    watch_ = backend_.Watch([this, alive = std::weak_ptr<const bool>(alive_),
                             onChange = std::move(onChange)](const HidChange& change) {
        loop_.Post([alive, onChange, change] {
            if (!alive.expired()) {
                onChange(change);
            }
        });
    });
    // False when the backend returns no watch; the previous watch is gone either way.
    return watch_ != nullptr;
}

void HidTransport::Shutdown() {
    // The watch goes first so no new change tasks are posted while readers and handles are being
    // closed.
    shutDown_ = true;
    watch_.reset();
    for (Reader& reader : readers_) {
        StopReader(reader);
    }
    for (Link& link : links_) {
        link.command = HidHandle();
    }
}

} // namespace zelkor9
