/*
 * Checks the virtual-key tables and the values built from them. KeyName and UsageOf are tested on
 * single codes, including -1 and 256, which lie just outside the 256-entry VirtualKeyNames and
 * VirtualKeyToUsage arrays. Those arrays' totals of named and mapped entries are counted.
 * ComposeKeyName is checked for how it joins modifier names with a key name, and the menu code
 * tables for fixed entries, all compared as KeyValue triples of category, modifier bits and usage.
 */
#include "model/KeyCodes.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

// Names and usages are independent: 0x0E and 0xF0 have no name yet map to a usage, while LBUTTON,
// Separator and F13 to F24 have a name but usage 0.
TEST(KeyCodes, NamesAndUsagesOfVirtualKeys) {
    const struct {
        int vk;
        std::u16string_view name;
        uint8_t usage;
    } cases[] = {
        {0x00, u"Undefined", 0x00},   {0x01, u"LBUTTON", 0x00},   {0x08, u"Backspace", 0x2A},
        {0x0D, u"Enter", 0x28},       {0x0E, u"Undefined", 0x58}, {0x1B, u"Esc", 0x29},
        {0x3B, u"Undefined", 0x29},   {0x20, u"Space", 0x2C},     {0x30, u"0", 0x27},
        {0x31, u"1", 0x1E},           {0x39, u"9", 0x26},         {0x41, u"A", 0x04},
        {0x5A, u"Z", 0x1D},           {0x5B, u"Win_L", 0xE3},     {0x5C, u"Win_R", 0xE7},
        {0x5F, u"Sleep", 0x82},       {0x60, u"Num0", 0x62},      {0x61, u"Num1", 0x59},
        {0x69, u"Num9", 0x61},        {0x6C, u"Separator", 0x00}, {0x70, u"F1", 0x3A},
        {0x7B, u"F12", 0x45},         {0x7C, u"F13", 0x00},       {0x87, u"F24", 0x00},
        {0x88, u"Undefined", 0x00},   {0x90, u"Num Lock", 0x53},  {0xA0, u"Shift_L", 0xE1},
        {0xA5, u"Alt_R", 0xE6},       {0xBC, u",", 0x36},         {0xC0, u"~", 0x35},
        {0xDC, u"\\", 0x31},          {0xDE, u"'", 0x34},         {0xE0, u"L Key", 0xF0},
        {0xE7, u"Mouse Wheel", 0xF7}, {0xF0, u"Undefined", 0x81}, {0xF2, u"Undefined", 0x32},
        {0xFB, u"Undefined", 0x91},   {0xFC, u"Undefined", 0x00}, {0xFF, u"Undefined", 0x00},
        {-1, u"Undefined", 0x00},     {256, u"Undefined", 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(KeyName(c.vk), c.name);
        EXPECT_EQ(UsageOf(c.vk), c.usage);
    }
}

TEST(KeyCodes, TablesHaveTheListedShape) {
    int named = 0;
    int mapped = 0;
    for (int vk = 0; vk < 256; ++vk) {
        // Indexes the arrays directly, so the counts cover all 256 entries of each.
        named += VirtualKeyNames[static_cast<size_t>(vk)] != u"Undefined";
        mapped += VirtualKeyToUsage[static_cast<size_t>(vk)] != 0;
    }
    // 77 single names + 10 digits + 26 letters + 10 keypad digits + 24 function keys.
    EXPECT_EQ(named, 147);
    // 19 + 10 digits + 1 + 26 letters + 4 + 10 keypad + 5 + 12 function keys + 2 + 6 + 7 + 4
    // + 8 mouse codes + 12 keys without a virtual key.
    EXPECT_EQ(mapped, 126);
}

// The cases fix the modifier bits as Ctrl 1, Shift 2, Alt 4 and Win 8, so Ctrl+Alt is 0x05 and all
// four give 0x0F. Names are joined with '+' in the order Ctrl, Shift, Alt, Win, then the key name.
TEST(KeyCodes, ComposesCombinationNames) {
    using namespace KeyModifier;
    const struct {
        uint8_t modifiers;
        int vk; // -1: no key captured
        std::u16string_view name;
        KeyValue code;
    } cases[] = {
        {kCtrl | kAlt, 0x73, u"Ctrl+Alt+F4", {0x70, 0x05, 0x3D}},
        {kShift, -1, u"Shift", {0x70, 0x02, 0x00}},
        {kCtrl | kShift, -1, u"Ctrl+Shift", {0x70, 0x03, 0x00}},
        {kWin | kAlt | kShift | kCtrl, 0x41, u"Ctrl+Shift+Alt+Win+A", {0x70, 0x0F, 0x04}},
        {0, 0xBC, u",", {0x70, 0x00, 0x36}},
        {kCtrl, 0x0E, u"Ctrl+Undefined", {0x70, 0x01, 0x58}},
        {kAlt, 0x6C, u"Alt+Separator", {0x70, 0x04, 0x00}}, // no usage: a bare modifier
        {0, -1, u"", {0x70, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // An empty view stands for no captured key, so the composed name is just the modifiers, or
        // empty when there are none either.
        const std::u16string_view key = c.vk < 0 ? std::u16string_view{} : KeyName(c.vk);
        EXPECT_EQ(ComposeKeyName(c.modifiers, key), c.name);
        // Builds a captured combination as a keyboard value: category kKeyboard (0x70, as the
        // cases show), the modifier bits unchanged, and the key's usage or 0.
        const KeyValue code{KeyCategory::kKeyboard, c.modifiers,
                            c.vk < 0 ? uint8_t{0} : UsageOf(c.vk)};
        EXPECT_EQ(code, c.code);
    }
}

TEST(KeyCodes, MenuCodes) {
    // kButtonMenuCodes pairs a menu item number with its code, and the item need not equal the
    // array index: entry 3 is item 4.
    EXPECT_EQ(kButtonMenuCodes[3].item, 4);
    EXPECT_EQ(kButtonMenuCodes[3].code, (KeyValue{0x10, 0x10, 0x00}));
    EXPECT_EQ(kButtonMenuCodes[5].code, (KeyValue{0x30, 0x32, 0x03}));
    EXPECT_EQ(kDpiMenuCodes[2], (KeyValue{0x40, 0x01, 0x00}));
    // The DPI lock codes share category 0x50, with the second byte running from 0x01 at the front
    // to 0x0B at the back.
    EXPECT_EQ(kDpiLockMenuCodes.front(), (KeyValue{0x50, 0x01, 0x00}));
    EXPECT_EQ(kDpiLockMenuCodes.back(), (KeyValue{0x50, 0x0B, 0x00}));
    EXPECT_EQ(kMultimediaMenuCodes[0], (KeyValue{0x80, 0x83, 0x01}));
    EXPECT_EQ(kMultimediaMenuCodes[9], (KeyValue{0x80, 0x92, 0x01}));
    // The Office and Windows entries are keyboard combinations built from UsageOf, so they follow
    // any change to the usage table.
    EXPECT_EQ(kOfficeMenuCodes[7], (KeyValue{0x70, KeyModifier::kWin, UsageOf('E')}));
    EXPECT_EQ(kOfficeMenuCodes[0], (KeyValue{0x70, KeyModifier::kCtrl, UsageOf('C')}));
    EXPECT_EQ(kWindowsMenuCodes[1], (KeyValue{0x70, KeyModifier::kAlt, UsageOf(0x73)}));
    EXPECT_EQ(kWindowsMenuCodes[4], (KeyValue{0x70, KeyModifier::kWin, UsageOf(0x28)}));
}

} // namespace
} // namespace zelkor9
