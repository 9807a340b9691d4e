/*
 * Builds the info the emulated mouse reports for a product id, sharing one vendor id and report
 * descriptor across its links.
 */
#include "platform/hid/EmulatedMouse.h"

namespace zelkor9 {

vhid::DeviceInfo EmulatedMouseInfo(uint16_t productId) {
    vhid::DeviceInfo info;
    info.bus = productId == kEmulatedMouseBluetooth ? vhid::kBusBluetooth : vhid::kBusUsb;
    info.vendor = kEmulatedMouseVendor;
    info.product = productId;
    info.descriptor.assign(kEmulatedMouseDescriptor.begin(), kEmulatedMouseDescriptor.end());
    return info;
}

} // namespace zelkor9
