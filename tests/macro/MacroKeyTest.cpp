/*
 * Checks MacroKey's defaults, the bounds its slot operations keep on the 250-slot action array,
 * the fallback of GetAction, and how MacroActionText and MacroActionIcon render each kind of
 * action. The slot and text tests are tables run in a loop, with SCOPED_TRACE naming the failing
 * case.
 */
#include "macro/MacroKey.h"

#include "macro/MacroActionText.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace zelkor9 {
namespace {

// An action with only its first byte set, so A(1), A(2) and so on are easy to tell apart.
constexpr MacroAction A(uint8_t b0) {
    return MakeAction(b0, 0, 0, 0);
}

// A macro holding `count` actions 1, 2, 3, ... and a stale value in every unused slot.
MacroKey MacroWith(uint32_t count) {
    MacroKey key(u"m");
    for (size_t i = 0; i < key.actions.size(); ++i) {
        // 0xEEEEEEEE marks the slots past the count, so a case can see which of them an operation
        // moved, cleared or left alone.
        key.actions[i] = i < count ? A(static_cast<uint8_t>(i + 1)) : 0xEEEEEEEE;
    }
    key.MacroActionNum = count;
    return key;
}

// A new key has loop type 2, one repeat and all 250 slots at zero, not only the counted ones.
TEST(MacroKey, NewMacroIsEmptyWithOneRepeat) {
    const MacroKey key(u"Jump");
    EXPECT_EQ(key.name, u"Jump");
    EXPECT_EQ(key.MacroKeyIndex, 0u);
    EXPECT_EQ(key.MacroActionNum, 0u);
    EXPECT_EQ(key.MacroKeyLoopType, 2);
    EXPECT_EQ(key.MacroKeyLoopNum, 1);
    EXPECT_EQ(key.MacroCommandActionNum, 0);
    for (const MacroAction action : key.actions) {
        ASSERT_EQ(action, 0u);
    }
}

TEST(MacroKey, SlotOperationsKeepTheirBounds) {
    const MacroAction x = A(0x58);
    struct Case {
        const char* name;
        uint32_t count;
        std::function<bool(MacroKey&)> op;
        bool accepted;
        uint32_t countAfter;
        std::vector<std::pair<int, MacroAction>> slots; // slot -> value afterwards
    };
    // The cases pin down these rules. InsertAction clamps its index into 0..count and is refused
    // only at 250 actions. RemoveAction accepts only 0 <= index < count, shifts the later slots
    // down and zeroes slot 249, so the stale values below it move down with the rest. SetAction
    // accepts any slot from 0 to 249 whatever the count, and leaves the count as it is.
    const Case cases[] = {
        {"insert in the middle",
         3,
         [&](MacroKey& k) { return k.InsertAction(1, x); },
         true,
         4,
         {{0, A(1)}, {1, x}, {2, A(2)}, {3, A(3)}, {4, 0xEEEEEEEE}}},
        {"insert before the start clamps to 0",
         3,
         [&](MacroKey& k) { return k.InsertAction(-5, x); },
         true,
         4,
         {{0, x}, {1, A(1)}, {3, A(3)}}},
        {"insert past the end appends",
         3,
         [&](MacroKey& k) { return k.InsertAction(99, x); },
         true,
         4,
         {{2, A(3)}, {3, x}, {4, 0xEEEEEEEE}}},
        {"insert into 249 pushes the stale last slot out",
         249,
         [&](MacroKey& k) { return k.InsertAction(0, x); },
         true,
         250,
         {{0, x}, {1, A(1)}, {249, A(249)}}},
        {"insert into a full macro is refused",
         250,
         [&](MacroKey& k) { return k.InsertAction(0, x); },
         false,
         250,
         {{0, A(1)}, {249, A(250)}}},
        {"remove shifts down and clears slot 249",
         3,
         [](MacroKey& k) { return k.RemoveAction(0); },
         true,
         2,
         {{0, A(2)}, {1, A(3)}, {2, 0xEEEEEEEE}, {248, 0xEEEEEEEE}, {249, 0}}},
        {"remove from a full macro",
         250,
         [](MacroKey& k) { return k.RemoveAction(0); },
         true,
         249,
         {{0, A(2)}, {248, A(250)}, {249, 0}}},
        {"remove at the count is refused",
         3,
         [](MacroKey& k) { return k.RemoveAction(3); },
         false,
         3,
         {{2, A(3)}, {249, 0xEEEEEEEE}}},
        {"remove at -1 is refused",
         3,
         [](MacroKey& k) { return k.RemoveAction(-1); },
         false,
         3,
         {{0, A(1)}}},
        {"set slot 249", 3, [&](MacroKey& k) { return k.SetAction(249, x); }, true, 3, {{249, x}}},
        {"set slot 250 is refused",
         3,
         [&](MacroKey& k) { return k.SetAction(250, x); },
         false,
         3,
         {{0, A(1)}, {249, 0xEEEEEEEE}}},
        {"set slot -1 is refused",
         3,
         [&](MacroKey& k) { return k.SetAction(-1, x); },
         false,
         3,
         {{0, A(1)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh key per case, since each operation changes the key it is given.
        MacroKey key = MacroWith(c.count);
        EXPECT_EQ(c.op(key), c.accepted);
        EXPECT_EQ(key.MacroActionNum, c.countAfter);
        for (const auto& [slot, value] : c.slots) {
            EXPECT_EQ(key.actions[static_cast<size_t>(slot)], value) << "slot " << slot;
        }
        // None of these operations adjusts the command count, so it keeps the 0 the constructor
        // gave it.
        EXPECT_EQ(key.MacroCommandActionNum, 0) << "left to the editors";
    }
}

// Any index outside 0..249 reads slot 0. With 250 actions, indices 250, -1 and 1 << 30 all give
// A(1), while 249 gives the last action, A(250).
TEST(MacroKey, ReadingOutsideTheSlotsGivesSlotZero) {
    const MacroKey key = MacroWith(250);
    EXPECT_EQ(key.GetAction(249), A(250));
    EXPECT_EQ(key.GetAction(250), A(1));
    EXPECT_EQ(key.GetAction(-1), A(1));
    EXPECT_EQ(key.GetAction(1 << 30), A(1));
}

// Time cases read the last three bytes as one number: 0xE9, 0x75, 0xA0 make 0xE975A0, which is
// 15300000. Moves and the wheel read the last byte as signed: 0xFB is -5 and shows as Move Left 5,
// and 0x80 is -128. A second byte of 0x80 picks the up icon, while 0x7F still gives the down one.
TEST(MacroActionText, ShowsEachKindOfAction) {
    const struct {
        MacroAction action;
        std::u16string_view text;
        std::string_view icon;
    } cases[] = {
        {MakeAction(0x03, 0x00, 0x00, 0x32), u"50ms", "skins/macro_time.png"},
        {MakeAction(0x03, 0xE9, 0x75, 0xA0), u"15300000ms", "skins/macro_time.png"},
        {MakeAction(0x00, 0x00, 0x00, 0x00), u"0ms", "skins/macro_time.png"},
        {MakeAction(0x07, 0x80, 0x00, 0x01), u"8388609ms", "skins/macro_time.png"},
        {MakeAction(0xE5, 0x00, 0x00, 0xFB), u"Move Left 5", "skins/macro_down.png"},
        {MakeAction(0xE5, 0x00, 0x00, 0x00), u"Move Right 0", "skins/macro_down.png"},
        {MakeAction(0xE5, 0x00, 0x00, 0x7F), u"Move Right 127", "skins/macro_down.png"},
        {MakeAction(0xE5, 0x00, 0x00, 0x80), u"Move Left 128", "skins/macro_down.png"},
        {MakeAction(0xE6, 0x00, 0x00, 0xFF), u"Move Up 1", "skins/macro_down.png"},
        {MakeAction(0xE6, 0x00, 0x00, 0x0A), u"Move Down 10", "skins/macro_down.png"},
        {MakeAction(0xE7, 0x00, 0x00, 0x03), u"Wheel Down 3", "skins/macro_down.png"},
        {MakeAction(0xE7, 0x00, 0x00, 0xFD), u"Wheel Up 3", "skins/macro_down.png"},
        {MakeAction(0xE0, 0x00, 0x00, 0x00), u"L Key", "skins/macro_down.png"},
        {MakeAction(0xE0, 0x80, 0x00, 0x00), u"L Key", "skins/macro_up.png"},
        {MakeAction(0xE4, 0x80, 0x00, 0x00), u"K5", "skins/macro_up.png"},
        {MakeAction(0x41, 0x00, 0x00, 0x00), u"A", "skins/macro_down.png"},
        {MakeAction(0x70, 0x80, 0x00, 0x00), u"F1", "skins/macro_up.png"},
        {MakeAction(0x08, 0x7F, 0x00, 0x00), u"Backspace", "skins/macro_down.png"},
        {MakeAction(0xFF, 0x00, 0x00, 0x00), u"Undefined", "skins/macro_down.png"},
    };
    for (const auto& c : cases) {
        // Prints the action in hex so that a failure names its case.
        SCOPED_TRACE(testing::Message() << std::hex << c.action);
        EXPECT_EQ(MacroActionText(c.action), c.text);
        EXPECT_EQ(MacroActionIcon(c.action), c.icon);
    }
}

} // namespace
} // namespace zelkor9
