/*
 * Turns a macro action into the line of text and the icon path shown for it in an action list.
 * Delays are tested before anything else, so a b0 below 8 is never read as a key. Pointer and
 * wheel moves are recognised by their b0 code and shown as a direction plus a distance. Every
 * other b0 is looked up as a key name.
 */
#include "macro/MacroActionText.h"

#include "model/KeyCodes.h"

namespace zelkor9 {
namespace {

constexpr uint8_t kMouseX = 0xE5;
constexpr uint8_t kMouseY = 0xE6;
constexpr uint8_t kWheel = 0xE7;

// Digits are collected lowest first and then pushed in reverse, so 205 gives '5','0','2' and
// appends "205". Ten slots hold any uint32_t, whose largest value has ten digits. The do-while
// makes 0 append "0" rather than nothing.
void AppendDecimal(std::u16string& text, uint32_t value) {
    char16_t digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        text.push_back(digits[--count]);
    }
}

// A movement: b3 is a signed 8-bit distance, shown as a direction and its magnitude.
std::u16string MovementText(uint8_t distance, std::u16string_view negative,
                            std::u16string_view positive) {
    // 0x80 and above is negative in two's complement. For example, 0xFB (251) gives the negative
    // label and a magnitude of 256 - 251 = 5, so "Move Left 5", while 0x00 gives "Move Right 0".
    const bool isNegative = distance >= 0x80;
    std::u16string text(isNegative ? negative : positive);
    AppendDecimal(text, isNegative ? 256u - distance : distance);
    return text;
}

} // namespace

std::u16string MacroActionText(MacroAction action) {
    if (IsDelay(action)) {
        std::u16string text;
        AppendDecimal(text, DelayMilliseconds(action));
        text += u"ms";
        return text;
    }
    const uint8_t b0 = ActionByte(action, 0);
    const uint8_t b3 = ActionByte(action, 3);
    // Only b0 picks the case here. For moves, b1 and b2 are not read.
    switch (b0) {
    case kMouseX:
        return MovementText(b3, u"Move Left ", u"Move Right ");
    case kMouseY:
        return MovementText(b3, u"Move Up ", u"Move Down ");
    case kWheel:
        return MovementText(b3, u"Wheel Up ", u"Wheel Down ");
    default:
        return std::u16string(KeyName(b0));
    }
}

std::string_view MacroActionIcon(MacroAction action) {
    if (IsDelay(action)) {
        return "skins/macro_time.png";
    }
    // A release is bit 7 of b1, so any b1 from 0x80 to 0xFF picks the up icon.
    return ActionByte(action, 1) >= 0x80 ? "skins/macro_up.png" : "skins/macro_down.png";
}

} // namespace zelkor9
