// Macros on their way to the mouse: the 3-byte action records, the image and its chunks,
// slot assignment, and the upload sequence with its erase and chunk waits.
#include "device/MacroUpload.h"

#include "device/DeviceLink.h"
#include "macro/MacroLibrary.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/model/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::Bytes;
using test::DeviceBench;
using Record = std::array<uint8_t, 3>;

// Builds a pressed action; the optional b3 is the signed movement or wheel step used by the 0xE5
// to 0xE7 cases below, for example 0xFB for moving left 5.
constexpr MacroAction Press(uint8_t key, uint8_t b3 = 0) {
    return MakeAction(key, 0x00, 0, b3);
}
// Differs from Press only by 0x80 in the second field, which the expected records show as the 0x80
// bit of record byte 0 (0x30 becomes 0xB0, 0x10 becomes 0x90).
constexpr MacroAction Release(uint8_t key) {
    return MakeAction(key, 0x80, 0, 0);
}

// Appends each action at the current end and counts only non-delays in MacroCommandActionNum, so
// the macro looks as if it had been recorded action by action.
MacroKey MacroOf(std::initializer_list<MacroAction> actions) {
    MacroKey macro(u"M");
    for (const MacroAction action : actions) {
        macro.InsertAction(static_cast<int>(macro.MacroActionNum), action);
        if (!IsDelay(action)) {
            ++macro.MacroCommandActionNum;
        }
    }
    return macro;
}

// Copies the first count bytes of the image so a prefix can be compared with one Bytes literal.
Bytes ImageBytes(const MacroImage& image, size_t count) {
    return Bytes(image.begin(), image.begin() + static_cast<ptrdiff_t>(count));
}

// Each case pairs an action with what follows it, because a following delay is folded into the
// same 3-byte record instead of getting a record of its own.
TEST(MacroRecordTest, TypeValueReleaseAndFollowingDelay) {
    struct Case {
        const char* name;
        MacroAction action;
        std::optional<MacroAction> next;
        Record record;
    };
    // Worked delays: 120 ms is 0x78 in byte 1; 768 ms is 0x300, so its high nibble 3 lands in the
    // low nibble of byte 0 (0x33) and 0x00 in byte 1; 5000 ms is clamped to 4095, which is 0xFFF,
    // giving 0x3F 0xFF.
    const std::vector<Case> cases{
        {"key A", Press(0x41), std::nullopt, {0x30, 0x00, 0x04}},
        {"key A released, then 120 ms", Release(0x41), MakeDelay(120), {0xB0, 0x78, 0x04}},
        {"delay of 768 ms", Press(0x41), MakeDelay(768), {0x33, 0x00, 0x04}},
        {"delay of 5000 ms is sent as 4095", Press(0x41), MakeDelay(5000), {0x3F, 0xFF, 0x04}},
        {"any b0 below 8 is a delay", Press(0x41), MakeAction(5, 0, 0, 10), {0x30, 0x0A, 0x04}},
        {"a key after it is no delay", Press(0x41), Press(0x42), {0x30, 0x00, 0x04}},
        {"left Ctrl", Press(0xA2), std::nullopt, {0x20, 0x00, 0x01}},
        {"right Alt", Press(0xA5), std::nullopt, {0x20, 0x00, 0x40}},
        {"left Win released", Release(0x5B), std::nullopt, {0xA0, 0x00, 0x08}},
        {"left mouse button", Press(0xE0), std::nullopt, {0x10, 0x00, 0x01}},
        {"left mouse button released", Release(0xE0), std::nullopt, {0x90, 0x00, 0x01}},
        {"mouse button 5", Press(0xE4), std::nullopt, {0x10, 0x00, 0x10}},
        {"move left 5", Press(0xE5, 0xFB), std::nullopt, {0x40, 0x00, 0xFB}},
        {"move down 5", Press(0xE6, 0x05), std::nullopt, {0x50, 0x00, 0x05}},
        {"wheel down", Press(0xE7, 0xFF), MakeDelay(50), {0x60, 0x32, 0xFF}},
        {"key without a usage", Press(0x0A), std::nullopt, {0x30, 0x00, 0x00}},
        {"System Power", Press(0xF0), std::nullopt, {0x30, 0x00, 0x81}},
        {"keypad Enter", Press(0x0E), std::nullopt, {0x30, 0x00, 0x58}},
        {"LANG2 is a key, not a modifier", Press(0xFB), std::nullopt, {0x30, 0x00, 0x91}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE adds the case name to any failure, so a single loop covers all rows.
        EXPECT_EQ(MacroActionRecord(c.action, c.next), c.record);
    }
}

TEST(MacroImageTest, HeaderAndRecordsSkipDelays) {
    // A delay before the first key is dropped; of two delays in a row only the first counts.
    const MacroKey macro =
        MacroOf({MakeDelay(50), Press(0x41), MakeDelay(5000), MakeDelay(20), Release(0x41)});
    // The second argument shows up as image byte 2; byte 3 is the record count, here 2 because
    // only Press and Release make records.
    const MacroImage image = BuildMacroImage(macro, 3);
    // Press A takes the 5000 ms delay that follows it (0x3F 0xFF), and the 20 ms delay after that
    // is dropped, so Release A carries no delay (0x00).
    EXPECT_EQ(ImageBytes(image, 12),
              (Bytes{0x09, 0x90, 0x03, 0x02, 0x3F, 0xFF, 0x04, 0xB0, 0x00, 0x04, 0x00, 0x00}));
    // Everything after the 4-byte header and the two 3-byte records, from index 10 on, must be
    // zero padding.
    EXPECT_TRUE(std::all_of(image.begin() + 10, image.end(), [](uint8_t b) { return b == 0; }));
}

TEST(MacroImageTest, CountComesFromTheActionsNotTheStoredField) {
    MacroKey macro = MacroOf({Press(0x41), Release(0x41), Press(0x42)});
    macro.MacroCommandActionNum = 0; // profile files do not store it
    // Three non-delay actions give count 3 even though the stored field was zeroed.
    EXPECT_EQ(BuildMacroImage(macro, 1)[3], 3);
    const MacroKey delays = MacroOf({MakeDelay(10), MakeDelay(20)});
    // A macro of only delays still gets the 0x09 0x90 header and the slot byte, but a count of 0
    // and no records.
    EXPECT_EQ(ImageBytes(BuildMacroImage(delays, 16), 5), (Bytes{0x09, 0x90, 0x00, 0x00, 0x00}));
}

TEST(MacroImageTest, MoreThan125ActionsAreCutTo125) {
    MacroKey macro(u"long");
    for (int i = 0; i < MacroKey::kMaxActions; ++i) {
        macro.InsertAction(i, i % 2 == 0 ? Press(0x41) : Release(0x41));
    }
    // The stored count of 250 is ignored; the image caps the record count at 125.
    macro.MacroCommandActionNum = 250;
    const MacroImage image = BuildMacroImage(macro, 2);
    EXPECT_EQ(image[3], 125);
    // 125 records of 3 bytes fill 375 bytes from offset 4, so the last record ends at index 378
    // with the key byte 0x04, and index 379 is padding.
    EXPECT_EQ(ImageBytes(image, 4 + 375).back(), 0x04);
    EXPECT_EQ(image[4 + 375], 0x00);
    // 375 bytes in 25-byte chunks give exactly 15 chunks; the chunk byte keeps the chunk index in
    // its high nibble and the chunk total in its low nibble, so the last one is 0xEF.
    const auto chunks = MacroChunks(image);
    ASSERT_EQ(chunks.size(), 15u);
    EXPECT_EQ(chunks.back().chunk, 0xEF);
}

TEST(MacroChunkTest, ChunksCarryTwentyFiveBytesEach) {
    struct Case {
        const char* name;
        int keys;
        std::vector<uint8_t> chunkBytes;
        std::vector<uint8_t> counts; // byte 5 of each chunk
    };
    // payload[0] is the number of image bytes in the chunk plus one, for example 30 bytes split as
    // 25+1 = 26 and 5+1 = 6; with no records one chunk still goes out with count 1.
    const std::vector<Case> cases{
        {"no records: one chunk of count 1", 0, {0x01}, {1}},
        {"one record", 1, {0x01}, {4}},
        {"ten records: 30 bytes", 10, {0x02, 0x12}, {26, 6}},
        {"125 records: 375 bytes",
         125,
         {0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x8F, 0x9F, 0xAF, 0xBF, 0xCF, 0xDF, 0xEF},
         std::vector<uint8_t>(15, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroKey macro(u"m");
        for (int i = 0; i < c.keys; ++i) {
            macro.InsertAction(i, Press(static_cast<uint8_t>(0x41 + i % 26)));
        }
        const MacroImage image = BuildMacroImage(macro, 5);
        const auto chunks = MacroChunks(image);
        std::vector<uint8_t> chunkBytes;
        std::vector<uint8_t> counts;
        for (size_t i = 0; i < chunks.size(); ++i) {
            chunkBytes.push_back(chunks[i].chunk);
            counts.push_back(chunks[i].payload[0]);
            EXPECT_EQ(chunks[i].payload[1], 5);
            // Chunk data starts after the 4-byte image header and sits at payload offset 2, behind
            // the count and slot bytes; the full 25 bytes are compared, padding included.
            const auto from = image.begin() + 4 + 25 * static_cast<ptrdiff_t>(i);
            EXPECT_TRUE(std::equal(from, from + 25, chunks[i].payload.begin() + 2));
        }
        EXPECT_EQ(chunkBytes, c.chunkBytes);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST(MacroKeyValueTest, KeyValueCarriesLoopTypeSlotAndCount) {
    // b1 holds the first argument in its high nibble and the third in its low nibble, and b2 holds
    // the second; with 1 or 3 as the first argument b2 becomes 0, slot 16 wraps to 0 in the
    // nibble, and 0x1F keeps only its low nibble F.
    EXPECT_EQ(MacroKeyValue(2, 5, 3), (KeyValue{0x90, 0x23, 0x05}));
    EXPECT_EQ(MacroKeyValue(1, 5, 3), (KeyValue{0x90, 0x13, 0x00}));
    EXPECT_EQ(MacroKeyValue(3, 9, 16), (KeyValue{0x90, 0x30, 0x00}));
    EXPECT_EQ(MacroKeyValue(0x1F, 0, 1), (KeyValue{0x90, 0xF1, 0x00}));
}

class MacroSlotTest : public testing::Test {
protected:
    // Returns the library index of the macro just added, which is the value a button stores in
    // MacroKeyIndex.
    uint32_t Add(MacroLocation location) { return library.ItemAt(location)->key->MacroKeyIndex; }
    void Bind(int button, uint32_t index) {
        ButtonAssignment& assignment = profile.Buttons[static_cast<size_t>(button)];
        // The 0x90 value marks the button as a macro button; AssignMacroSlots ignores buttons
        // without it, as button 0 shows.
        assignment.Value = {0x90, 0x00, 0x00};
        assignment.MacroKeyIndex = index;
    }

    TextTable texts = test::NumberedTexts();
    MacroLibrary library;
    // Profile from ResetRecord; its untouched buttons keep their reset values, such as button 0's
    // {0x10, 0x01, 0x00}.
    ProfileSettings profile = test::ResetRecord(0, texts, 0x3311);
};

TEST_F(MacroSlotTest, SlotsFollowButtonOrderAndSharedMacrosShareOne) {
    const uint32_t a = Add(library.AddMacro(u"A", 0));
    ASSERT_EQ(library.AddFolder(u"F", 0).stage, 0);
    const uint32_t b = Add(library.AddMacro(u"B", 1, 1));
    const MacroLocation g = library.AddFolder(u"G", 1, 1);
    const uint32_t c = Add(library.AddMacro(u"C", 2, 1, g.stage1Index));
    profile.Buttons[0].MacroKeyIndex = a; // not a macro button: ignored
    Bind(2, b);
    Bind(4, a);
    Bind(6, b);
    Bind(8, c);
    Bind(10, 99); // gone from the library
    Bind(12, 0);  // no macro at all
    // Slots are handed out in button order: B is met first at button 2 and gets slot 1, A at
    // button 4 gets slot 2, and C at button 8 gets slot 3; button 6 reuses slot 1 for B, so three
    // slots are in use.
    EXPECT_EQ(AssignMacroSlots(profile, library, texts, false), 3);
    EXPECT_EQ(profile.Buttons[0].Value, (KeyValue{0x10, 0x01, 0x00}));
    EXPECT_EQ(profile.Buttons[2].Value, (KeyValue{0x90, 0x21, 0x01}));
    EXPECT_EQ(profile.Buttons[4].Value, (KeyValue{0x90, 0x22, 0x01}));
    EXPECT_EQ(profile.Buttons[6].Value, (KeyValue{0x90, 0x21, 0x01}));
    EXPECT_EQ(profile.Buttons[8].Value, (KeyValue{0x90, 0x23, 0x01}));
    for (const int unassigned : {10, 12}) {
        // Buttons whose index is 0 or not in the library are reset to an empty value and take
        // their name from the text table.
        EXPECT_EQ(profile.Buttons[static_cast<size_t>(unassigned)].Value, KeyValue{});
        EXPECT_EQ(profile.Buttons[static_cast<size_t>(unassigned)].Name, u"T34");
    }
}

TEST_F(MacroSlotTest, RefreshTakesTheLibraryCopyWithItsLoopSettings) {
    const MacroLocation at = library.AddMacro(u"A", 0);
    MacroKey& source = *library.ItemAt(at)->key;
    source.MacroKeyLoopType = 1;
    source.InsertAction(0, Press(0x41));
    source.MacroCommandActionNum = 1;
    Bind(3, source.MacroKeyIndex);
    // Without refresh the button keeps its own empty copy with default loop settings, giving 0x21
    // and count 1, and the library's action is not taken over.
    AssignMacroSlots(profile, library, texts, false);
    EXPECT_EQ(profile.Buttons[3].Value, (KeyValue{0x90, 0x21, 0x01}));
    EXPECT_EQ(profile.Buttons[3].Macro.MacroActionNum, 0u);
    // With refresh the library copy replaces the button's macro, so loop type 1 gives 0x11 with a
    // zero count byte, and its action and name come along.
    AssignMacroSlots(profile, library, texts, true);
    EXPECT_EQ(profile.Buttons[3].Value, (KeyValue{0x90, 0x11, 0x00}));
    EXPECT_EQ(profile.Buttons[3].Macro.MacroActionNum, 1u);
    EXPECT_EQ(profile.Buttons[3].Macro.name, u"A");
}

TEST_F(MacroSlotTest, SixteenthMacroGetsSlotSixteenSentAsZero) {
    for (int button = 0; button < kButtonCount; ++button) {
        const std::u16string name(1, static_cast<char16_t>(u'a' + button));
        Bind(button, Add(library.AddMacro(name, 0)));
    }
    // Every button holds its own macro, so slots run from 1 to 16 in button order.
    EXPECT_EQ(AssignMacroSlots(profile, library, texts, false), 16);
    EXPECT_EQ(profile.Buttons[14].Value.b1, 0x2F);
    // Slot 16 does not fit in the low nibble and is sent as 0, giving 0x20 right after button 14's
    // 0x2F.
    EXPECT_EQ(profile.Buttons[15].Value.b1, 0x20);
}

using CodeList = std::vector<std::pair<uint8_t, uint8_t>>;

class MacroUploadTest : public testing::Test {
protected:
    // One macro with index 1 is bound to button 3 before connecting; ClearRecords then drops the
    // connect traffic so each test sees only its own commands.
    void SetUp() override {
        const MacroLocation at = bench.library.AddMacro(u"M", 0);
        macro = bench.library.ItemAt(at)->key.get();
        *macro = MacroOf({Press(0x41), MakeDelay(100), Release(0x41)});
        macro->name = u"M";
        macro->MacroKeyIndex = 1;
        Bind(3);
        bench.Connect({LinkKind::Wired});
        bench.ClearRecords();
    }
    void Bind(int button) {
        ButtonAssignment& assignment = bench.Current().Buttons[static_cast<size_t>(button)];
        assignment.Value = {0x90, 0x00, 0x00};
        assignment.MacroKeyIndex = macro->MacroKeyIndex;
        // CopyMacroInto gives the button its own copy, which the retry test later edits without
        // touching the library.
        CopyMacroInto(assignment, macro);
    }
    // Reduces each wired report to its command byte (report[1]) and its chunk byte (report[3]) so
    // whole sequences can be compared.
    CodeList Codes() {
        CodeList codes;
        for (const Bytes& report : bench.Commands(LinkKind::Wired)) {
            codes.emplace_back(report[1], report[3]);
        }
        return codes;
    }
    void ApplyButtons() {
        bench.link->Flags().WriteButtons = true;
        bench.link->ApplyToMouse();
    }

    DeviceBench bench;
    MacroKey* macro = nullptr;
};

TEST_F(MacroUploadTest, ButtonWriteErasesAndUploadsTheMacro) {
    ApplyButtons();
    // Two button chunks under command 0x01 (0x02, 0x12), then command 0x11, then one macro chunk
    // under 0x10 (chunk byte 0x01 for a single chunk).
    EXPECT_EQ(Codes(), (CodeList{{0x01, 0x02}, {0x01, 0x12}, {0x11, 0x01}, {0x10, 0x01}}));
    const auto commands = bench.Commands(LinkKind::Wired);
    // Each button takes 3 bytes from report offset 5, so button index 3 starts at 5 + 9.
    EXPECT_EQ(commands[0][5 + 9], 0x90); // button 4: slot 1, loop type 2, count 1
    EXPECT_EQ(commands[0][5 + 10], 0x21);
    EXPECT_EQ(commands[0][5 + 11], 0x01);
    // The 0x11 command carries 0xFF at byte 5.
    EXPECT_EQ(commands[2][5], 0xFF);
    Bytes chunk(32, 0);
    chunk[0] = 0x06;
    chunk[1] = 0x10;
    // Byte 2 is copied from the sent report instead of predicted, since it differs between sends
    // of the same chunk, as the retry test shows.
    chunk[2] = commands[3][2];
    chunk[3] = 0x01;
    // Count 7 is 6 bytes plus one and 1 is the slot; the 100 ms delay rides in Press A's record,
    // so Release A carries 0x00.
    const Bytes data{7, 1, 0x30, 100, 0x04, 0xB0, 0x00, 0x04};
    std::copy(data.begin(), data.end(), chunk.begin() + 5);
    unsigned sum = 0;
    for (const uint8_t b : chunk) {
        sum += b;
    }
    // Byte 4 is the low byte of the sum of all 32 bytes, taken while byte 4 itself is still zero.
    chunk[4] = static_cast<uint8_t>(sum);
    EXPECT_EQ(commands[3], chunk);
    // Buttons, erase, 10 ms after it, the chunk's own wait.
    EXPECT_EQ(bench.loop.waits, (std::vector<unsigned>{60, 60, 60, 10, 120}));
}

TEST_F(MacroUploadTest, RepeatedButtonWriteReuploadsOnlyTheMacros) {
    ApplyButtons();
    bench.ClearRecords();
    ApplyButtons();
    // The second button write sends no button reports, but the macro is erased and uploaded again.
    EXPECT_EQ(Codes(), (CodeList{{0x11, 0x01}, {0x10, 0x01}}));
    // Without a button write an unchanged macro stays where it is.
    bench.ClearRecords();
    bench.link->Flags().WriteSensorAndLighting = true;
    bench.link->ApplyToMouse();
    bench.ClearRecords();
    bench.link->Flags().WriteSensorAndLighting = true;
    bench.link->ApplyToMouse();
    // Only the second of the two sensor writes is checked, and it sends nothing for the unchanged
    // macro.
    EXPECT_TRUE(Codes().empty());
}

TEST_F(MacroUploadTest, ResyncRecordsTheMacrosAsPresent) {
    // ResyncSentImages records the current macros as already on the mouse, so the next write sends
    // no command at all.
    bench.link->ResyncSentImages();
    bench.link->Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    EXPECT_TRUE(Codes().empty());
}

TEST_F(MacroUploadTest, ButtonsSharingAMacroUploadItOnce) {
    Bind(7);
    ApplyButtons();
    // Button 7 shares the macro, so it is erased and uploaded once and both buttons use slot 1.
    EXPECT_EQ(Codes(), (CodeList{{0x01, 0x02}, {0x01, 0x12}, {0x11, 0x01}, {0x10, 0x01}}));
    EXPECT_EQ(bench.Current().Buttons[7].Value, (KeyValue{0x90, 0x21, 0x01}));
}

TEST_F(MacroUploadTest, EditedMacroIsUploadedAgainAndUnacknowledgedChunksRetried) {
    ApplyButtons();
    bench.ClearRecords();
    ButtonAssignment& button = bench.Current().Buttons[3];
    // Eight more presses give 10 records (the delay is folded into the first), 30 bytes, so two
    // chunks.
    for (int i = 0; i < 8; ++i) {
        button.Macro.InsertAction(static_cast<int>(button.Macro.MacroActionNum), Press(0x42));
    }
    // One acknowledgement for command 0x10 is dropped, so the first chunk has to be sent again.
    bench.Mouse(LinkKind::Wired).firmware.DropAcks(1, 0x10);
    bench.link->ApplyToMouse(); // no flag: the macro alone changed
    const auto commands = bench.Commands(LinkKind::Wired);
    // Ten records, 30 bytes: two chunks, the first one sent twice.
    EXPECT_EQ(Codes(), (CodeList{{0x11, 0x01}, {0x10, 0x02}, {0x10, 0x02}, {0x10, 0x12}}));
    // The resent chunk has a new byte 2 but the same payload from byte 5 on.
    EXPECT_NE(commands[1][2], commands[2][2]);
    EXPECT_EQ(Bytes(commands[1].begin() + 5, commands[1].end()),
              Bytes(commands[2].begin() + 5, commands[2].end()));
    // The second chunk carries 5 bytes, so its count is 6.
    EXPECT_EQ(commands[3][5], 6);
    EXPECT_EQ(bench.loop.waits, (std::vector<unsigned>{60, 10, 120, 60, 120, 120}));
    EXPECT_EQ(bench.host.Count("progress:146"), 1);
}

TEST_F(MacroUploadTest, MacroGoneFromTheLibraryUnassignsTheButton) {
    bench.library.ClearLibrary();
    ApplyButtons();
    // With the library empty the button is unassigned and only the button reports go out; there is
    // no erase and no chunk.
    EXPECT_EQ(Codes(), (CodeList{{0x01, 0x02}, {0x01, 0x12}}));
    EXPECT_EQ(bench.Current().Buttons[3].Value, KeyValue{});
    EXPECT_EQ(bench.Current().Buttons[3].Name, u"T34");
}

} // namespace
} // namespace zelkor9
