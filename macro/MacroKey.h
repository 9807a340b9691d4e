#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zelkor9 {

// One step of a macro: bytes b0 b1 b2 b3 with b0 in the lowest byte. b0 below 8 is a delay
// of b1 * 65536 + b2 * 256 + b3 milliseconds; 0xE0 to 0xE7 are mouse events; any other b0
// is a Windows virtual-key code. For keys and buttons, bit 7 of b1 set means release.
using MacroAction = uint32_t;

constexpr MacroAction MakeAction(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return static_cast<MacroAction>(b0) | (static_cast<MacroAction>(b1) << 8) |
           (static_cast<MacroAction>(b2) << 16) | (static_cast<MacroAction>(b3) << 24);
}
// Byte k (0 to 3) of an action.
constexpr uint8_t ActionByte(MacroAction action, int k) {
    return static_cast<uint8_t>(action >> (8 * k));
}
constexpr bool IsDelay(MacroAction action) { return ActionByte(action, 0) < 8; }
constexpr uint32_t DelayMilliseconds(MacroAction action) {
    return (static_cast<uint32_t>(ActionByte(action, 1)) << 16) |
           (static_cast<uint32_t>(ActionByte(action, 2)) << 8) | ActionByte(action, 3);
}
// The delay the system creates: b0 = 3 and the 24-bit value big-endian in b1..b3.
constexpr MacroAction MakeDelay(uint32_t milliseconds) {
    return MakeAction(3, static_cast<uint8_t>(milliseconds >> 16),
                      static_cast<uint8_t>(milliseconds >> 8), static_cast<uint8_t>(milliseconds));
}

// One macro: up to 250 actions and the way the mouse repeats them.
struct MacroKey {
    static constexpr int kMaxActions = 250;
    static constexpr int kMaxCommandActions = 125;

    MacroKey() = default;
    explicit MacroKey(std::u16string macroName) : name(std::move(macroName)) {}

    // Slot i; an index outside 0..249 reads slot 0.
    MacroAction GetAction(int i) const;
    // Overwrites slot i; false for an index outside 0..249.
    bool SetAction(int i, MacroAction action);
    // Inserts at pos (clamped to 0..MacroActionNum), moving later slots up; false when the
    // macro already holds 250 actions.
    bool InsertAction(int pos, MacroAction action);
    // Removes slot pos, moving later slots down and clearing slot 249; false when pos is not
    // a used slot.
    bool RemoveAction(int pos);

    std::u16string name;
    uint32_t MacroKeyIndex = 0;
    uint32_t MacroActionNum = 0; // 0 to 250, kept so by every reader and operation
    std::array<MacroAction, kMaxActions> actions{};
    uint8_t MacroKeyLoopType = 2;
    uint8_t MacroKeyLoopNum = 1;
    uint8_t MacroCommandActionNum = 0; // actions that are not delays; kept by the editors

    friend bool operator==(const MacroKey&, const MacroKey&) = default;
};

} // namespace zelkor9
