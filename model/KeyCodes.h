#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelkor9 {

// The three-byte function code of a button, sent to the mouse as is: b0 selects the
// category, b1 and b2 are its parameters.
struct KeyValue {
    uint8_t b0 = 0;
    uint8_t b1 = 0;
    uint8_t b2 = 0;

    friend constexpr bool operator==(const KeyValue&, const KeyValue&) = default;
};

namespace KeyCategory {
inline constexpr uint8_t kNone = 0x00;
inline constexpr uint8_t kMouseButton = 0x10;
inline constexpr uint8_t kFireKey = 0x30;
inline constexpr uint8_t kDpiFunction = 0x40;
inline constexpr uint8_t kDpiLock = 0x50;
inline constexpr uint8_t kLaunch = 0x60;
inline constexpr uint8_t kKeyboard = 0x70;
inline constexpr uint8_t kConsumer = 0x80;
inline constexpr uint8_t kMacro = 0x90;
} // namespace KeyCategory

// b1 of a keyboard code: the left-hand modifier bits of a HID keyboard report.
namespace KeyModifier {
inline constexpr uint8_t kCtrl = 0x01;
inline constexpr uint8_t kShift = 0x02;
inline constexpr uint8_t kAlt = 0x04;
inline constexpr uint8_t kWin = 0x08;
} // namespace KeyModifier

// b1 of a launch code: 5 makes the host open the button's address when the mouse reports
// the press; 4 is the fixed code of the launch item of the button menu.
inline constexpr uint8_t kLaunchOpenUrl = 0x05;

// Display name of a Windows virtual-key code; "Undefined" for codes without a name.
std::u16string_view KeyName(int virtualKey);
// HID keyboard usage (page 0x07) of a virtual-key code; 0 when it has none.
uint8_t UsageOf(int virtualKey);

// The display text of a keyboard assignment: "Ctrl+", "Shift+", "Alt+", "Win+" for the
// bits of `modifiers` in this order, then `keyName`, without a trailing "+". Empty means
// nothing was chosen.
std::u16string ComposeKeyName(uint8_t modifiers, std::u16string_view keyName);

extern const std::array<std::u16string_view, 256> VirtualKeyNames;
extern const std::array<uint8_t, 256> VirtualKeyToUsage;

// Codes offered by the assignment menus, by 1-based item number.
struct MenuCode {
    int item;
    KeyValue code;
};

inline constexpr std::array<MenuCode, 8> kButtonMenuCodes{{
    {1, {0x10, 0x01, 0x00}},
    {2, {0x10, 0x02, 0x00}},
    {3, {0x10, 0x04, 0x00}},
    {4, {0x10, 0x10, 0x00}},
    {5, {0x10, 0x08, 0x00}},
    {8, {0x30, 0x32, 0x03}},
    {14, {0x60, 0x04, 0x00}},
    {17, {0x00, 0x00, 0x00}},
}};

inline constexpr std::array<KeyValue, 3> kDpiMenuCodes{{
    {0x40, 0x02, 0x00},
    {0x40, 0x03, 0x00},
    {0x40, 0x01, 0x00},
}};

// Item k (1 to 11) locks the DPI at k x 100 + 100.
inline constexpr std::array<KeyValue, 11> kDpiLockMenuCodes = [] {
    std::array<KeyValue, 11> codes{};
    for (uint8_t step = 1; step <= 11; ++step) {
        codes[step - 1u] = {KeyCategory::kDpiLock, step, 0x00};
    }
    return codes;
}();

// Consumer usages, low byte first.
inline constexpr std::array<KeyValue, 10> kMultimediaMenuCodes{{
    {0x80, 0x83, 0x01},
    {0x80, 0xB6, 0x00},
    {0x80, 0xB5, 0x00},
    {0x80, 0xB7, 0x00},
    {0x80, 0xCD, 0x00},
    {0x80, 0xE2, 0x00},
    {0x80, 0xE9, 0x00},
    {0x80, 0xEA, 0x00},
    {0x80, 0x8A, 0x01},
    {0x80, 0x92, 0x01},
}};

inline constexpr std::array<KeyValue, 9> kOfficeMenuCodes{{
    {0x70, 0x01, 0x06}, // Ctrl+C
    {0x70, 0x01, 0x19}, // Ctrl+V
    {0x70, 0x01, 0x1B}, // Ctrl+X
    {0x70, 0x01, 0x04}, // Ctrl+A
    {0x70, 0x01, 0x11}, // Ctrl+N
    {0x70, 0x01, 0x16}, // Ctrl+S
    {0x70, 0x01, 0x13}, // Ctrl+P
    {0x70, 0x08, 0x08}, // Win+E
    {0x70, 0x01, 0x1D}, // Ctrl+Z
}};

inline constexpr std::array<KeyValue, 6> kWindowsMenuCodes{{
    {0x80, 0x94, 0x01}, // consumer usage 0x0194
    {0x70, 0x04, 0x3D}, // Alt+F4
    {0x70, 0x08, 0x07}, // Win+D
    {0x70, 0x08, 0x15}, // Win+R
    {0x70, 0x08, 0x51}, // Win+Down
    {0x70, 0x08, 0x52}, // Win+Up
}};

} // namespace zelkor9
