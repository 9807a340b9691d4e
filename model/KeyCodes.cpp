/*
 * Builds at compile time two 256-entry tables indexed by virtual-key code: a display name for each
 * key and a usage byte for the keys that have one. Each table starts from a default, the text
 * "Undefined" or 0. It then takes the listed single keys and fills the contiguous ranges of
 * digits, letters, keypad digits and function keys by arithmetic. KeyName and UsageOf read the
 * tables and map codes outside 0 to 255 to the same defaults. ComposeKeyName puts modifier names
 * in front of a key name.
 */
#include "model/KeyCodes.h"

namespace zelkor9 {
namespace {

struct NamedKey {
    uint8_t virtualKey;
    std::u16string_view name;
};

// Keys whose names are not derived from a range below.
constexpr NamedKey kNamedKeys[] = {
    {0x01, u"LBUTTON"},
    {0x02, u"RBUTTON"},
    {0x03, u"CANCEL"},
    {0x04, u"MBUTTON"},
    {0x05, u"XBUTTON1"},
    {0x06, u"XBUTTON2"},
    {0x08, u"Backspace"},
    {0x09, u"Tab"},
    {0x0C, u"Clear"},
    {0x0D, u"Enter"},
    {0x10, u"Shift"},
    {0x11, u"Ctrl"},
    {0x12, u"Alt"},
    {0x13, u"Pause"},
    {0x14, u"CapsLock"},
    {0x15, u"Kana"},
    {0x17, u"junja"},
    {0x18, u"Final"},
    {0x19, u"Hanja"},
    {0x1B, u"Esc"},
    {0x1C, u"Convert"},
    {0x1D, u"Nonconvert"},
    {0x1E, u"Accept"},
    {0x1F, u"ModeChange"},
    {0x20, u"Space"},
    {0x21, u"Page Up"},
    {0x22, u"Page Down"},
    {0x23, u"End"},
    {0x24, u"Home"},
    {0x25, u"Left Arrow"},
    {0x26, u"Up Arrow"},
    {0x27, u"Right Arrow"},
    {0x28, u"Down Arrow"},
    {0x29, u"Select"},
    {0x2A, u"Print"},
    {0x2B, u"Execute"},
    {0x2C, u"Print Screen"},
    {0x2D, u"Ins"},
    {0x2E, u"Del"},
    {0x2F, u"Help"},
    {0x5B, u"Win_L"},
    {0x5C, u"Win_R"},
    {0x5D, u"App"},
    {0x5F, u"Sleep"},
    {0x6A, u"Multiply"},
    {0x6B, u"Add"},
    {0x6C, u"Separator"},
    {0x6D, u"Subtract"},
    {0x6E, u"Decimal"},
    {0x6F, u"Divide"},
    {0x90, u"Num Lock"},
    {0x91, u"Scroll Lock"},
    {0xA0, u"Shift_L"},
    {0xA1, u"Shift_R"},
    {0xA2, u"Ctrl_L"},
    {0xA3, u"Ctrl_R"},
    {0xA4, u"Alt_L"},
    {0xA5, u"Alt_R"},
    {0xBA, u";"},
    {0xBB, u"="},
    {0xBC, u","},
    {0xBD, u"-"},
    {0xBE, u"."},
    {0xBF, u"/"},
    {0xC0, u"~"},
    {0xDB, u"["},
    {0xDC, u"\\"},
    {0xDD, u"]"},
    {0xDE, u"'"},
    {0xE0, u"L Key"},
    {0xE1, u"R Key"},
    {0xE2, u"M Key"},
    {0xE3, u"K4"},
    {0xE4, u"K5"},
    {0xE5, u"Mouse X"},
    {0xE6, u"Mouse Y"},
    {0xE7, u"Mouse Wheel"},
};

// Names of the ranges: digits, letters, keypad digits and function keys.
constexpr std::u16string_view kDigitNames[] = {u"0", u"1", u"2", u"3", u"4",
                                               u"5", u"6", u"7", u"8", u"9"};
constexpr std::u16string_view kLetterNames[] = {
    u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M",
    u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z"};
constexpr std::u16string_view kKeypadNames[] = {u"Num0", u"Num1", u"Num2", u"Num3", u"Num4",
                                                u"Num5", u"Num6", u"Num7", u"Num8", u"Num9"};
constexpr std::u16string_view kFunctionNames[] = {
    u"F1",  u"F2",  u"F3",  u"F4",  u"F5",  u"F6",  u"F7",  u"F8",  u"F9",  u"F10", u"F11", u"F12",
    u"F13", u"F14", u"F15", u"F16", u"F17", u"F18", u"F19", u"F20", u"F21", u"F22", u"F23", u"F24"};

// Every slot starts as "Undefined", so an unlisted code keeps that name. The ranges then name 0x30
// to 0x39, 0x60 to 0x69, 0x41 to 0x5A and 0x70 to 0x87 (F1 to F24).
constexpr std::array<std::u16string_view, 256> BuildNames() {
    std::array<std::u16string_view, 256> names{};
    for (auto& name : names) {
        name = u"Undefined";
    }
    for (const auto& key : kNamedKeys) {
        names[key.virtualKey] = key.name;
    }
    for (size_t i = 0; i < 10; ++i) {
        names[0x30 + i] = kDigitNames[i];
        names[0x60 + i] = kKeypadNames[i];
    }
    for (size_t i = 0; i < 26; ++i) {
        names[0x41 + i] = kLetterNames[i];
    }
    for (size_t i = 0; i < 24; ++i) {
        names[0x70 + i] = kFunctionNames[i];
    }
    return names;
}

// A code with no row and no range keeps usage 0.
struct UsageRow {
    uint8_t virtualKey;
    uint8_t usage;
};

// Single keys; letters, digits 1-9 and F1-F12 come from ranges below.
constexpr UsageRow kUsageRows[] = {
    {0x08, 0x2A},
    {0x09, 0x2B},
    {0x0D, 0x28},
    {0x0E, 0x58},
    {0x13, 0x48},
    {0x14, 0x39},
    {0x1B, 0x29},
    {0x20, 0x2C},
    {0x21, 0x4B},
    {0x22, 0x4E},
    {0x23, 0x4D},
    {0x24, 0x4A},
    {0x25, 0x50},
    {0x26, 0x52},
    {0x27, 0x4F},
    {0x28, 0x51},
    {0x2C, 0x46},
    {0x2D, 0x49},
    {0x2E, 0x4C},
    {0x30, 0x27},
    {0x3B, 0x29},
    {0x5B, 0xE3},
    {0x5C, 0xE7},
    {0x5D, 0x65},
    {0x5F, 0x82},
    {0x60, 0x62},
    {0x61, 0x59},
    {0x62, 0x5A},
    {0x63, 0x5B},
    {0x64, 0x5C},
    {0x65, 0x5D},
    {0x66, 0x5E},
    {0x67, 0x5F},
    {0x68, 0x60},
    {0x69, 0x61},
    {0x6A, 0x55},
    {0x6B, 0x57},
    {0x6D, 0x56},
    {0x6E, 0x63},
    {0x6F, 0x54},
    {0x90, 0x53},
    {0x91, 0x47},
    {0xA0, 0xE1},
    {0xA1, 0xE5},
    {0xA2, 0xE0},
    {0xA3, 0xE4},
    {0xA4, 0xE2},
    {0xA5, 0xE6},
    {0xBA, 0x33},
    {0xBB, 0x2E},
    {0xBC, 0x36},
    {0xBD, 0x2D},
    {0xBE, 0x37},
    {0xBF, 0x38},
    {0xC0, 0x35},
    {0xDB, 0x2F},
    {0xDC, 0x31},
    {0xDD, 0x30},
    {0xDE, 0x34},
    // Keys Windows has no code for, placed on unassigned virtual keys: System Power,
    // System Wake Up, Non-US #, Non-US \, Keypad Comma, International1-5, LANG1, LANG2.
    {0xF0, 0x81},
    {0xF1, 0x83},
    {0xF2, 0x32},
    {0xF3, 0x64},
    {0xF4, 0x85},
    {0xF5, 0x87},
    {0xF6, 0x88},
    {0xF7, 0x89},
    {0xF8, 0x8A},
    {0xF9, 0x8B},
    {0xFA, 0x90},
    {0xFB, 0x91},
};

constexpr std::array<uint8_t, 256> BuildUsages() {
    std::array<uint8_t, 256> usages{};
    for (const auto& row : kUsageRows) {
        usages[row.virtualKey] = row.usage;
    }
    // The 0 key has virtual key 0x30, before 1, but usage 0x27, after 9 at 0x26, so it cannot join
    // this range.
    for (uint8_t i = 0; i < 9; ++i) { // digits 1-9; 0 is a row above
        usages[0x31u + i] = static_cast<uint8_t>(0x1E + i);
    }
    for (uint8_t i = 0; i < 26; ++i) {
        // A (0x41) gets 0x04 and Z (0x5A) gets 0x1D.
        usages[0x41u + i] = static_cast<uint8_t>(0x04 + i);
    }
    for (uint8_t i = 0; i < 12; ++i) {
        // Only F1 to F12 get usages: F1 (0x70) gets 0x3A and F12 (0x7B) gets 0x45, while F13 to
        // F24 stay 0.
        usages[0x70u + i] = static_cast<uint8_t>(0x3A + i);
    }
    // The mouse events of macros map to the mouse's own usages.
    for (uint8_t i = 0; i < 8; ++i) {
        // Virtual keys 0xE0 to 0xE7, named "L Key" to "Mouse Wheel" above, map to 0xF0 to 0xF7.
        usages[0xE0u + i] = static_cast<uint8_t>(0xF0 + i);
    }
    return usages;
}

constexpr auto kNames = BuildNames();
constexpr auto kUsages = BuildUsages();

} // namespace

const std::array<std::u16string_view, 256> VirtualKeyNames = kNames;
const std::array<uint8_t, 256> VirtualKeyToUsage = kUsages;

std::u16string_view KeyName(int virtualKey) {
    // A code outside one byte gets the same name as an unnamed key, so callers cannot tell the two
    // apart.
    if (virtualKey < 0 || virtualKey > 255) {
        return u"Undefined";
    }
    return kNames[static_cast<size_t>(virtualKey)];
}

uint8_t UsageOf(int virtualKey) {
    // A code outside one byte gives 0, the same value as a key with no usage.
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    return kUsages[static_cast<size_t>(virtualKey)];
}

// The modifier names always come in the order Ctrl, Shift, Alt, Win.
std::u16string ComposeKeyName(uint8_t modifiers, std::u16string_view keyName) {
    std::u16string text;
    if (modifiers & KeyModifier::kCtrl) {
        text += u"Ctrl+";
    }
    if (modifiers & KeyModifier::kShift) {
        text += u"Shift+";
    }
    if (modifiers & KeyModifier::kAlt) {
        text += u"Alt+";
    }
    if (modifiers & KeyModifier::kWin) {
        text += u"Win+";
    }
    text += keyName;
    // With an empty key name, the last modifier's "+" is dropped: Ctrl and Alt with "" give
    // "Ctrl+Alt". No modifiers and "" give an empty text.
    if (!text.empty() && text.back() == u'+') {
        text.pop_back();
    }
    return text;
}

} // namespace zelkor9
