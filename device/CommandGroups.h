#pragma once

#include "model/ProfileSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelkor9 {

class DpiTable;

// The bytes each setting group sends, built from a profile. A writer compares them with what
// it sent last and sends them only when they differ. Values kept as text are read as decimal
// numbers and sent as their low byte.

// Command 0x01: the 3-byte function code of buttons 1 to 16; chunk 0 carries buttons 1 to 9,
// chunk 1 buttons 10 to 16.
inline constexpr size_t kButtonBytes = 3 * kButtonCount; // 48
inline constexpr size_t kButtonsInFirstChunk = 9;
std::array<uint8_t, kButtonBytes> ButtonGroupBytes(const ProfileSettings& profile);

// Command 0x02: the current level and the enabled-level flags, then the 16-bit register
// codes (low byte first) of the X values of levels 1 to 8, then those of the Y values. The
// mouse takes six levels: levels 7 and 8 are sent as 0. Chunk 0 carries the two bytes and
// the X codes, chunk 1 the two bytes again and the Y codes.
inline constexpr size_t kDpiLevelsSent = 6;
inline constexpr size_t kDpiCodeBytes = 2 * kDpiLevelCount; // 16 per axis
inline constexpr size_t kDpiBytes = 2 + 2 * kDpiCodeBytes;  // 34
std::array<uint8_t, kDpiBytes> DpiGroupBytes(const ProfileSettings& profile, const DpiTable& table);

// Command 0x03: the indicator colour of levels 1 to 8 as red, green, blue.
inline constexpr size_t kDpiColorBytes = 3 * kDpiLevelCount; // 24
std::array<uint8_t, kDpiColorBytes> DpiColorGroupBytes(const ProfileSettings& profile);

// Command 0x04: the polling rate code.
std::array<uint8_t, 1> PollingGroupBytes(const ProfileSettings& profile);
// Command 0x05: 1 for the low lift-off distance, else 2.
std::array<uint8_t, 1> LiftOffGroupBytes(const ProfileSettings& profile);
// Command 0x09: the key debounce time.
std::array<uint8_t, 1> DebounceGroupBytes(const ProfileSettings& profile);
// Command 0x06: 0; the lighting mode; (brightness + 1) in the high and (speed + 1) in the low
// nibble, both of that mode; the direction stored for mode 2.
std::array<uint8_t, 4> LightingGroupBytes(const ProfileSettings& profile);
// Command 0x07: power-down time, motion wake-up, lighting on movement.
std::array<uint8_t, 3> PowerGroupBytes(const ProfileSettings& profile);
// Command 0x08: angle snap, motion sync, ripple control.
std::array<uint8_t, 3> MotionGroupBytes(const ProfileSettings& profile);

} // namespace zelkor9
