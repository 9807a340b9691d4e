#include "platform/window/VirtualKeys.h"

#include <array>
#include <cstddef>

namespace zelkor9 {

namespace {

struct Entry {
    uint32_t from;
    uint8_t to;
};

// X key symbols of named keys.
constexpr std::array<Entry, 60> kNamedKeys{{
    {0xff08, 0x08},     // BackSpace
    {0xff09, 0x09},     // Tab
    {0xfe20, 0x09},     // ISO_Left_Tab (Shift+Tab)
    {0xff0d, 0x0D},     // Return
    {0xff8d, 0x0D},     // KP_Enter
    {0xff13, 0x13},     // Pause
    {0xff14, 0x91},     // Scroll_Lock
    {0xff1b, 0x1B},     // Escape
    {0xffff, 0x2E},     // Delete
    {0xff50, 0x24},     // Home
    {0xff51, 0x25},     // Left
    {0xff52, 0x26},     // Up
    {0xff53, 0x27},     // Right
    {0xff54, 0x28},     // Down
    {0xff55, 0x21},     // Prior
    {0xff56, 0x22},     // Next
    {0xff57, 0x23},     // End
    {0xff61, 0x2C},     // Print
    {0xff63, 0x2D},     // Insert
    {0xff67, 0x5D},     // Menu
    {0xff7f, 0x90},     // Num_Lock
    {0xff95, 0x24},     // KP_Home
    {0xff96, 0x25},     // KP_Left
    {0xff97, 0x26},     // KP_Up
    {0xff98, 0x27},     // KP_Right
    {0xff99, 0x28},     // KP_Down
    {0xff9a, 0x21},     // KP_Prior
    {0xff9b, 0x22},     // KP_Next
    {0xff9c, 0x23},     // KP_End
    {0xff9d, 0x0C},     // KP_Begin
    {0xff9e, 0x2D},     // KP_Insert
    {0xff9f, 0x2E},     // KP_Delete
    {0xffaa, 0x6A},     // KP_Multiply
    {0xffab, 0x6B},     // KP_Add
    {0xffac, 0x6C},     // KP_Separator
    {0xffad, 0x6D},     // KP_Subtract
    {0xffae, 0x6E},     // KP_Decimal
    {0xffaf, 0x6F},     // KP_Divide
    {0xffe1, 0x10},     // Shift_L
    {0xffe2, 0x10},     // Shift_R
    {0xffe3, 0x11},     // Control_L
    {0xffe4, 0x11},     // Control_R
    {0xffe5, 0x14},     // Caps_Lock
    {0xffe9, 0x12},     // Alt_L
    {0xffea, 0x12},     // Alt_R
    {0xfe03, 0x12},     // ISO_Level3_Shift (AltGr)
    {0xffeb, 0x5B},     // Super_L
    {0xffec, 0x5C},     // Super_R
    {0x0020, 0x20},     // space
    {0x1008ff11, 0xAE}, // XF86AudioLowerVolume
    {0x1008ff12, 0xAD}, // XF86AudioMute
    {0x1008ff13, 0xAF}, // XF86AudioRaiseVolume
    {0x1008ff14, 0xB3}, // XF86AudioPlay
    {0x1008ff15, 0xB2}, // XF86AudioStop
    {0x1008ff16, 0xB1}, // XF86AudioPrev
    {0x1008ff17, 0xB0}, // XF86AudioNext
    {0x1008ff18, 0xAC}, // XF86HomePage
    {0x1008ff19, 0xB4}, // XF86Mail
    {0x1008ff1b, 0xAA}, // XF86Search
    {0x1008ff26, 0xA6}, // XF86Back
}};

// Linux input key codes of the keys that type letters, digits and punctuation on a US
// layout.
constexpr std::array<Entry, 48> kKeysByPosition{{
    {2, '1'},  {3, '2'},   {4, '3'},   {5, '4'},   {6, '5'},   {7, '6'},   {8, '7'},   {9, '8'},
    {10, '9'}, {11, '0'},  {12, 0xBD}, {13, 0xBB}, {16, 'Q'},  {17, 'W'},  {18, 'E'},  {19, 'R'},
    {20, 'T'}, {21, 'Y'},  {22, 'U'},  {23, 'I'},  {24, 'O'},  {25, 'P'},  {26, 0xDB}, {27, 0xDD},
    {30, 'A'}, {31, 'S'},  {32, 'D'},  {33, 'F'},  {34, 'G'},  {35, 'H'},  {36, 'J'},  {37, 'K'},
    {38, 'L'}, {39, 0xBA}, {40, 0xDE}, {41, 0xC0}, {43, 0xDC}, {44, 'Z'},  {45, 'X'},  {46, 'C'},
    {47, 'V'}, {48, 'B'},  {49, 'N'},  {50, 'M'},  {51, 0xBC}, {52, 0xBE}, {53, 0xBF}, {86, 0xE2},
}};

// Punctuation characters (their key symbols are their code points) on a US layout.
constexpr std::array<Entry, 32> kPunctuation{{
    {';', 0xBA}, {':', 0xBA}, {'=', 0xBB},  {'+', 0xBB}, {',', 0xBC}, {'<', 0xBC}, {'-', 0xBD},
    {'_', 0xBD}, {'.', 0xBE}, {'>', 0xBE},  {'/', 0xBF}, {'?', 0xBF}, {'`', 0xC0}, {'~', 0xC0},
    {'[', 0xDB}, {'{', 0xDB}, {'\\', 0xDC}, {'|', 0xDC}, {']', 0xDD}, {'}', 0xDD}, {'\'', 0xDE},
    {'"', 0xDE}, {'!', '1'},  {'@', '2'},   {'#', '3'},  {'$', '4'},  {'%', '5'},  {'^', '6'},
    {'&', '7'},  {'*', '8'},  {'(', '9'},   {')', '0'},
}};

template <std::size_t N> unsigned Lookup(const std::array<Entry, N>& table, uint32_t key) {
    for (const Entry& e : table) {
        if (e.from == key) {
            return e.to;
        }
    }
    return 0;
}

} // namespace

unsigned VirtualKeyFromKeysym(uint32_t keysym, uint32_t linuxKeyCode) {
    if (const unsigned named = Lookup(kNamedKeys, keysym)) {
        return named;
    }
    if (keysym >= 0xffb0 && keysym <= 0xffb9) { // KP_0 .. KP_9
        return 0x60 + (keysym - 0xffb0);
    }
    if (keysym >= 0xffbe && keysym <= 0xffd5) { // F1 .. F24
        return 0x70 + (keysym - 0xffbe);
    }
    if (keysym >= 'a' && keysym <= 'z') {
        return keysym - 'a' + 'A';
    }
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) {
        return keysym;
    }
    if (const unsigned byPosition = Lookup(kKeysByPosition, linuxKeyCode)) {
        return byPosition;
    }
    return Lookup(kPunctuation, keysym);
}

unsigned VirtualKeyForChar(char32_t ch) {
    switch (ch) {
    case '\b':
        return 0x08;
    case '\t':
        return 0x09;
    case '\r':
    case '\n':
        return 0x0D;
    case 0x1B:
        return 0x1B;
    default:
        break;
    }
    if (ch < 0x80) {
        return VirtualKeyFromKeysym(static_cast<uint32_t>(ch), 0);
    }
    return 0;
}

} // namespace zelkor9
