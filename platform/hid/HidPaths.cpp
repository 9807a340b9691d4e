/*
 * Builds and takes apart interface path strings for two device sources. A hidraw path is a
 * /dev/hidraw node followed by '#', the vendor and product ids in lower-case hex, and a collection
 * suffix. A virtual path is a socket path followed by '#' and the collection suffix. HidrawNodeOf
 * and VirtualSocketOf recover the node or socket from a path and reject paths that do not match.
 * ParseHidId reads three colon-separated hex numbers, and InterfacesFromDescriptor turns each
 * top-level collection of a report descriptor into one interface.
 */
#include "platform/hid/HidPaths.h"

#include "platform/hid/ReportDescriptor.h"
#include "platform/hid/VirtualHidBus.h"

#include <cstdio>

namespace zelkor9 {

namespace {

constexpr std::string_view kHidrawPrefix = "/dev/hidraw";

// Empty text counts as not all digits, so "/dev/hidraw" with no number is rejected.
bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string CollectionSuffix(int collection) {
    char buffer[16];
    // %02d pads to two digits: 3 gives "col03" and 12 gives "col12"; larger numbers simply take
    // more digits.
    std::snprintf(buffer, sizeof(buffer), "col%02d", collection);
    return buffer;
}

std::optional<uint32_t> ParseHex(std::string_view text) {
    // At most 8 hex digits, so the shifts below never push bits out of 32.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : text) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // For example, "1a" gives 1, then (1 << 4) | 10 = 26.
        value = (value << 4) | digit;
    }
    return value;
}

} // namespace

std::string HidrawInterfacePath(std::string_view node, uint16_t vendor, uint16_t product,
                                int collection) {
    char ids[32];
    // For example, vendor 0x1A2B and product 0x3C give "#vid_1a2b&pid_003c&", and collection 1
    // then appends "col01".
    std::snprintf(ids, sizeof(ids), "#vid_%04x&pid_%04x&", vendor, product);
    return std::string(node) + ids + CollectionSuffix(collection);
}

std::optional<std::string> HidrawNodeOf(std::string_view path) {
    // The node is everything before the first '#', or the whole path if there is none. It must be
    // the prefix followed only by digits, as in /dev/hidraw12.
    const std::string_view node = path.substr(0, path.find('#'));
    if (!node.starts_with(kHidrawPrefix) || !AllDigits(node.substr(kHidrawPrefix.size()))) {
        return std::nullopt;
    }
    return std::string(node);
}

std::string VirtualInterfacePath(std::string_view socketPath, int collection) {
    return std::string(socketPath) + "#" + CollectionSuffix(collection);
}

std::optional<std::string> VirtualSocketOf(std::string_view path) {
    std::string_view socket = path;
    // The folder may hold a '#' itself; only a trailing "#colNN" is the interface's.
    if (const size_t hash = path.rfind('#'); hash != std::string_view::npos) {
        const std::string_view suffix = path.substr(hash + 1);
        // Only a suffix of "col" followed by digits is stripped. Any other trailing '#' part stays
        // in the socket path.
        if (suffix.starts_with("col") && AllDigits(suffix.substr(3))) {
            socket = path.substr(0, hash);
        }
    }
    const size_t slash = socket.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? socket : socket.substr(slash + 1);
    // Whether the path is accepted depends only on the socket's file name, not on its folder.
    if (!vhid::ParseSocketName(name)) {
        return std::nullopt;
    }
    return std::string(socket);
}

std::optional<HidId> ParseHidId(std::string_view text) {
    const size_t first = text.find(':');
    const size_t second =
        first == std::string_view::npos ? std::string_view::npos : text.find(':', first + 1);
    // At least two colons are needed. Everything after the second colon, including any further
    // colons, goes to the product and then fails hex parsing. "0003:1a2b:003c" gives bus 3, vendor
    // 0x1a2b and product 0x3c.
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto bus = ParseHex(text.substr(0, first));
    const auto vendor = ParseHex(text.substr(first + 1, second - first - 1));
    const auto product = ParseHex(text.substr(second + 1));
    // Each field must fit in 16 bits: "10000" parses as hex but is rejected here.
    if (!bus || !vendor || !product || *bus > 0xFFFF || *vendor > 0xFFFF || *product > 0xFFFF) {
        return std::nullopt;
    }
    return HidId{static_cast<uint16_t>(*bus), static_cast<uint16_t>(*vendor),
                 static_cast<uint16_t>(*product)};
}

std::vector<HidInterfaceInfo>
InterfacesFromDescriptor(std::span<const uint8_t> descriptor, uint16_t bus, uint16_t vendor,
                         uint16_t product,
                         const std::function<std::string(int collection)>& pathOf) {
    const ReportDescriptorInfo parsed = ParseReportDescriptor(descriptor);
    std::vector<HidInterfaceInfo> interfaces;
    interfaces.reserve(parsed.collections.size());
    int number = 0;
    for (const HidCollectionCaps& caps : parsed.collections) {
        HidInterfaceInfo info;
        // Collections are numbered from 1, so the first one gets pathOf(1).
        info.path = pathOf(++number);
        info.bus = bus;
        info.vendorId = vendor;
        info.productId = product;
        info.usagePage = caps.usagePage;
        info.usage = caps.usage;
        info.inputReportLength = caps.inputReportLength;
        info.outputReportLength = caps.outputReportLength;
        info.featureReportLength = caps.featureReportLength;
        interfaces.push_back(std::move(info));
    }
    return interfaces;
}

} // namespace zelkor9
