#pragma once

// Interface paths of both backends and the step from a report descriptor to the interfaces
// a device shows: the parts of enumeration that need no device.

#include "platform/hid/HidBackend.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

// "/dev/hidraw3#vid_04f3&pid_026e&col02": the node, then vendor, product (lower-case hex)
// and the collection number (from 1, at least two digits).
std::string HidrawInterfacePath(std::string_view node, uint16_t vendor, uint16_t product,
                                int collection);
// The node ("/dev/hidrawN") of a hidraw interface path or of a bare node; empty when `path`
// is neither.
std::optional<std::string> HidrawNodeOf(std::string_view path);

// "<socket path>#col02".
std::string VirtualInterfacePath(std::string_view socketPath, int collection);
// The socket path of a virtual interface path, or of a bare socket path, whose file name is
// a device socket name; empty otherwise.
std::optional<std::string> VirtualSocketOf(std::string_view path);

// Bus, vendor and product of a HID device as the kernel's HID_ID uevent value gives them
// ("0003:000004F3:0000026E"). Empty for anything else, or ids beyond 16 bits.
struct HidId {
    uint16_t bus = 0;
    uint16_t vendor = 0;
    uint16_t product = 0;
};
std::optional<HidId> ParseHidId(std::string_view text);

// One interface per top-level application collection of `descriptor`, in descriptor order;
// `pathOf(n)` names collection n (from 1). Member indices are left 0 for the enumeration
// to number.
std::vector<HidInterfaceInfo>
InterfacesFromDescriptor(std::span<const uint8_t> descriptor, uint16_t bus, uint16_t vendor,
                         uint16_t product,
                         const std::function<std::string(int collection)>& pathOf);

} // namespace zelkor9
