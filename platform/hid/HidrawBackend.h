#pragma once

#include "platform/hid/HidBackend.h"

namespace zelkor9 {

// Real devices through the kernel's hidraw nodes.
//
// Enumerate walks the "hidraw" devices through libudev (which reads sysfs, so no udev
// daemon is needed), takes the report descriptor from sysfs and bus, vendor and product from
// the parent HID device's HID_ID, and lists one interface per top-level application
// collection as "/dev/hidrawN#vid_VVVV&pid_PPPP&colNN", nodes in number order. Nothing is
// opened, so devices the user may not open are listed too (opening them fails later).
//
// Open opens the node of the path. SetFeature and GetFeature are HIDIOCSFEATURE and
// HIDIOCGFEATURE; ReadInput reads one report (hidraw returns -EIO once the device is gone).
//
// Watch follows the udev daemon's "hidraw" add and remove events; without a daemon no
// events come, and the program learns of devices only by enumerating.
class HidrawBackend final : public HidBackend {
public:
    std::vector<HidInterfaceInfo> Enumerate() override;
    HidHandle Open(std::string_view path) override;
    bool Accepts(std::string_view path) const override;
    std::unique_ptr<HidWatch> Watch(HidChangeCallback callback) override;
};

} // namespace zelkor9
