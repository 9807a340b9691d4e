#pragma once

#include "platform/hid/VirtualHidBus.h"

#include <array>
#include <cstdint>
#include <span>

namespace zelkor9 {

inline constexpr uint16_t kEmulatedMouseVendor = 0x04F3;
inline constexpr uint16_t kEmulatedMouseWired = 0x026E;
inline constexpr uint16_t kEmulatedMouseReceiver = 0x026F;
inline constexpr uint16_t kEmulatedMouseBluetooth = 0x026D;

// The report descriptor of every link of the emulated mouse: three application collections.
inline constexpr std::array<uint8_t, 117> kEmulatedMouseDescriptor{
    // 1. Generic Desktop / Mouse, input report 1: five buttons (padded to a byte), then
    //    relative X, Y and wheel of 16 bits each: 7 data bytes.
    0x05, 0x01,       // Usage Page (Generic Desktop)
    0x09, 0x02,       // Usage (Mouse)
    0xA1, 0x01,       // Collection (Application)
    0x85, 0x01,       //   Report ID (1)
    0x09, 0x01,       //   Usage (Pointer)
    0xA1, 0x00,       //   Collection (Physical)
    0x05, 0x09,       //     Usage Page (Button)
    0x19, 0x01,       //     Usage Minimum (1)
    0x29, 0x05,       //     Usage Maximum (5)
    0x15, 0x00,       //     Logical Minimum (0)
    0x25, 0x01,       //     Logical Maximum (1)
    0x75, 0x01,       //     Report Size (1)
    0x95, 0x05,       //     Report Count (5)
    0x81, 0x02,       //     Input (Data, Variable, Absolute)
    0x75, 0x03,       //     Report Size (3)
    0x95, 0x01,       //     Report Count (1)
    0x81, 0x01,       //     Input (Constant)
    0x05, 0x01,       //     Usage Page (Generic Desktop)
    0x09, 0x30,       //     Usage (X)
    0x09, 0x31,       //     Usage (Y)
    0x09, 0x38,       //     Usage (Wheel)
    0x16, 0x01, 0x80, //     Logical Minimum (-32767)
    0x26, 0xFF, 0x7F, //     Logical Maximum (32767)
    0x75, 0x10,       //     Report Size (16)
    0x95, 0x03,       //     Report Count (3)
    0x81, 0x06,       //     Input (Data, Variable, Relative)
    0xC0,             //   End Collection
    0xC0,             // End Collection
    // 2. Usage page 0x000A, usage 1: feature reports 5 and 6 (31 data bytes) and 0xBC (7):
    //    the command interface.
    0x05, 0x0A,       // Usage Page (0x000A)
    0x09, 0x01,       // Usage (1)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x85, 0x05,       //   Report ID (5)
    0x95, 0x1F,       //   Report Count (31)
    0x09, 0x01,       //   Usage (1)
    0xB1, 0x02,       //   Feature (Data, Variable, Absolute)
    0x85, 0x06,       //   Report ID (6)
    0x95, 0x1F,       //   Report Count (31)
    0x09, 0x01,       //   Usage (1)
    0xB1, 0x02,       //   Feature (Data, Variable, Absolute)
    0x85, 0xBC,       //   Report ID (0xBC)
    0x95, 0x07,       //   Report Count (7)
    0x09, 0x01,       //   Usage (1)
    0xB1, 0x02,       //   Feature (Data, Variable, Absolute)
    0xC0,             // End Collection
    // 3. Vendor page 0xFF00, usage 1: input report 4 (31 data bytes): the event interface.
    0x06, 0x00, 0xFF, // Usage Page (0xFF00)
    0x09, 0x01,       // Usage (1)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x85, 0x04,       //   Report ID (4)
    0x95, 0x1F,       //   Report Count (31)
    0x09, 0x01,       //   Usage (1)
    0x81, 0x02,       //   Input (Data, Variable, Absolute)
    0xC0,             // End Collection
};

constexpr std::span<const uint8_t> EmulatedMouseDescriptor() {
    return kEmulatedMouseDescriptor;
}

// What the emulated mouse answers to GET_INFO on the link of `productId`: Bluetooth's link
// on the Bluetooth bus, the others on USB.
vhid::DeviceInfo EmulatedMouseInfo(uint16_t productId);

} // namespace zelkor9
