#pragma once

#include "macro/MacroKey.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelkor9 {

// Where an item sits in the library: stage 0, 1 or 2 is the level, the indices lead to it
// (a level-0 item is (0, i0, 0, 0), a level-1 item (1, i0, i1, 0), a level-2 item
// (2, i0, i1, i2)). Stage -1 means nothing. Values come from files unchecked, so every
// user of a location checks it against the library before indexing anything.
struct MacroLocation {
    int32_t stage = -1;
    int32_t stage0Index = 0;
    int32_t stage1Index = 0;
    int32_t stage2Index = 0;

    static constexpr MacroLocation None() { return {}; }
    static constexpr MacroLocation Level0(int32_t i0) { return {0, i0, 0, 0}; }
    static constexpr MacroLocation Level1(int32_t i0, int32_t i1) { return {1, i0, i1, 0}; }
    static constexpr MacroLocation Level2(int32_t i0, int32_t i1, int32_t i2) {
        return {2, i0, i1, i2};
    }

    friend bool operator==(const MacroLocation&, const MacroLocation&) = default;
};

// The item the macro tree has selected; stage -1 when nothing is. The owner of the library
// keeps it and hands it to the operations that read or replace it.
using SelectedMacroLocation = MacroLocation;

// One slot of the tree. An empty name marks an unused slot. A macro owns its MacroKey; a
// folder and an unused slot own none, so an empty library costs next to nothing.
struct MacroItem {
    std::u16string name;
    std::unique_ptr<MacroKey> key;
    int32_t isFolder = 0; // 1 = folder
    int32_t isOpen = 0;   // 1 = the folder is shown expanded; 0 for macros

    MacroItem() = default;
    MacroItem(const MacroItem& other);
    MacroItem& operator=(const MacroItem& other);
    MacroItem(MacroItem&&) noexcept = default;
    MacroItem& operator=(MacroItem&&) noexcept = default;
    ~MacroItem() = default;

    bool IsUsed() const { return !name.empty(); }
    bool IsFolder() const { return isFolder != 0; }
    // A folder that shows its children in the tree.
    bool IsOpenFolder() const { return isFolder == 1 && isOpen == 1; }
    // Back to an unused slot, releasing the macro.
    void Clear();

    // Compares the macros by content, not by address.
    friend bool operator==(const MacroItem& a, const MacroItem& b);
};

// A name an item may carry: not empty (that marks an unused slot) and without a line feed,
// which would split the item's line in the library file.
bool IsValidItemName(std::u16string_view name);

// All macros of a user: a tree of at most three levels of fixed lists of 60 items. Level 0
// is one list; level 1 holds the children of each level-0 folder, level 2 those of each
// level-1 folder. Folders live at levels 0 and 1 only, children only under folders.
//
// Child lists are allocated the first time something is placed in them and released when
// they empty, so an empty library is a few dozen kilobytes; each list keeps its capacity of
// 60 either way. Copies are deep.
//
// Lists written by this class are compact (used items first). A library file may leave
// gaps; every operation here treats a list as its used items in index order, so a gap hides
// nothing and costs nothing.
class MacroLibrary {
public:
    static constexpr int kListSize = 60;
    using MacroList = std::array<MacroItem, kListSize>;

    MacroLibrary();
    ~MacroLibrary();
    MacroLibrary(const MacroLibrary& other);
    MacroLibrary& operator=(const MacroLibrary& other);
    MacroLibrary(MacroLibrary&&) noexcept;
    MacroLibrary& operator=(MacroLibrary&&) noexcept;

    // The used item at `location`; nullptr for stage -1, a stage above 2, an index outside
    // 0..59 or an unused slot. Only the indices the stage uses are looked at.
    const MacroItem* ItemAt(const MacroLocation& location) const;
    MacroItem* ItemAt(const MacroLocation& location);
    // The list of `stage` under (i0, i1): level 0, the children of level-0 item i0, or the
    // children of level-1 item (i0, i1). nullptr when nothing was placed in it or the
    // arguments are out of range.
    const MacroList* ListAt(int stage, int i0 = 0, int i1 = 0) const;

    // Adds a macro (with a new MacroKey of this name and the next MacroKeyIndex) or a folder
    // at the first unused slot of a list: level 0, the children of level-0 folder i0, or
    // (macros only) the children of level-1 folder (i0, i1). Returns the new location;
    // stage -1 when the list holds 60 items, the parent is no folder, the level cannot hold
    // the item or the name is not valid.
    MacroLocation AddMacro(std::u16string_view name, int stage, int i0 = 0, int i1 = 0);
    MacroLocation AddFolder(std::u16string_view name, int stage, int i0 = 0);

    // Adds beside the selection: inside the selected folder, else at level 0. Returns 1 when
    // the name is taken at the destination (nothing added), otherwise 0; on success the
    // selection becomes the new item. A full list, or a folder asked for inside a level-1
    // folder, adds nothing and returns 0. `added`, when given, receives the new location or
    // stage -1.
    int AddMacroNear(std::u16string_view name, SelectedMacroLocation& selection,
                     MacroLocation* added = nullptr);
    int AddFolderNear(std::u16string_view name, SelectedMacroLocation& selection,
                      MacroLocation* added = nullptr);
    // Whether AddMacroNear / AddFolderNear would find `name` taken.
    bool NameTakenAtDestination(std::u16string_view name,
                                const SelectedMacroLocation& selection) const;
    // Whether any item of the list holding `location`, that item included, has `name`.
    bool NameTakenAmongSiblings(std::u16string_view name, const MacroLocation& location) const;

    // Deletes the item with everything below it; later siblings move down by one, taking
    // their own subtrees along. False when the location holds no item.
    bool DeleteItem(const MacroLocation& location);
    // Removes every item; nextMacroKeyIndex stays.
    void ClearLibrary();
    void CloseAllFolders();
    // Whether the item at `location`, or a macro below it, has MacroKeyIndex `number`.
    bool ContainsMacroKeyIndex(uint32_t number, const MacroLocation& location) const;

    // The rows of the tree: every used level-0 item, followed by the children of an open
    // folder and by the children of an open folder among those.
    int CountVisibleRows() const;
    // Location of row `row` (0-based); stage -1 when there is no such row.
    MacroLocation RowToLocation(int row) const;
    // Row of `location`; -1 when the item is unused or hidden under a closed folder.
    int LocationToRow(const MacroLocation& location) const;

    // Puts `item` at exactly `location`, replacing whatever the slot held. Refused (false)
    // for a location out of range, an unused item, a folder at level 2, or a parent that is
    // no folder. A macro replacing a folder takes the folder's children with it out of the
    // library, since a macro has none. The library reader places items with this.
    bool PlaceItem(const MacroLocation& location, MacroItem item);

    // Visits every used item, level 0 first, then level 1 by (i0, i1), then level 2 by
    // (i0, i1, i2): the order of the library file.
    void
    ForEachItem(const std::function<void(const MacroLocation&, const MacroItem&)>& visit) const;

    // The MacroKeyIndex the next new macro receives.
    int32_t nextMacroKeyIndex = 1;

    friend bool operator==(const MacroLibrary& a, const MacroLibrary& b);

private:
    MacroList& EnsureList(int stage, int i0, int i1);
    // The list AddMacroNear would add to: (stage, i0, i1) of the list.
    MacroLocation Destination(const SelectedMacroLocation& selection) const;
    bool NameInList(std::u16string_view name, int stage, int i0, int i1) const;
    MacroLocation AddItem(std::u16string_view name, bool folder, int stage, int i0, int i1);
    void ReleaseChildren(int stage, int i0, int i1);
    void ReleaseListIfEmpty(int stage, int i0, int i1);

    MacroList level0_;
    std::array<std::unique_ptr<MacroList>, kListSize> level1_;
    std::array<std::unique_ptr<MacroList>, kListSize * kListSize> level2_; // [i0 * 60 + i1]
};

} // namespace zelkor9
