/*
 * Tests the text format of a macro library file through WriteLibraryFile, ReadLibraryFile and the
 * main-library helpers. The helpers below build the format by hand: three header lines, then a
 * block per item, indented by one tab per level, with six more key lines for a macro. Tests write
 * that text as UTF-16 or compare the bytes a write produced. They read files back into a library
 * and check its items, its counter and the selection the read returns.
 */
#include "macro/MacroLibraryFile.h"

#include "tests/macro/LibraryFixtures.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::Items;
using test::SampleLibrary;
using test::TempDir;
using L = MacroLocation;
using Row = std::pair<L, std::u16string>;

// Widens each char to one code unit, so it only suits ASCII text such as digits.
std::u16string Ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

std::u16string Number(long long value) {
    return Ascii(std::to_string(value));
}

// The same four-field form serves the selection line and each item's location line, each field
// ending in a semicolon.
std::u16string LocationText(const L& l) {
    return u"stage=" + Number(l.stage) + u";stage0Index=" + Number(l.stage0Index) +
           u";stage1Index=" + Number(l.stage1Index) + u";stage2Index=" + Number(l.stage2Index) +
           u";";
}

// The default selection, L::None(), gives the header of a file with nothing selected.
std::u16string Header(long long counter, const L& selected = L::None()) {
    return u"[MacroLibrary]\nMacroKeyIndex=" + Number(counter) + u"\nSelect Locaton:" +
           LocationText(selected) + u"\n";
}

// Clamped so that locations with out-of-range stages are still indented: stage 3 gets two tabs and
// stage -1 gets none.
std::u16string Tabs(const L& at) {
    return std::u16string(static_cast<size_t>(std::clamp(at.stage, 0, 2)), u'\t');
}

std::u16string FolderLines(std::u16string_view name, const L& at, int open = 0) {
    const std::u16string t = Tabs(at);
    return t + u"++++++++MacroItemName=" + std::u16string(name) + u"\n" + t +
           u"MacroItemLocation:" + LocationText(at) + u"\n" + t + u"MacroItemIsFolder=1\n" + t +
           u"MacroItemFolderIsOpen=" + Number(open) + u"\n";
}

// Hex digits of all 250 slots: `first` for the leading slots, zeros after them.
std::u16string AllAction(std::u16string_view first = u"41000000") {
    // 2000 digits are 250 slots of eight. Each slot is written byte by byte in MakeAction's
    // argument order, as the expected text below shows with MakeDelay(50) written as 03000032.
    std::u16string digits(first);
    digits.resize(2000, u'0');
    return digits;
}

// The six key fields of a macro block, held as text so that a case can put malformed values in;
// the defaults form a valid macro with index 1 and one action.
struct MacroFields {
    std::u16string index = u"1";
    std::u16string loopType = u"2";
    std::u16string loopNum = u"1";
    std::u16string actionNum = u"1";
    std::u16string commandNum = u"1";
    std::u16string actions = AllAction();
};

// The folder lines with isFolder 0, followed by the key fields in the order WriteLibraryFile
// writes them.
std::u16string MacroLines(std::u16string_view name, const L& at, const MacroFields& f = {}) {
    const std::u16string t = Tabs(at);
    return t + u"++++++++MacroItemName=" + std::u16string(name) + u"\n" + t +
           u"MacroItemLocation:" + LocationText(at) + u"\n" + t + u"MacroItemIsFolder=0\n" + t +
           u"MacroItemFolderIsOpen=0\n" + t + u"MacroKeyIndex=" + f.index + u"\n" + t +
           u"MacroKeyLoopType=" + f.loopType + u"\n" + t + u"MacroKeyLoopNum=" + f.loopNum + u"\n" +
           t + u"MacroActionNum=" + f.actionNum + u"\n" + t + u"MacroCommandActionNum=" +
           f.commandNum + u"\n" + t + u"AllAction=" + f.actions + u"\n";
}

// The smallest library showing every line kind: indentation by level and grouping by level.
TEST(MacroLibraryFile, WritesTheExactFormat) {
    MacroLibrary library;
    library.AddFolder(u"F", 0);
    library.ItemAt(L::Level0(0))->isOpen = 1;
    library.AddFolder(u"G", 1, 0);
    // Added before the level-0 macro, so it takes key index 1 and "A=b;c" takes 2. It is still
    // written last, because the file lists level 0 first, then level 1, then level 2.
    library.AddMacro(u"中", 2, 0, 0);
    // '=' and ';' in a name are written unescaped and must read back unchanged.
    const L named = library.AddMacro(u"A=b;c", 0);
    MacroKey& key = *library.ItemAt(named)->key;
    key.MacroKeyLoopType = 4;
    key.MacroKeyLoopNum = 3;
    key.MacroActionNum = 2;
    key.MacroCommandActionNum = 1;
    key.actions[0] = MakeDelay(50);
    key.actions[1] = MakeAction(0x41, 0x80, 0, 0);
    // Slot 249 lies past the count of 2 but is written and read like any other slot.
    key.actions[249] = MakeAction(0xDE, 0xAD, 0xBE, 0xEF);
    // The header writes this counter as it stands, not one derived from the items.
    library.nextMacroKeyIndex = 5;

    const std::u16string expected =
        u"[MacroLibrary]\n"
        u"MacroKeyIndex=5\n"
        u"Select Locaton:stage=2;stage0Index=0;stage1Index=0;stage2Index=0;\n"
        u"++++++++MacroItemName=F\n"
        u"MacroItemLocation:stage=0;stage0Index=0;stage1Index=0;stage2Index=0;\n"
        u"MacroItemIsFolder=1\n"
        u"MacroItemFolderIsOpen=1\n"
        u"++++++++MacroItemName=A=b;c\n"
        u"MacroItemLocation:stage=0;stage0Index=1;stage1Index=0;stage2Index=0;\n"
        u"MacroItemIsFolder=0\n"
        u"MacroItemFolderIsOpen=0\n"
        u"MacroKeyIndex=2\n"
        u"MacroKeyLoopType=4\n"
        u"MacroKeyLoopNum=3\n"
        u"MacroActionNum=2\n"
        u"MacroCommandActionNum=1\n"
        u"AllAction=0300003241800000" +
        std::u16string(247 * 8, u'0') +
        u"DEADBEEF\n"
        u"\t++++++++MacroItemName=G\n"
        u"\tMacroItemLocation:stage=1;stage0Index=0;stage1Index=0;stage2Index=0;\n"
        u"\tMacroItemIsFolder=1\n"
        u"\tMacroItemFolderIsOpen=0\n"
        u"\t\t++++++++MacroItemName=中\n"
        u"\t\tMacroItemLocation:stage=2;stage0Index=0;stage1Index=0;stage2Index=0;\n"
        u"\t\tMacroItemIsFolder=0\n"
        u"\t\tMacroItemFolderIsOpen=0\n"
        u"\t\tMacroKeyIndex=1\n"
        u"\t\tMacroKeyLoopType=2\n"
        u"\t\tMacroKeyLoopNum=1\n"
        u"\t\tMacroActionNum=0\n"
        u"\t\tMacroCommandActionNum=0\n"
        u"\t\tAllAction=" +
        std::u16string(2000, u'0') + u"\n";

    TempDir dir;
    // The selection that is written comes from this argument, not from the library.
    ASSERT_TRUE(WriteLibraryFile(dir / "lib.mlf", library, L::Level2(0, 0, 0)));
    EXPECT_EQ(test::ReadBytes(dir / "lib.mlf"), test::Utf16Bytes(expected));

    MacroLibrary read;
    // ReadLibraryFile returns the selection read from the header.
    EXPECT_EQ(ReadLibraryFile(dir / "lib.mlf", read), L::Level2(0, 0, 0));
    EXPECT_TRUE(read == library);
}

// Awkward names, an item far past the others and a selection of odd values must all survive a
// write and a read. A second write of what was read must then give the same bytes.
TEST(MacroLibraryFile, RoundTripIsByteExact) {
    MacroLibrary library = SampleLibrary();
    for (const std::u16string_view name :
         {u"a=b;c", u"==;;", u"中文 name", u"tab\there", u"cr\r", u" lead", u"\xD800 lone"}) {
        // Each macro goes under Office at level 1 and is seeded by its name's length, so their
        // contents differ.
        test::AddFilledMacro(library, name, static_cast<int>(name.size()), 1, 2);
    }
    MacroItem gap; // files may leave gaps; they stay where they are
    gap.name = u"far";
    // PlaceItem sets this exact index, unlike AddMacro, which adds to the end of the parent.
    library.PlaceItem(L::Level0(42), std::move(gap));
    // Neither the write nor the read checks the selection against the tree, so stage 7 and INT_MIN
    // come back unchanged.
    const L oddSelection{7, -3, 99, INT_MIN};

    TempDir dir;
    ASSERT_TRUE(WriteLibraryFile(dir / "1.mlf", library, oddSelection));
    MacroLibrary read;
    EXPECT_EQ(ReadLibraryFile(dir / "1.mlf", read), oddSelection);
    EXPECT_TRUE(read == library);
    ASSERT_TRUE(WriteLibraryFile(dir / "2.mlf", read, oddSelection));
    EXPECT_EQ(test::ReadBytes(dir / "2.mlf"), test::ReadBytes(dir / "1.mlf"));

    // An empty library is the three header lines and keeps its counter.
    MacroLibrary empty;
    empty.nextMacroKeyIndex = 77;
    ASSERT_TRUE(WriteLibraryFile(dir / "empty.mlf", empty, L::None()));
    EXPECT_EQ(test::ReadBytes(dir / "empty.mlf"), test::Utf16Bytes(Header(77)));
    // Reading into a non-empty library replaces both its items and its counter, so the result
    // equals the empty library with counter 77.
    MacroLibrary back = SampleLibrary();
    EXPECT_EQ(ReadLibraryFile(dir / "empty.mlf", back), L::None());
    EXPECT_TRUE(back == empty);
}

TEST(MacroLibraryFile, ReadingStopsAtTheFirstMalformedItem) {
    const std::u16string f = FolderLines(u"F", L::Level0(0));
    const std::u16string a = MacroLines(u"a", L::Level0(1));
    const std::u16string b = MacroLines(u"b", L::Level1(0, 0));
    const std::u16string c = MacroLines(u"c", L::Level0(2));
    const std::vector<Row> fab = {{L::Level0(0), u"F"}, {L::Level0(1), u"a"}};
    const std::vector<Row> all = {
        {L::Level0(0), u"F"}, {L::Level0(1), u"a"}, {L::Level0(2), u"c"}, {L::Level1(0, 0), u"b"}};
    MacroFields shortActions;
    // 1999 and 2001 digits: AllAction must be exactly 2000 digits long for the item to be
    // accepted.
    shortActions.actions = AllAction().substr(0, 1999);
    MacroFields longActions;
    longActions.actions = AllAction() + u"0";
    MacroFields noLoopType;
    // An empty value stops the read, unlike a value with no digits, which reads as 0.
    noLoopType.loopType = u"";

    // Every case reads into a new SampleLibrary, whose counter is 8. The header must be exact and
    // end its lines with line feeds only. A bad header line stops the read, keeps the counter as
    // it was at that point and leaves no items. A malformed item block ends the read, keeping the
    // items before it. An item that is out of range, a level-2 folder, or an item with no folder
    // above it yet is skipped, and reading goes on.
    const struct {
        const char* name;
        std::u16string text;
        std::vector<Row> items;
        int32_t counter; // 8: the counter of the library before reading
        L selected;
    } cases[] = {
        {"well formed", Header(9, L::Level0(1)) + f + a + b + c, all, 9, L::Level0(1)},
        {"header only", Header(-4), {}, -4, L::None()},
        {"last line without a line feed", Header(9) + f + a + b + c.substr(0, c.size() - 1), all, 9,
         L::None()},
        {"wrong first line", u"[MacroLibrary] \n" + Header(9).substr(15) + f, {}, 8, L::None()},
        {"carriage returns", u"[MacroLibrary]\r\nMacroKeyIndex=9\r\n", {}, 8, L::None()},
        {"empty file", u"", {}, 8, L::None()},
        {"counter without a value", u"[MacroLibrary]\nMacroKeyIndex=\n", {}, 8, L::None()},
        {"counter not a number",
         u"[MacroLibrary]\nMacroKeyIndex=x\nSelect Locaton:" + LocationText(L::None()) + u"\n" + f,
         {{L::Level0(0), u"F"}},
         0,
         L::None()},
        {"three values on the selection line",
         u"[MacroLibrary]\nMacroKeyIndex=9\nstage=0;stage0Index=1;stage1Index=0;stage2Index=0\n" +
             f,
         {},
         9,
         L::None()},
        {"AllAction of 1999 characters",
         Header(9) + f + a + MacroLines(u"b", L::Level1(0, 0), shortActions) + c, fab, 9,
         L::None()},
        {"AllAction of 2001 characters",
         Header(9) + f + a + MacroLines(u"b", L::Level1(0, 0), longActions) + c, fab, 9, L::None()},
        {"value missing after '='",
         Header(9) + f + a + MacroLines(u"b", L::Level1(0, 0), noLoopType) + c, fab, 9, L::None()},
        {"line without '='",
         Header(9) + f + a + u"++++++++MacroItemName=b\nMacroItemLocation:" +
             LocationText(L::Level0(5)) + u"\nMacroItemIsFolder\nMacroItemFolderIsOpen=0\n" + c,
         fab, 9, L::None()},
        {"empty name", Header(9) + f + a + FolderLines(u"", L::Level0(3)) + c, fab, 9, L::None()},
        {"location with three values",
         Header(9) + f + a + u"++++++++MacroItemName=b\nstage=0;stage0Index=1;stage1Index=0;\n" + c,
         fab, 9, L::None()},
        {"item cut short", Header(9) + f + a + b.substr(0, b.find(u"MacroKeyLoopNum")), fab, 9,
         L::None()},
        {"blank line ends the file", Header(9) + f + a + u"\n" + b + c, fab, 9, L::None()},
        {"out-of-range locations are skipped",
         Header(9) + f + MacroLines(u"x", {0, 60, 0, 0}) + MacroLines(u"y", {3, 0, 0, 0}) +
             MacroLines(u"z", {-1, 0, 0, 0}) + MacroLines(u"w", {1, 0, -1, 0}) +
             FolderLines(u"v", {2, 0, 0, 60}) + a + b + c,
         all, 9, L::None()},
        {"places the tree cannot have are skipped",
         Header(9) + MacroLines(u"early", L::Level1(0, 1)) + f + a + b + c +
             FolderLines(u"G", L::Level1(0, 1)) + FolderLines(u"deep", L::Level2(0, 1, 0)) +
             MacroLines(u"under macro", L::Level1(1, 0)) +
             MacroLines(u"under level-1 macro", L::Level2(0, 0, 0)) +
             MacroLines(u"under nothing", L::Level1(7, 0)),
         {{L::Level0(0), u"F"},
          {L::Level0(1), u"a"},
          {L::Level0(2), u"c"},
          {L::Level1(0, 0), u"b"},
          {L::Level1(0, 1), u"G"}},
         9,
         L::None()},
        {"unused indices are not looked at",
         Header(9) + MacroLines(u"a", {0, 1, 99, -5}),
         {{L::Level0(1), u"a"}},
         9,
         L::None()},
        {"a later item replaces an earlier one",
         Header(9) + f + a + b + MacroLines(u"F2", L::Level0(0)),
         {{L::Level0(0), u"F2"}, {L::Level0(1), u"a"}},
         9,
         L::None()},
    };
    // In "a later item replaces an earlier one", the macro F2 takes the place of folder F, and b,
    // which was placed under F, is gone with it. In "counter not a number", x reads as 0 under the
    // digit rule tested below.
    TempDir dir;
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // The same file is overwritten for every case.
        test::WriteUtf16(dir / "lib.mlf", one.text);
        // A library that already has items shows whether a read clears what was there before.
        MacroLibrary library = SampleLibrary();
        EXPECT_EQ(ReadLibraryFile(dir / "lib.mlf", library), one.selected);
        EXPECT_EQ(Items(library), one.items);
        EXPECT_EQ(library.nextMacroKeyIndex, one.counter);
    }

    // A file that cannot be opened leaves the library untouched.
    MacroLibrary library = SampleLibrary();
    // A file that cannot be opened still returns L::None() as the selection.
    EXPECT_EQ(ReadLibraryFile(dir / "missing.mlf", library), L::None());
    EXPECT_TRUE(library == SampleLibrary());
}

// Numbers are read as digits after leading spaces and a sign, up to the first non-digit, so "
// +12x4" gives 12 and x gives 0. Negatives wrap, so -1 gives 0xFFFFFFFF, and values past 32 bits
// saturate at 0xFFFFFFFF. Eight-bit fields keep the low byte: 300 gives 44. The action count is
// then limited to 250, so -1 also becomes 250.
TEST(MacroLibraryFile, ValuesAreReadByTheirFieldRules) {
    const struct {
        const char* name;
        MacroFields fields;
        uint32_t index;
        uint8_t loopType;
        uint8_t loopNum;
        uint32_t actionNum;
        uint8_t commandNum;
        MacroAction first;
    } cases[] = {
        {"plain", {}, 1, 2, 1, 1, 1, 0x41},
        {"action count limited to 250", {.actionNum = u"999"}, 1, 2, 1, 250, 1, 0x41},
        {"eight-bit fields keep their low byte",
         {.loopType = u"258", .loopNum = u"511", .commandNum = u"300"},
         1,
         2,
         255,
         1,
         44,
         0x41},
        {"full unsigned range", {.index = u"4294967295"}, 0xFFFFFFFF, 2, 1, 1, 1, 0x41},
        {"negative wraps", {.index = u"-1", .actionNum = u"-1"}, 0xFFFFFFFF, 2, 1, 250, 1, 0x41},
        {"saturates beyond 32 bits",
         {.index = u"99999999999999999999"},
         0xFFFFFFFF,
         2,
         1,
         1,
         1,
         0x41},
        {"digits up to the first non-digit",
         {.index = u" +12x4", .loopType = u"4;"},
         12,
         4,
         1,
         1,
         1,
         0x41},
        {"no digits give 0", {.index = u"x", .actionNum = u"-"}, 0, 2, 1, 0, 1, 0x41},
        {"lower-case hex",
         {.actions = AllAction(u"0a0b0c0d")},
         1,
         2,
         1,
         1,
         1,
         MakeAction(0x0A, 0x0B, 0x0C, 0x0D)},
        {"hex ends at a non-digit",
         {.actions = AllAction(u"4GG4 1-1")},
         1,
         2,
         1,
         1,
         1,
         MakeAction(0x04, 0x00, 0x00, 0x00)},
    };
    TempDir dir;
    // Each AllAction byte is two hex digits of either case, read up to the first non-digit. In
    // "4GG4 1-1", 4G gives 0x04, and G4, " 1" and -1 each give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteUtf16(dir / "lib.mlf", Header(3) + MacroLines(u"m", L::Level0(0), c.fields));
        MacroLibrary library;
        // The returned selection is not needed here; only the parsed item is checked.
        ReadLibraryFile(dir / "lib.mlf", library);
        const MacroItem* item = library.ItemAt(L::Level0(0));
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->key, nullptr);
        EXPECT_EQ(item->key->name, u"m");
        EXPECT_EQ(item->key->MacroKeyIndex, c.index);
        EXPECT_EQ(item->key->MacroKeyLoopType, c.loopType);
        EXPECT_EQ(item->key->MacroKeyLoopNum, c.loopNum);
        EXPECT_EQ(item->key->MacroActionNum, c.actionNum);
        EXPECT_EQ(item->key->MacroCommandActionNum, c.commandNum);
        EXPECT_EQ(item->key->actions[0], c.first);
        EXPECT_EQ(library.nextMacroKeyIndex, 3) << "the counter is not compared with the items";
    }

    // Counter and folder flags.
    test::WriteUtf16(dir / "lib.mlf",
                     u"[MacroLibrary]\nMacroKeyIndex=99999999999\nSelect Locaton:" +
                         LocationText(L::None()) + u"\n" + FolderLines(u"F", L::Level0(0), 5));
    // The counter is signed, so 99999999999 saturates at INT_MAX instead of the unsigned limit a
    // key index reaches.
    MacroLibrary library;
    ReadLibraryFile(dir / "lib.mlf", library);
    EXPECT_EQ(library.nextMacroKeyIndex, INT_MAX);
    ASSERT_NE(library.ItemAt(L::Level0(0)), nullptr);
    EXPECT_EQ(library.ItemAt(L::Level0(0))->isOpen, 5) << "kept as read, though only 1 opens";
    // Any non-zero IsFolder value, here -2, makes the item a folder with isFolder 1 and no key.
    test::WriteUtf16(dir / "lib.mlf", Header(1) + u"++++++++MacroItemName=F\nMacroItemLocation:" +
                                          LocationText(L::Level0(0)) +
                                          u"\nMacroItemIsFolder=-2\nMacroItemFolderIsOpen=1\n");
    ReadLibraryFile(dir / "lib.mlf", library);
    ASSERT_NE(library.ItemAt(L::Level0(0)), nullptr);
    EXPECT_EQ(library.ItemAt(L::Level0(0))->isFolder, 1);
    EXPECT_EQ(library.ItemAt(L::Level0(0))->key, nullptr);
}

// LoadMainLibrary and SaveMainLibrary use config/MacroLibraryFile.mlf under the given folder. A
// missing file loads as a new library, and saving fails when the config folder does not exist
// instead of creating it.
TEST(MacroLibraryFile, MainLibraryLivesInTheConfigFolder) {
    TempDir dir;
    MacroLibrary library;
    LoadMainLibrary(dir.path(), library);
    EXPECT_TRUE(library == MacroLibrary()) << "missing file: empty, counter 1";

    EXPECT_FALSE(SaveMainLibrary(dir.path(), SampleLibrary())) << "no config folder";
    std::filesystem::create_directories(dir / "config");
    ASSERT_TRUE(SaveMainLibrary(dir.path(), SampleLibrary()));
    EXPECT_EQ(MainLibraryPath(dir.path()), dir / "config" / "MacroLibraryFile.mlf");
    const auto bytes = test::ReadBytes(dir / "config" / "MacroLibraryFile.mlf");
    // SaveMainLibrary writes the sample's counter, 8, and no selection, so the file must begin
    // with Header(8).
    const auto header = test::Utf16Bytes(Header(8));
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    LoadMainLibrary(dir.path(), library);
    EXPECT_TRUE(library == SampleLibrary());

    // A failed write keeps the old file.
    std::filesystem::create_directory(dir / "config" / "MacroLibraryFile.mlf.d");
    // The target path is the config folder itself, which cannot be written as a file.
    EXPECT_FALSE(WriteLibraryFile(dir / "config", library, L::None())) << "a folder";
    EXPECT_EQ(test::ReadBytes(dir / "config" / "MacroLibraryFile.mlf"), bytes);
}

} // namespace
} // namespace zelkor9
