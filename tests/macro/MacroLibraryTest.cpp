/*
 * Tests MacroLibrary, a tree of macros and folders addressed by MacroLocation: a stage from 0 to 2
 * plus one index per stage, with folders allowed at levels 0 and 1 and macros at any level. Each
 * test starts from SampleLibrary or builds a library through AddFolder and AddMacro, changes it
 * through the add, place, delete, clear and visibility calls, and checks the outcome through
 * ItemAt, ListAt, Items and whole-library equality. Judging from the expectations, SampleLibrary
 * holds, at level 0, the open folder Games (Jump, the open folder Combos with Dash and Slide, then
 * Reload), the macro Hello, the closed folder Office (Copy) and the macro Bye.
 */
#include "macro/MacroLibrary.h"

#include "tests/macro/LibraryFixtures.h"

#include <climits>
#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::Items;
using test::SampleLibrary;
using L = MacroLocation;

// Each row pairs a selection with where AddMacroNear and AddFolderNear put the new item. A
// selected folder receives the item at the end of its own list, even when it is closed. A selected
// macro, an empty selection or any location naming no item sends it to the end of level 0, which
// is Level0(4) after the four sample items. A selected level-1 folder takes a macro at level 2 but
// no folder, since folders stop at level 1.
TEST(MacroLibrary, AddNearChoosesTheDestinationFromTheSelection) {
    struct Case {
        const char* name;
        L selection;
        L macroAt;  // where AddMacroNear puts a new macro
        L folderAt; // where AddFolderNear puts a new folder; stage -1 = nowhere
    };
    const Case cases[] = {
        {"nothing selected", L::None(), L::Level0(4), L::Level0(4)},
        {"level-0 folder", L::Level0(0), L::Level1(0, 3), L::Level1(0, 3)},
        {"closed level-0 folder", L::Level0(2), L::Level1(2, 1), L::Level1(2, 1)},
        {"level-0 macro", L::Level0(1), L::Level0(4), L::Level0(4)},
        {"level-1 folder", L::Level1(0, 1), L::Level2(0, 1, 2), L::None()},
        {"macro inside a folder", L::Level1(0, 0), L::Level0(4), L::Level0(4)},
        {"macro at level 2", L::Level2(0, 1, 0), L::Level0(4), L::Level0(4)},
        {"unused slot", L::Level0(7), L::Level0(4), L::Level0(4)},
        {"out of range", {0, 60, 0, 0}, L::Level0(4), L::Level0(4)},
        {"unknown stage", {5, 0, 0, 0}, L::Level0(4), L::Level0(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroLibrary library = SampleLibrary();
        // A new macro takes the counter's value as its MacroKeyIndex, and the counter grows by
        // one; for example, a counter of 8 numbers the macro 8 and leaves 9.
        const int32_t counter = library.nextMacroKeyIndex;
        SelectedMacroLocation selection = c.selection;
        L added;
        EXPECT_EQ(library.AddMacroNear(u"New", selection, &added), 0);
        EXPECT_EQ(added, c.macroAt);
        EXPECT_EQ(selection, c.macroAt);
        const MacroItem* item = library.ItemAt(c.macroAt);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isFolder, 0);
        ASSERT_NE(item->key, nullptr);
        EXPECT_EQ(item->key->name, u"New");
        EXPECT_EQ(item->key->MacroKeyIndex, static_cast<uint32_t>(counter));
        EXPECT_EQ(library.nextMacroKeyIndex, counter + 1);

        // The library is rebuilt so the folder case starts from the sample; otherwise the macro
        // just named New would already take that name at the folder's destination.
        library = SampleLibrary();
        const MacroLibrary before = library;
        selection = c.selection;
        EXPECT_EQ(library.AddFolderNear(u"New", selection, &added), 0);
        EXPECT_EQ(added, c.folderAt);
        // A stage of -1 marks a refused folder: the call still returns 0, yet the selection and
        // the whole library stay as they were.
        if (c.folderAt.stage < 0) {
            EXPECT_EQ(selection, c.selection);
            EXPECT_TRUE(library == before) << "nothing added";
            continue;
        }
        EXPECT_EQ(selection, c.folderAt);
        item = library.ItemAt(c.folderAt);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isFolder, 1);
        EXPECT_EQ(item->isOpen, 0);
        EXPECT_EQ(item->key, nullptr);
        EXPECT_EQ(library.nextMacroKeyIndex, counter) << "folders take no number";
    }
}

// NameTakenAtDestination tests the name in the list AddMacroNear would pick, using an exact,
// case-sensitive, whole-string comparison. When it reports true, AddMacroNear returns 1 and
// changes neither the library nor the selection.
TEST(MacroLibrary, TakenNamesRefuseTheAddition) {
    const struct {
        const char* name;
        std::u16string_view itemName;
        L selection;
        bool takenAtDestination;
    } cases[] = {
        {"sibling at level 0", u"Hello", L::None(), true},
        {"beside a selected macro means level 0", u"Bye", L::Level1(0, 0), true},
        {"inside the selected folder", u"Jump", L::Level0(0), true},
        {"level-0 name free inside a folder", u"Hello", L::Level0(0), false},
        {"inside a level-1 folder", u"Slide", L::Level1(0, 1), true},
        {"exact comparison", u"hello", L::None(), false},
        {"a prefix is another name", u"Hell", L::None(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroLibrary library = SampleLibrary();
        EXPECT_EQ(library.NameTakenAtDestination(c.itemName, c.selection), c.takenAtDestination);
        const MacroLibrary before = library;
        SelectedMacroLocation selection = c.selection;
        EXPECT_EQ(library.AddMacroNear(c.itemName, selection), c.takenAtDestination ? 1 : 0);
        if (c.takenAtDestination) {
            EXPECT_TRUE(library == before);
            EXPECT_EQ(selection, c.selection);
        }
    }
    // NameTakenAmongSiblings looks in the list holding the given location, so the item there
    // counts as its own sibling. A location outside the lists has no siblings to clash with.
    const MacroLibrary library = SampleLibrary();
    EXPECT_TRUE(library.NameTakenAmongSiblings(u"Hello", L::Level0(3)));
    EXPECT_TRUE(library.NameTakenAmongSiblings(u"Bye", L::Level0(3))) << "the item itself counts";
    EXPECT_TRUE(library.NameTakenAmongSiblings(u"Reload", L::Level1(0, 0)));
    EXPECT_FALSE(library.NameTakenAmongSiblings(u"Hello", L::Level1(0, 0)));
    EXPECT_TRUE(library.NameTakenAmongSiblings(u"Dash", L::Level2(0, 1, 1)));
    EXPECT_FALSE(library.NameTakenAmongSiblings(u"Hello", L::None()));
    EXPECT_FALSE(library.NameTakenAmongSiblings(u"Hello", {0, 60, 0, 0}));
}

// Fills every list to its limit. Level 0 gets F plus 59 macros, F's list gets S plus 59 macros,
// and S gets 60 macros, so index 59 is the last slot each list can use.
TEST(MacroLibrary, FullListsAndImpossiblePlacesAddNothing) {
    MacroLibrary library;
    const L folder = library.AddFolder(u"F", 0);
    const L sub = library.AddFolder(u"S", 1, 0);
    for (int i = 0; i < 59; ++i) {
        // The level-1 and level-2 lists accept x again and again, so AddMacro itself does not
        // refuse a repeated name.
        ASSERT_EQ(library.AddMacro(u"m" + std::u16string(1, char16_t(u'A' + i)), 0).stage, 0);
        ASSERT_EQ(library.AddMacro(u"x", 1, 0).stage, 1);
        ASSERT_EQ(library.AddMacro(u"x", 2, 0, 0).stage, 2);
    }
    ASSERT_EQ(library.AddMacro(u"x", 2, 0, 0), L::Level2(0, 0, 59));
    const MacroLibrary full = library;
    // A full list turns AddMacro and AddFolder into calls that add nothing and return a location
    // with stage -1.
    EXPECT_EQ(library.AddMacro(u"61st", 0).stage, -1);
    EXPECT_EQ(library.AddFolder(u"61st", 0).stage, -1);
    EXPECT_EQ(library.AddMacro(u"61st", 1, 0).stage, -1);
    EXPECT_EQ(library.AddMacro(u"61st", 2, 0, 0).stage, -1);
    // Near-additions into a full destination still return 0 and leave the selection unchanged,
    // although nothing is added, as the equality check below confirms.
    for (const L selection : {L::None(), folder, sub}) {
        SelectedMacroLocation selected = selection;
        EXPECT_EQ(library.AddMacroNear(u"61st", selected), 0);
        EXPECT_EQ(library.AddFolderNear(u"61st", selected), 0);
        EXPECT_EQ(selected, selection);
    }
    // Places the tree cannot have, and names that cannot be stored.
    EXPECT_EQ(library.AddMacro(u"x", 1, 1).stage, -1) << "parent is a macro";
    // A negative parent index names no folder, so it is refused like a parent that is a macro.
    EXPECT_EQ(library.AddMacro(u"x", 1, -1).stage, -1);
    EXPECT_EQ(library.AddMacro(u"x", 2, 0, 1).stage, -1) << "parent is a macro";
    // Folders are refused at level 2 even under a valid level-1 folder, and stage 3 does not exist
    // at all.
    EXPECT_EQ(library.AddFolder(u"x", 2, 0).stage, -1);
    EXPECT_EQ(library.AddMacro(u"x", 3).stage, -1);
    EXPECT_TRUE(library == full);
    // Names must be non-empty and fit on one line. Refused additions leave a fresh library's
    // counter at 1, its starting value.
    MacroLibrary empty;
    EXPECT_EQ(empty.AddMacro(u"", 0).stage, -1);
    EXPECT_EQ(empty.AddFolder(u"two\nlines", 0).stage, -1);
    EXPECT_EQ(empty.nextMacroKeyIndex, 1);
}

// The counter is a signed int while numbers are unsigned. INT_MAX is handed out as 0x7FFFFFFF; the
// next addition wraps the counter to INT_MIN, hands that out as 0x80000000 and leaves INT_MIN + 1,
// with no overflow.
TEST(MacroLibrary, CounterWrapsInsteadOfOverflowing) {
    MacroLibrary library;
    library.nextMacroKeyIndex = INT_MAX;
    library.AddMacro(u"a", 0);
    library.AddMacro(u"b", 0);
    EXPECT_EQ(library.ItemAt(L::Level0(0))->key->MacroKeyIndex, 0x7FFFFFFFu);
    EXPECT_EQ(library.ItemAt(L::Level0(1))->key->MacroKeyIndex, 0x80000000u);
    EXPECT_EQ(library.nextMacroKeyIndex, INT_MIN + 1);
}

// Five level-0 folders F0..F4, each with a sub-folder Sk holding macro "sk" and a macro
// "mk" after it.
MacroLibrary FiveFolders() {
    // Each pass k adds Fk at level-0 index k, then Sk and mk at level-1 indices 0 and 1 under it,
    // and finally sk as the only level-2 item under Sk.
    MacroLibrary library;
    for (int k = 0; k < 5; ++k) {
        const std::u16string n(1, static_cast<char16_t>(u'0' + k));
        library.AddFolder(u"F" + n, 0);
        library.AddFolder(u"S" + n, 1, k);
        library.AddMacro(u"m" + n, 1, k);
        library.AddMacro(u"s" + n, 2, k, 0);
    }
    return library;
}

// Deleting an item moves every later sibling down one index, together with its subtree. After F2
// goes, F3 with S3, m3 and s3 moves from index 3 to 2, and the lists at the old last slot 4 are
// released.
TEST(MacroLibrary, DeletingMovesLaterItemsWithTheirSubtrees) {
    MacroLibrary library = FiveFolders();
    EXPECT_TRUE(library.DeleteItem(L::Level0(2)));
    using Row = std::pair<L, std::u16string>;
    EXPECT_EQ(Items(library), (std::vector<Row>{
                                  {L::Level0(0), u"F0"},
                                  {L::Level0(1), u"F1"},
                                  {L::Level0(2), u"F3"},
                                  {L::Level0(3), u"F4"},
                                  {L::Level1(0, 0), u"S0"},
                                  {L::Level1(0, 1), u"m0"},
                                  {L::Level1(1, 0), u"S1"},
                                  {L::Level1(1, 1), u"m1"},
                                  {L::Level1(2, 0), u"S3"},
                                  {L::Level1(2, 1), u"m3"},
                                  {L::Level1(3, 0), u"S4"},
                                  {L::Level1(3, 1), u"m4"},
                                  {L::Level2(0, 0, 0), u"s0"},
                                  {L::Level2(1, 0, 0), u"s1"},
                                  {L::Level2(2, 0, 0), u"s3"},
                                  {L::Level2(3, 0, 0), u"s4"},
                              }));
    EXPECT_EQ(library.ListAt(1, 4), nullptr) << "the emptied slot keeps no lists";
    EXPECT_EQ(library.ListAt(2, 4, 0), nullptr);

    // Level 1: the sub-folder goes with its macro; the macro after it moves up.
    EXPECT_TRUE(library.DeleteItem(L::Level1(2, 0)));
    // S3's level-2 list at (2, 2, 0) goes with it, m3 moves from index 1 to 0, and no list remains
    // for the emptied index.
    EXPECT_EQ(library.ItemAt(L::Level1(2, 0))->name, u"m3");
    EXPECT_EQ(library.ItemAt(L::Level1(2, 1)), nullptr);
    EXPECT_EQ(library.ListAt(2, 2, 0), nullptr);

    // A level-1 folder with a later folder sibling: the sibling keeps its children.
    MacroLibrary nested;
    nested.AddFolder(u"F", 0);
    nested.AddFolder(u"A", 1, 0);
    nested.AddFolder(u"B", 1, 0);
    nested.AddMacro(u"a", 2, 0, 0);
    nested.AddMacro(u"b", 2, 0, 1);
    // Deleting A moves B from index 1 to 0 together with b, so A's level-2 list holding a is
    // replaced by B's list rather than merged with it.
    EXPECT_TRUE(nested.DeleteItem(L::Level1(0, 0)));
    EXPECT_EQ(Items(nested),
              (std::vector<Row>{
                  {L::Level0(0), u"F"}, {L::Level1(0, 0), u"B"}, {L::Level2(0, 0, 0), u"b"}}));

    // Level 2 shifts within its list; the last deletion releases the list.
    EXPECT_TRUE(nested.AddMacro(u"c", 2, 0, 0).stage == 2);
    EXPECT_TRUE(nested.DeleteItem(L::Level2(0, 0, 0)));
    EXPECT_EQ(nested.ItemAt(L::Level2(0, 0, 0))->name, u"c");
    EXPECT_TRUE(nested.DeleteItem(L::Level2(0, 0, 0)));
    EXPECT_EQ(nested.ListAt(2, 0, 0), nullptr);

    // A location with no item, an unused slot or an index past the end makes DeleteItem return
    // false.
    for (const L nothing : {L::None(), L::Level0(9), L::Level1(0, 5), L{2, 0, 0, 60}}) {
        EXPECT_FALSE(nested.DeleteItem(nothing));
    }
}

// ClearLibrary removes every item and releases every nested list but keeps the counter, so
// numbering continues from where it stood. With the counter set alike, the cleared library equals
// a new one.
TEST(MacroLibrary, ClearLeavesNoListsAndKeepsTheCounter) {
    MacroLibrary library = SampleLibrary();
    const int32_t counter = library.nextMacroKeyIndex;
    library.ClearLibrary();
    EXPECT_TRUE(Items(library).empty());
    EXPECT_EQ(library.nextMacroKeyIndex, counter);
    for (int i = 0; i < MacroLibrary::kListSize; ++i) {
        EXPECT_EQ(library.ListAt(1, i), nullptr);
        for (int j = 0; j < MacroLibrary::kListSize; ++j) {
            ASSERT_EQ(library.ListAt(2, i, j), nullptr);
        }
    }
    MacroLibrary fresh;
    fresh.nextMacroKeyIndex = counter;
    EXPECT_TRUE(library == fresh);
    // The size bound keeps the nested lists out of the object itself, which matches ListAt
    // returning nullptr for every unused list.
    static_assert(sizeof(MacroLibrary) < 40 * 1024, "an empty library stays small");
}

// Copy construction and assignment duplicate every item and key. Changing Dash's action or
// renaming Copy in the copy therefore leaves the original untouched, and assigning back restores
// equality.
TEST(MacroLibrary, CopiesAreDeep) {
    const MacroLibrary original = SampleLibrary();
    MacroLibrary copy = original;
    EXPECT_TRUE(copy == original);
    copy.ItemAt(L::Level2(0, 1, 0))->key->actions[0] = 0x12345678;
    copy.ItemAt(L::Level1(2, 0))->name = u"Paste";
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(original.ItemAt(L::Level2(0, 1, 0))->key->actions[0], MakeAction(0x46, 0, 0, 0));
    EXPECT_EQ(original.ItemAt(L::Level1(2, 0))->name, u"Copy");
    copy = original;
    EXPECT_TRUE(copy == original);
}

// A location contains a number when its own macro, or any macro below it, carries that number.
// Games holds Jump 3, Reload 4 and Slide 6 inside Combos, but not Copy 7 in Office. A macro such
// as Hello holds only its own number, and locations naming no item contain nothing.
TEST(MacroLibrary, ContainsMacroKeyIndexLooksBelowFolders) {
    const MacroLibrary library = SampleLibrary();
    // Numbers follow creation order: Hello 1, Bye 2, Jump 3, Reload 4, Dash 5, Slide 6,
    // Copy 7.
    const struct {
        L location;
        uint32_t number;
        bool contained;
    } cases[] = {
        {L::Level0(0), 3, true},    {L::Level0(0), 6, true},       {L::Level0(0), 4, true},
        {L::Level0(0), 7, false},   {L::Level0(2), 7, true},       {L::Level0(1), 1, true},
        {L::Level0(1), 2, false},   {L::Level1(0, 1), 5, true},    {L::Level1(0, 1), 3, false},
        {L::Level1(0, 0), 3, true}, {L::Level2(0, 1, 1), 6, true}, {L::Level2(0, 1, 1), 5, false},
        {L::Level0(5), 0, false},   {L::None(), 1, false},         {{0, INT_MIN, 0, 0}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.location) + " #" + std::to_string(c.number));
        EXPECT_EQ(library.ContainsMacroKeyIndex(c.number, c.location), c.contained);
    }
}

// Visible rows list items depth first, each folder followed by its children only while it is open.
// Games and its five descendants, then Hello, Office with Copy hidden, and Bye make nine rows, and
// RowToLocation and LocationToRow invert each other over them.
TEST(MacroLibrary, VisibleRowsFollowOpenFolders) {
    MacroLibrary library = SampleLibrary();
    const std::vector<L> rows = {
        L::Level0(0),    L::Level1(0, 0), L::Level1(0, 1), L::Level2(0, 1, 0), L::Level2(0, 1, 1),
        L::Level1(0, 2), L::Level0(1),    L::Level0(2),    L::Level0(3),
    };
    ASSERT_EQ(library.CountVisibleRows(), static_cast<int>(rows.size()));
    for (size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(library.RowToLocation(static_cast<int>(row)), rows[row]);
        EXPECT_EQ(library.LocationToRow(rows[row]), static_cast<int>(row));
    }
    // Rows past the end or below zero map to no location.
    EXPECT_EQ(library.RowToLocation(9), L::None());
    EXPECT_EQ(library.RowToLocation(-1), L::None());
    EXPECT_EQ(library.LocationToRow(L::Level1(2, 0)), -1) << "under a closed folder";
    EXPECT_EQ(library.LocationToRow(L::Level0(4)), -1) << "unused";
    // A level-0 location reads only stage0Index, so Bye is row 8 whatever stage1Index and
    // stage2Index hold.
    EXPECT_EQ(library.LocationToRow({0, 3, 7, 7}), 8) << "unused indices do not matter";

    // Only isOpen 1 opens a folder; the inner folder hides with its parent.
    library.ItemAt(L::Level0(0))->isOpen = 2;
    library.ItemAt(L::Level0(2))->isOpen = 1;
    EXPECT_EQ(library.CountVisibleRows(), 5);
    EXPECT_EQ(library.RowToLocation(3), L::Level1(2, 0));
    EXPECT_EQ(library.LocationToRow(L::Level2(0, 1, 0)), -1);

    // CloseAllFolders clears isOpen on nested folders too, leaving the four level-0 rows; an empty
    // library shows no rows at all.
    library.CloseAllFolders();
    EXPECT_EQ(library.CountVisibleRows(), 4);
    EXPECT_EQ(library.ItemAt(L::Level1(0, 1))->isOpen, 0);
    EXPECT_EQ(MacroLibrary().CountVisibleRows(), 0);
}

// ItemAt answers nullptr for unknown stages, negative or too-large indices at any stage, and
// locations whose parent is unused or a macro, without reading outside the lists.
TEST(MacroLibrary, ItemAtNeverLeavesTheLists) {
    const MacroLibrary library = SampleLibrary();
    const L outside[] = {
        L::None(),
        {3, 0, 0, 0},
        {INT_MIN, 0, 0, 0},
        {0, -1, 0, 0},
        {0, 60, 0, 0},
        {1, 0, 60, 0},
        {1, INT_MAX, 0, 0},
        {2, 0, 1, 60},
        {2, 0, -1, 0},
        L::Level1(1, 0),
        L::Level2(0, 0, 0),
        L::Level1(59, 59),
        L::Level2(59, 59, 59),
    };
    for (const L& location : outside) {
        SCOPED_TRACE(testing::PrintToString(location));
        EXPECT_EQ(library.ItemAt(location), nullptr);
    }
    EXPECT_EQ(library.ListAt(1, 60), nullptr);
    EXPECT_EQ(library.ListAt(2, 0, -1), nullptr);
    EXPECT_EQ(library.ListAt(3), nullptr);
    // A level-1 location ignores stage2Index, so {1, 0, 2, 59} is simply Reload at (0, 2).
    ASSERT_NE(library.ItemAt({1, 0, 2, 59}), nullptr);
    EXPECT_EQ(library.ItemAt({1, 0, 2, 59})->name, u"Reload");
}

// PlaceItem writes an item straight into a location but refuses places the tree cannot have: a
// folder at level 2, a parent that is a macro or unused, an index past the list, or an unused
// default item.
TEST(MacroLibrary, PlaceItemKeepsTheTreeShape) {
    MacroLibrary library = SampleLibrary();
    MacroItem folder;
    folder.name = u"Dir";
    folder.isFolder = 7;
    MacroItem macro;
    macro.name = u"Mac";
    EXPECT_FALSE(library.PlaceItem(L::Level2(0, 1, 5), folder)) << "no folder at level 2";
    EXPECT_FALSE(library.PlaceItem(L::Level1(1, 0), macro)) << "parent is a macro";
    EXPECT_FALSE(library.PlaceItem(L::Level1(9, 0), macro)) << "parent unused";
    EXPECT_FALSE(library.PlaceItem(L::Level2(0, 0, 0), macro)) << "parent is a macro";
    EXPECT_FALSE(library.PlaceItem(L::Level0(60), macro));
    EXPECT_FALSE(library.PlaceItem(L::Level0(5), MacroItem{})) << "unused item";

    // Gaps are allowed, since Level0(9) accepts a folder while slots 4 to 8 stay unused. Any
    // nonzero isFolder is stored as 1, and the new folder at once becomes a valid parent for
    // Level1(9, 3).
    EXPECT_TRUE(library.PlaceItem(L::Level0(9), folder));
    EXPECT_EQ(library.ItemAt(L::Level0(9))->isFolder, 1);
    // The placed macro had no key and comes out with one.
    EXPECT_TRUE(library.PlaceItem(L::Level1(9, 3), macro));
    ASSERT_NE(library.ItemAt(L::Level1(9, 3))->key, nullptr);

    // A macro over a folder takes the folder's children out; a folder over a folder keeps them.
    EXPECT_TRUE(library.PlaceItem(L::Level1(0, 1), folder));
    EXPECT_EQ(library.ItemAt(L::Level2(0, 1, 1))->name, u"Slide");
    // Placing a macro over Games drops its level-1 list and the level-2 list of Combos beneath it,
    // and the macro is left closed.
    EXPECT_TRUE(library.PlaceItem(L::Level0(0), macro));
    EXPECT_EQ(library.ListAt(1, 0), nullptr);
    EXPECT_EQ(library.ListAt(2, 0, 1), nullptr);
    EXPECT_EQ(library.ItemAt(L::Level0(0))->isOpen, 0);
}

} // namespace
} // namespace zelkor9
