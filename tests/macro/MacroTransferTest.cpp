/*
 * Tests moving macros between libraries through files. ExportMacros writes the items a source
 * library selection names to a file, and ImportMacros (a set) or ImportMacro (one macro) rebuilds
 * them in a target library near its selection, with a separate import library used as scratch
 * space. RunImport drives one export and import per case and checks the result code, the selection
 * afterwards, the target's items in location order, the numbering from the target's counter and
 * the macro content. Sources are SampleLibrary and the small TargetLibrary, and files go to a
 * TempDir.
 */
#include "macro/MacroTransfer.h"

#include "macro/MacroLibraryFile.h"
#include "tests/macro/LibraryFixtures.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::Items;
using test::SampleLibrary;
using test::TempDir;
using L = MacroLocation;
using Row = std::pair<L, std::u16string>;

// (0,0) "T" folder: (1,0,0) "U" folder: (2,0,0,0) "u"
// (0,1) "t"
MacroLibrary TargetLibrary() {
    // Builds T followed by t at level 0, U as T's only sub-folder, and u inside U. This gives
    // destinations that are a level-0 folder, a level-1 folder, a level-0 macro or a level-2
    // macro.
    MacroLibrary library;
    library.AddFolder(u"T", 0);
    test::AddFilledMacro(library, u"t", 9, 0);
    library.AddFolder(u"U", 1, 0);
    test::AddFilledMacro(library, u"u", 8, 2, 0, 0);
    return library;
}

// Compares two keys in everything but MacroKeyIndex, by copying b's number into a copy of a before
// the equality test, since an import renumbers each macro it creates.
bool SameContent(const MacroKey& a, const MacroKey& b) {
    MacroKey renumbered = a;
    renumbered.MacroKeyIndex = b.MacroKeyIndex;
    return renumbered == b;
}

// One import scenario: added lists the locations and names the import creates, selectedAfter is
// the selection the call leaves, and copies pairs created macros with their source locations for
// content checks.
struct ImportCase {
    const char* name;
    L recorded;    // the selection the export records in the file
    L destination; // the selection in the target library when importing
    ImportResult result;
    std::vector<Row> added; // items the import creates, in file order
    L selectedAfter;
    // Content check: each created macro against the macro of the source at this location.
    std::vector<std::pair<L, L>> copies; // (created, source)
};

// Runs an import (".mbf" when `bundle`, else ".mkf") and checks the outcome against the case.
void RunImport(const ImportCase& c, bool bundle, MacroLibrary target, const TempDir& dir) {
    SCOPED_TRACE(c.name);
    const MacroLibrary source = SampleLibrary();
    // Both import functions read this same exported file, written with the case's recorded
    // selection; bundle only chooses ImportMacros over ImportMacro.
    ASSERT_TRUE(ExportMacros(dir / "export.mbf", source, c.recorded));
    const MacroLibrary before = target;
    MacroLibrary importLibrary;
    SelectedMacroLocation selected = c.destination;
    const ImportResult result =
        bundle ? ImportMacros(dir / "export.mbf", target, importLibrary, selected)
               : ImportMacro(dir / "export.mbf", target, importLibrary, selected);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(selected, c.selectedAfter);
    EXPECT_TRUE(Items(importLibrary).empty()) << "the import library is emptied";

    // Expected items are the target's former items plus the created ones, sorted by stage and then
    // by each index, the order Items lists them in. A case may therefore list its creations in any
    // order.
    std::vector<Row> expected = Items(before);
    for (const Row& row : c.added) {
        expected.push_back(row);
    }
    std::vector<Row> actual = Items(target);
    const auto byFileOrder = [](const Row& a, const Row& b) {
        const auto key = [](const L& l) {
            return std::tuple(l.stage, l.stage0Index, l.stage1Index, l.stage2Index);
        };
        return key(a.first) < key(b.first);
    };
    std::sort(expected.begin(), expected.end(), byFileOrder);
    EXPECT_EQ(actual, expected);

    // Numbers come from the target's counter, one per macro created.
    int32_t macrosCreated = 0;
    // Folders among the created items take no number, so only macros count. Importing Games with
    // its five descendants, one of them the folder Combos, adds four.
    for (const Row& row : c.added) {
        macrosCreated += target.ItemAt(row.first)->IsFolder() ? 0 : 1;
    }
    EXPECT_EQ(target.nextMacroKeyIndex, before.nextMacroKeyIndex + macrosCreated);
    for (const auto& [created, from] : c.copies) {
        const MacroItem* made = target.ItemAt(created);
        const MacroItem* original = source.ItemAt(from);
        ASSERT_TRUE(made != nullptr && made->key && original != nullptr && original->key);
        EXPECT_TRUE(SameContent(*original->key, *made->key));
        EXPECT_GE(made->key->MacroKeyIndex, static_cast<uint32_t>(before.nextMacroKeyIndex));
    }
    // A selected folder is opened; nothing else changes its flags.
    const MacroItem* destination = target.ItemAt(c.destination);
    // This check applies to every result except NameTaken and NothingFound, NoRoom included, so a
    // selected folder is opened even when nothing fits in it.
    if (destination != nullptr && destination->IsFolder() && c.result != ImportResult::NameTaken &&
        c.result != ImportResult::NothingFound) {
        EXPECT_EQ(destination->isOpen, 1);
    }
    // Refused imports leave the whole target equal, open flags and counter included.
    if (c.result == ImportResult::NameTaken || c.result == ImportResult::NothingFound) {
        EXPECT_TRUE(target == before) << "nothing changes";
    }
}

// ImportMacros recreates a recorded folder with its subtree, a recorded macro together with every
// later sibling in its list, or everything when nothing is recorded. A selected macro or no
// selection sends the set to the end of level 0, while a selected folder takes it one level down.
// There, folders that would land at level 2 are dropped with their contents, and a set that is
// itself a folder at level 2 gives NoRoom. The selection ends on the last item created at the
// destination's level.
TEST(MacroTransfer, ImportOfItemsRecreatesTheRecordedSet) {
    const ImportCase cases[] = {
        {"folder into a macro selection lands at level 0",
         L::Level0(0),
         L::Level0(1),
         ImportResult::Imported,
         {{L::Level0(2), u"Games"},
          {L::Level1(2, 0), u"Jump"},
          {L::Level1(2, 1), u"Combos"},
          {L::Level1(2, 2), u"Reload"},
          {L::Level2(2, 1, 0), u"Dash"},
          {L::Level2(2, 1, 1), u"Slide"}},
         L::Level0(2),
         {{L::Level1(2, 0), L::Level1(0, 0)}, {L::Level2(2, 1, 1), L::Level2(0, 1, 1)}}},
        {"level-0 macro takes every later level-0 item",
         L::Level0(1),
         L::None(),
         ImportResult::Imported,
         {{L::Level0(2), u"Hello"},
          {L::Level0(3), u"Office"},
          {L::Level0(4), u"Bye"},
          {L::Level1(3, 0), u"Copy"}},
         L::Level0(4),
         {{L::Level0(2), L::Level0(1)}, {L::Level1(3, 0), L::Level1(2, 0)}}},
        {"folder into a level-0 folder loses its sub-folders",
         L::Level0(0),
         L::Level0(0),
         ImportResult::Imported,
         {{L::Level1(0, 1), u"Games"},
          {L::Level2(0, 1, 0), u"Jump"},
          {L::Level2(0, 1, 1), u"Reload"}},
         L::Level1(0, 1),
         {{L::Level2(0, 1, 1), L::Level1(0, 2)}}},
        {"folder into a level-1 folder creates nothing",
         L::Level0(0),
         L::Level1(0, 0),
         ImportResult::NoRoom,
         {},
         L::Level1(0, 0),
         {}},
        {"level-1 macro takes its later siblings",
         L::Level1(0, 0),
         L::None(),
         ImportResult::Imported,
         {{L::Level0(2), u"Jump"},
          {L::Level0(3), u"Combos"},
          {L::Level0(4), u"Reload"},
          {L::Level1(3, 0), u"Dash"},
          {L::Level1(3, 1), u"Slide"}},
         L::Level0(4),
         {{L::Level1(3, 0), L::Level2(0, 1, 0)}}},
        {"level-1 folder alone",
         L::Level1(0, 1),
         L::None(),
         ImportResult::Imported,
         {{L::Level0(2), u"Combos"}, {L::Level1(2, 0), u"Dash"}, {L::Level1(2, 1), u"Slide"}},
         L::Level0(2),
         {}},
        {"level-2 macros into a level-1 folder",
         L::Level2(0, 1, 0),
         L::Level1(0, 0),
         ImportResult::Imported,
         {{L::Level2(0, 0, 1), u"Dash"}, {L::Level2(0, 0, 2), u"Slide"}},
         L::Level2(0, 0, 2),
         {{L::Level2(0, 0, 1), L::Level2(0, 1, 0)}, {L::Level2(0, 0, 2), L::Level2(0, 1, 1)}}},
        {"nothing recorded takes everything",
         L::None(),
         L::Level2(0, 0, 0),
         ImportResult::Imported,
         {{L::Level0(2), u"Games"},
          {L::Level0(3), u"Hello"},
          {L::Level0(4), u"Office"},
          {L::Level0(5), u"Bye"},
          {L::Level1(2, 0), u"Jump"},
          {L::Level1(2, 1), u"Combos"},
          {L::Level1(2, 2), u"Reload"},
          {L::Level1(4, 0), u"Copy"},
          {L::Level2(2, 1, 0), u"Dash"},
          {L::Level2(2, 1, 1), u"Slide"}},
         L::Level0(5),
         {}},
        {"unused recorded slot",
         L::Level0(9),
         L::None(),
         ImportResult::NothingFound,
         {},
         L::None(),
         {}},
        {"unknown recorded stage",
         {4, 0, 0, 0},
         L::None(),
         ImportResult::NothingFound,
         {},
         L::None(),
         {}},
        {"recorded index out of range",
         {2, 0, 1, -7},
         L::None(),
         ImportResult::NothingFound,
         {},
         L::None(),
         {}},
    };
    // One TempDir serves all cases, each export overwriting the file of the case before.
    TempDir dir;
    for (const auto& c : cases) {
        RunImport(c, true, TargetLibrary(), dir);
    }
    // Any name of the set taken at the destination refuses the whole import.
    MacroLibrary target = TargetLibrary();
    // Bye is among the items the recorded Hello brings, so its presence at level 0 refuses Hello,
    // Office and Copy as well.
    target.AddMacro(u"Bye", 0);
    RunImport(
        {"one name taken", L::Level0(1), L::None(), ImportResult::NameTaken, {}, L::None(), {}},
        true, target, dir);
}

// ImportMacro creates just one macro. A selected folder receives it at the end of its list, at
// level 1 or level 2, while a selected macro or no selection sends it to the end of level 0. A
// recorded folder yields a macro carrying only the folder's name.
TEST(MacroTransfer, ImportOfOneMacroGoesBesideTheSelection) {
    const ImportCase cases[] = {
        {"into a selected folder",
         L::Level2(0, 1, 1),
         L::Level0(0),
         ImportResult::Imported,
         {{L::Level1(0, 1), u"Slide"}},
         L::Level1(0, 1),
         {{L::Level1(0, 1), L::Level2(0, 1, 1)}}},
        {"into a selected level-1 folder",
         L::Level0(1),
         L::Level1(0, 0),
         ImportResult::Imported,
         {{L::Level2(0, 0, 1), u"Hello"}},
         L::Level2(0, 0, 1),
         {{L::Level2(0, 0, 1), L::Level0(1)}}},
        {"beside a macro in a folder means level 0",
         L::Level1(0, 0),
         L::Level2(0, 0, 0),
         ImportResult::Imported,
         {{L::Level0(2), u"Jump"}},
         L::Level0(2),
         {{L::Level0(2), L::Level1(0, 0)}}},
        {"a recorded folder gives an empty macro",
         L::Level0(2),
         L::None(),
         ImportResult::Imported,
         {{L::Level0(2), u"Office"}},
         L::Level0(2),
         {}},
        {"nothing recorded", L::None(), L::None(), ImportResult::NothingFound, {}, L::None(), {}},
        {"unused recorded slot",
         L::Level1(0, 7),
         L::Level0(0),
         ImportResult::NothingFound,
         {},
         L::Level0(0),
         {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        RunImport(c, false, TargetLibrary(), dir);
    }
    MacroLibrary target = TargetLibrary();
    // Jump added inside T makes T's list refuse the imported Jump.
    target.AddMacro(u"Jump", 1, 0);
    RunImport({"name taken in the folder",
               L::Level1(0, 0),
               L::Level0(0),
               ImportResult::NameTaken,
               {},
               L::Level0(0),
               {}},
              false, target, dir);

    // The macro made for a recorded folder is a new, empty one.
    ASSERT_TRUE(ExportMacros(dir / "folder.mkf", SampleLibrary(), L::Level0(2)));
    target = TargetLibrary();
    MacroLibrary importLibrary;
    SelectedMacroLocation selected = L::None();
    ASSERT_EQ(ImportMacro(dir / "folder.mkf", target, importLibrary, selected),
              ImportResult::Imported);
    // Office's macro equals a key built from the name alone and numbered with the target's
    // counter, so it carries no actions.
    MacroKey expected(u"Office");
    expected.MacroKeyIndex = static_cast<uint32_t>(TargetLibrary().nextMacroKeyIndex);
    EXPECT_EQ(*target.ItemAt(selected)->key, expected);
}

TEST(MacroTransfer, FullDestinationCreatesNothingAndChangesNoMacro) {
    TempDir dir;
    ASSERT_TRUE(ExportMacros(dir / "one.mkf", SampleLibrary(), L::Level0(1)));
    MacroLibrary target;
    // Filling level 0 with kListSize macros leaves no room at the level-0 destination chosen for a
    // selected macro. Both import calls return NoRoom, keep the selection and target as they were,
    // and still empty the import library.
    for (int i = 0; i < MacroLibrary::kListSize; ++i) {
        test::AddFilledMacro(target, u"m" + std::u16string(1, char16_t(0x100 + i)), i, 0);
    }
    const MacroLibrary before = target;
    MacroLibrary importLibrary;
    SelectedMacroLocation selected = L::Level0(5);
    // The selection still names an existing macro; it must not receive the imported actions.
    EXPECT_EQ(ImportMacro(dir / "one.mkf", target, importLibrary, selected), ImportResult::NoRoom);
    EXPECT_EQ(selected, L::Level0(5));
    EXPECT_TRUE(target == before);
    EXPECT_EQ(ImportMacros(dir / "one.mkf", target, importLibrary, selected), ImportResult::NoRoom);
    EXPECT_TRUE(target == before);
    EXPECT_TRUE(Items(importLibrary).empty());
}

TEST(MacroTransfer, UnreadableFilesImportNothing) {
    TempDir dir;
    // A missing file and a UTF-16 file holding only a [Setting] section both yield NothingFound
    // from either import call. The import library, though it starts with SampleLibrary's items, is
    // emptied, and none of those items reach the target.
    test::WriteUtf16(dir / "notes.mbf", u"[Setting]\nMacroKeyIndex=3\n");
    const struct {
        const char* name;
        std::filesystem::path path;
    } cases[] = {{"missing", dir / "missing.mbf"}, {"not a library", dir / "notes.mbf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroLibrary target = TargetLibrary();
        MacroLibrary importLibrary = SampleLibrary(); // left over: must not be taken
        SelectedMacroLocation selected = L::None();
        EXPECT_EQ(ImportMacros(c.path, target, importLibrary, selected),
                  ImportResult::NothingFound);
        EXPECT_EQ(ImportMacro(c.path, target, importLibrary, selected), ImportResult::NothingFound);
        EXPECT_TRUE(target == TargetLibrary());
        EXPECT_TRUE(Items(importLibrary).empty());
    }
    // The import library must be a library of its own.
    MacroLibrary target = TargetLibrary();
    SelectedMacroLocation selected = L::None();
    ASSERT_TRUE(ExportMacros(dir / "all.mbf", target, L::None()));
    // Passing the target as its own import library gives NothingFound and leaves the target as it
    // was.
    EXPECT_EQ(ImportMacros(dir / "all.mbf", target, target, selected), ImportResult::NothingFound);
    EXPECT_TRUE(target == TargetLibrary());
}

// Exporting with no selection and importing into an empty target rebuilds every item at its old
// location. The seven macros are renumbered from the target's counter, 100 to 106 in some order,
// leaving 107, and the selection ends on Bye, the last level-0 item.
TEST(MacroTransfer, ExportOfEverythingRebuildsTheLibraryWithNewNumbers) {
    TempDir dir;
    const MacroLibrary source = SampleLibrary();
    ASSERT_TRUE(ExportMacros(dir / "AllMacroKey.mbf", source, L::None()));
    MacroLibrary target;
    target.nextMacroKeyIndex = 100;
    MacroLibrary importLibrary;
    SelectedMacroLocation selected = L::None();
    ASSERT_EQ(ImportMacros(dir / "AllMacroKey.mbf", target, importLibrary, selected),
              ImportResult::Imported);
    EXPECT_EQ(Items(target), Items(source));
    EXPECT_EQ(selected, L::Level0(3));
    std::vector<uint32_t> numbers;
    source.ForEachItem([&](const L& at, const MacroItem& item) {
        const MacroItem* copy = target.ItemAt(at);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->isFolder, item.isFolder);
        if (item.key) {
            ASSERT_NE(copy->key, nullptr);
            EXPECT_TRUE(SameContent(*item.key, *copy->key));
            numbers.push_back(copy->key->MacroKeyIndex);
        }
    });
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<uint32_t>{100, 101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(target.nextMacroKeyIndex, 107);
}

} // namespace
} // namespace zelkor9
