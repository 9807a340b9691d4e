/*
 * Keeps a tree of macros and folders three levels deep, with every list a fixed array of kN item
 * slots. Level 0 is held inline. Each level-1 list belongs to one level-0 index and is allocated
 * on demand. Level-2 lists sit in one flat array indexed by i0 * kN + i1. A MacroLocation names an
 * item by its stage and the indices it uses. Adds take the first free slot; deletes shift later
 * siblings down together with their child lists, and lists left with no used item are freed. The
 * on-screen rows come from walking only the folders that are open.
 */
#include "macro/MacroLibrary.h"

#include <algorithm>
#include <utility>

namespace zelkor9 {
namespace {

constexpr int kN = MacroLibrary::kListSize;

constexpr bool InRange(int32_t index) {
    return index >= 0 && index < kN;
}

constexpr size_t At(int32_t index) {
    return static_cast<size_t>(index);
}

// For example, i0 = 2 and i1 = 3 map to slot 2 * kN + 3. Both indices must already be in range.
constexpr size_t Level2Slot(int32_t i0, int32_t i1) {
    return At(i0) * At(kN) + At(i1);
}

// Whether the indices the stage uses lie inside the lists.
constexpr bool ValidLocation(const MacroLocation& location) {
    switch (location.stage) {
    case 0:
        return InRange(location.stage0Index);
    case 1:
        return InRange(location.stage0Index) && InRange(location.stage1Index);
    case 2:
        return InRange(location.stage0Index) && InRange(location.stage1Index) &&
               InRange(location.stage2Index);
    default:
        return false;
    }
}

// The index of the item inside its own list.
constexpr int32_t OwnIndex(const MacroLocation& location) {
    // Any stage other than 0 or 1 reads stage2Index, so this is only meaningful after
    // ValidLocation has passed.
    return location.stage == 0   ? location.stage0Index
           : location.stage == 1 ? location.stage1Index
                                 : location.stage2Index;
}

// The location with the indices its stage does not use set to 0, as the library writes it.
constexpr MacroLocation Canonical(const MacroLocation& location) {
    // Row walks and the add functions build Level0 and Level1 locations, so comparisons against
    // them need the unused fields zeroed. Otherwise stray values in those fields would make an
    // equal item fail to match.
    switch (location.stage) {
    case 0:
        return MacroLocation::Level0(location.stage0Index);
    case 1:
        return MacroLocation::Level1(location.stage0Index, location.stage1Index);
    case 2:
        return location;
    default:
        return MacroLocation::None();
    }
}

MacroLocation ChildLocation(int stage, int i0, int i1, int index) {
    switch (stage) {
    case 0:
        return MacroLocation::Level0(index);
    case 1:
        return MacroLocation::Level1(i0, index);
    default:
        return MacroLocation::Level2(i0, i1, index);
    }
}

bool HasNoUsedItem(const MacroLibrary::MacroList& list) {
    return std::none_of(list.begin(), list.end(), [](const MacroItem& i) { return i.IsUsed(); });
}

bool HasMacroNumbered(const MacroItem& item, uint32_t number) {
    // The key is checked for null as well as IsUsed, so a used item without a key never matches.
    return item.IsUsed() && item.key != nullptr && item.key->MacroKeyIndex == number;
}

} // namespace

// The key is cloned rather than shared, so a copy owns its own MacroKey.
MacroItem::MacroItem(const MacroItem& other)
    : name(other.name), key(other.key ? std::make_unique<MacroKey>(*other.key) : nullptr),
      isFolder(other.isFolder), isOpen(other.isOpen) {}

MacroItem& MacroItem::operator=(const MacroItem& other) {
    if (this != &other) {
        name = other.name;
        key = other.key ? std::make_unique<MacroKey>(*other.key) : nullptr;
        isFolder = other.isFolder;
        isOpen = other.isOpen;
    }
    return *this;
}

void MacroItem::Clear() {
    name.clear();
    key.reset();
    isFolder = 0;
    isOpen = 0;
}

bool operator==(const MacroItem& a, const MacroItem& b) {
    if (a.name != b.name || a.isFolder != b.isFolder || a.isOpen != b.isOpen) {
        return false;
    }
    // When either key is null, the items are equal only if both are null.
    if (a.key == nullptr || b.key == nullptr) {
        return a.key == b.key;
    }
    return *a.key == *b.key;
}

bool IsValidItemName(std::u16string_view name) {
    // Names that are empty or contain a newline are refused everywhere an item is named.
    return !name.empty() && name.find(u'\n') == std::u16string_view::npos;
}

MacroLibrary::MacroLibrary() = default;
MacroLibrary::~MacroLibrary() = default;
MacroLibrary::MacroLibrary(MacroLibrary&&) noexcept = default;
MacroLibrary& MacroLibrary::operator=(MacroLibrary&&) noexcept = default;

// Each allocated list is deep-copied, and null slots stay null in the copy.
MacroLibrary::MacroLibrary(const MacroLibrary& other)
    : nextMacroKeyIndex(other.nextMacroKeyIndex), level0_(other.level0_) {
    for (size_t i = 0; i < level1_.size(); ++i) {
        if (other.level1_[i]) {
            level1_[i] = std::make_unique<MacroList>(*other.level1_[i]);
        }
    }
    for (size_t i = 0; i < level2_.size(); ++i) {
        if (other.level2_[i]) {
            level2_[i] = std::make_unique<MacroList>(*other.level2_[i]);
        }
    }
}

MacroLibrary& MacroLibrary::operator=(const MacroLibrary& other) {
    if (this != &other) {
        // Copying into a temporary first means that a throw while copying leaves *this unchanged.
        MacroLibrary copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const MacroLibrary::MacroList* MacroLibrary::ListAt(int stage, int i0, int i1) const {
    switch (stage) {
    case 0:
        return &level0_;
    case 1:
        // Returns null both for an index out of range and for a list never allocated. Callers
        // treat the two alike.
        return InRange(i0) ? level1_[At(i0)].get() : nullptr;
    case 2:
        return InRange(i0) && InRange(i1) ? level2_[Level2Slot(i0, i1)].get() : nullptr;
    default:
        return nullptr;
    }
}

// No bounds check is made here, so callers must pass indices already checked. AddItem and
// PlaceItem do this through their ItemAt parent checks or through ValidLocation.
MacroLibrary::MacroList& MacroLibrary::EnsureList(int stage, int i0, int i1) {
    if (stage == 0) {
        return level0_;
    }
    auto& slot = stage == 1 ? level1_[At(i0)] : level2_[Level2Slot(i0, i1)];
    if (!slot) {
        slot = std::make_unique<MacroList>();
    }
    return *slot;
}

const MacroItem* MacroLibrary::ItemAt(const MacroLocation& location) const {
    if (!ValidLocation(location)) {
        return nullptr;
    }
    const MacroList* list = ListAt(location.stage, location.stage0Index, location.stage1Index);
    if (list == nullptr) {
        return nullptr;
    }
    // Unused slots report as null, so a valid location can still find nothing.
    const MacroItem& item = (*list)[At(OwnIndex(location))];
    return item.IsUsed() ? &item : nullptr;
}

MacroItem* MacroLibrary::ItemAt(const MacroLocation& location) {
    // Reuses the const lookup; casting away const is sound because *this is non-const here.
    return const_cast<MacroItem*>(std::as_const(*this).ItemAt(location));
}

MacroLocation MacroLibrary::AddItem(std::u16string_view name, bool folder, int stage, int i0,
                                    int i1) {
    if (!IsValidItemName(name)) {
        return MacroLocation::None();
    }
    // The parent must be a used folder, and folders end at level 1.
    if (stage == 1) {
        // ItemAt also range-checks i0, so a parent that passes here makes the EnsureList indexing
        // below stay in bounds.
        const MacroItem* parent = ItemAt(MacroLocation::Level0(i0));
        if (parent == nullptr || !parent->IsFolder()) {
            return MacroLocation::None();
        }
    } else if (stage == 2) {
        const MacroItem* parent = ItemAt(MacroLocation::Level1(i0, i1));
        if (folder || parent == nullptr || !parent->IsFolder()) {
            return MacroLocation::None();
        }
    } else if (stage != 0) {
        return MacroLocation::None();
    }
    int slot = 0;
    if (const MacroList* list = ListAt(stage, i0, i1)) {
        // The first unused slot is taken, so gaps left by a library file are filled first. When
        // the list is not allocated yet, slot stays 0 and EnsureList creates the list.
        while (slot < kN && (*list)[At(slot)].IsUsed()) {
            ++slot;
        }
        if (slot == kN) {
            return MacroLocation::None();
        }
    }
    MacroItem& item = EnsureList(stage, i0, i1)[At(slot)];
    // Clear drops whatever the slot held, including a stale key.
    item.Clear();
    item.name = name;
    if (folder) {
        item.isFolder = 1;
    } else {
        item.key = std::make_unique<MacroKey>(item.name);
        item.key->MacroKeyIndex = static_cast<uint32_t>(nextMacroKeyIndex);
        // Wraps instead of overflowing when a file handed us the largest counter.
        nextMacroKeyIndex = static_cast<int32_t>(static_cast<uint32_t>(nextMacroKeyIndex) + 1u);
    }
    return ChildLocation(stage, i0, i1, slot);
}

MacroLocation MacroLibrary::AddMacro(std::u16string_view name, int stage, int i0, int i1) {
    return AddItem(name, false, stage, i0, i1);
}

MacroLocation MacroLibrary::AddFolder(std::u16string_view name, int stage, int i0) {
    return AddItem(name, true, stage, i0, 0);
}

// A selected folder at level 0 or 1 takes the new item inside it. Every other selection, including
// none, a macro, or any level-2 item, sends it to level 0.
MacroLocation MacroLibrary::Destination(const SelectedMacroLocation& selection) const {
    const MacroItem* selected = ItemAt(selection);
    if (selected != nullptr && selected->IsFolder()) {
        if (selection.stage == 0) {
            return {1, selection.stage0Index, 0, 0};
        }
        if (selection.stage == 1) {
            return {2, selection.stage0Index, selection.stage1Index, 0};
        }
    }
    return {0, 0, 0, 0};
}

bool MacroLibrary::NameInList(std::u16string_view name, int stage, int i0, int i1) const {
    const MacroList* list = ListAt(stage, i0, i1);
    return list != nullptr && std::any_of(list->begin(), list->end(), [name](const MacroItem& i) {
               return i.IsUsed() && i.name == name;
           });
}

int MacroLibrary::AddMacroNear(std::u16string_view name, SelectedMacroLocation& selection,
                               MacroLocation* added) {
    if (added != nullptr) {
        *added = MacroLocation::None();
    }
    const MacroLocation to = Destination(selection);
    if (NameInList(name, to.stage, to.stage0Index, to.stage1Index)) {
        // 1 means the name clash blocked the add. 0 is returned whether or not AddMacro found a
        // free slot, so success shows only in selection and *added.
        return 1;
    }
    const MacroLocation location = AddMacro(name, to.stage, to.stage0Index, to.stage1Index);
    // A failed add is recognised by a negative stage, and then selection stays as it was.
    if (location.stage >= 0) {
        selection = location;
        if (added != nullptr) {
            *added = location;
        }
    }
    return 0;
}

int MacroLibrary::AddFolderNear(std::u16string_view name, SelectedMacroLocation& selection,
                                MacroLocation* added) {
    if (added != nullptr) {
        *added = MacroLocation::None();
    }
    const MacroItem* selected = ItemAt(selection);
    // A selected level-1 folder would put the folder at level 2. That is refused with 0, and
    // *added stays None.
    if (selected != nullptr && selected->IsFolder() && selection.stage == 1) {
        return 0; // no folder at level 2
    }
    const MacroLocation to = Destination(selection);
    if (NameInList(name, to.stage, to.stage0Index, to.stage1Index)) {
        return 1;
    }
    const MacroLocation location = AddFolder(name, to.stage, to.stage0Index);
    if (location.stage >= 0) {
        selection = location;
        if (added != nullptr) {
            *added = location;
        }
    }
    return 0;
}

bool MacroLibrary::NameTakenAtDestination(std::u16string_view name,
                                          const SelectedMacroLocation& selection) const {
    const MacroLocation to = Destination(selection);
    return NameInList(name, to.stage, to.stage0Index, to.stage1Index);
}

bool MacroLibrary::NameTakenAmongSiblings(std::u16string_view name,
                                          const MacroLocation& location) const {
    return ValidLocation(location) &&
           NameInList(name, location.stage, location.stage0Index, location.stage1Index);
}

// Stage 0 drops the level-1 list of i0 and every level-2 list under it. Stage 1 drops only the
// level-2 list under (i0, i1). Stage 2 has no children.
void MacroLibrary::ReleaseChildren(int stage, int i0, int i1) {
    if (stage == 0) {
        level1_[At(i0)].reset();
        for (int k = 0; k < kN; ++k) {
            level2_[Level2Slot(i0, k)].reset();
        }
    } else if (stage == 1) {
        level2_[Level2Slot(i0, i1)].reset();
    }
}

void MacroLibrary::ReleaseListIfEmpty(int stage, int i0, int i1) {
    const MacroList* list = ListAt(stage, i0, i1);
    // The inline level-0 list is never released. A null list or one with a used item is left
    // alone.
    if (stage == 0 || list == nullptr || !HasNoUsedItem(*list)) {
        return;
    }
    if (stage == 1) {
        level1_[At(i0)].reset();
        for (int k = 0; k < kN; ++k) {
            level2_[Level2Slot(i0, k)].reset();
        }
    } else {
        level2_[Level2Slot(i0, i1)].reset();
    }
}

bool MacroLibrary::DeleteItem(const MacroLocation& location) {
    // Passing this check proves the containing list is allocated, which the dereferences below
    // rely on.
    if (ItemAt(location) == nullptr) {
        return false;
    }
    const int32_t i0 = location.stage0Index;
    const int32_t i1 = location.stage1Index;
    switch (location.stage) {
    case 2: {
        MacroList& list = *level2_[Level2Slot(i0, i1)];
        // Later items move down one place, and the last slot is cleared because a moved-from item
        // may still hold a name.
        std::move(list.begin() + location.stage2Index + 1, list.end(),
                  list.begin() + location.stage2Index);
        list.back().Clear();
        ReleaseListIfEmpty(2, i0, i1);
        break;
    }
    case 1: {
        // Each later sibling moves down together with its child list.
        MacroList& list = *level1_[At(i0)];
        // The deleted folder's own child list goes first. Otherwise the shift would carry it down
        // to the next index.
        ReleaseChildren(1, i0, i1);
        for (int32_t j = i1; j + 1 < kN; ++j) {
            list[At(j)] = std::move(list[At(j + 1)]);
            level2_[Level2Slot(i0, j)] = std::move(level2_[Level2Slot(i0, j + 1)]);
        }
        list.back().Clear();
        // The last index has nothing to move in from, so its child list is released instead of
        // keeping a moved-from pointer.
        level2_[Level2Slot(i0, kN - 1)].reset();
        ReleaseListIfEmpty(1, i0, 0);
        break;
    }
    default: {
        // Later level-0 items move down with their level-1 lists and the lists below those.
        ReleaseChildren(0, i0, 0);
        for (int32_t j = i0; j + 1 < kN; ++j) {
            level0_[At(j)] = std::move(level0_[At(j + 1)]);
            level1_[At(j)] = std::move(level1_[At(j + 1)]);
            for (int k = 0; k < kN; ++k) {
                level2_[Level2Slot(j, k)] = std::move(level2_[Level2Slot(j + 1, k)]);
            }
        }
        level0_.back().Clear();
        // After the shift, the last level-0 index holds only moved-from lists, so they are
        // released.
        ReleaseChildren(0, kN - 1, 0);
        break;
    }
    }
    return true;
}

void MacroLibrary::ClearLibrary() {
    // Everything goes, gaps left by a library file included.
    for (MacroItem& item : level0_) {
        item.Clear();
    }
    for (auto& list : level1_) {
        list.reset();
    }
    for (auto& list : level2_) {
        list.reset();
    }
}

void MacroLibrary::CloseAllFolders() {
    // Only levels 0 and 1 are touched, since level 2 never holds folders.
    for (MacroItem& item : level0_) {
        if (item.IsUsed()) {
            item.isOpen = 0;
        }
    }
    for (auto& list : level1_) {
        if (list) {
            for (MacroItem& item : *list) {
                if (item.IsUsed()) {
                    item.isOpen = 0;
                }
            }
        }
    }
}

bool MacroLibrary::ContainsMacroKeyIndex(uint32_t number, const MacroLocation& location) const {
    const MacroItem* item = ItemAt(location);
    if (item == nullptr) {
        return false;
    }
    // A macro, or any item at level 2, is tested on its own. Folders are searched through their
    // children.
    if (!item->IsFolder() || location.stage == 2) {
        return HasMacroNumbered(*item, number);
    }
    const auto anyInList = [number](const MacroList* list) {
        return list != nullptr &&
               std::any_of(list->begin(), list->end(),
                           [number](const MacroItem& i) { return HasMacroNumbered(i, number); });
    };
    const int32_t i0 = location.stage0Index;
    if (location.stage == 1) {
        return anyInList(ListAt(2, i0, location.stage1Index));
    }
    const MacroList* children = ListAt(1, i0, 0);
    if (children == nullptr) {
        return false;
    }
    // A level-0 folder is searched two levels deep. Each used child macro is tested on its own,
    // and each child folder is tested through its level-2 list.
    for (int i1 = 0; i1 < kN; ++i1) {
        const MacroItem& child = (*children)[At(i1)];
        if (!child.IsUsed()) {
            continue;
        }
        if (child.IsFolder() ? anyInList(ListAt(2, i0, i1)) : HasMacroNumbered(child, number)) {
            return true;
        }
    }
    return false;
}

namespace {

// Walks the visible rows in order; `visit` returns true to stop. Returns the number of rows
// visited.
template <class Visit> int WalkRows(const MacroLibrary& library, Visit&& visit) {
    int row = 0;
    const auto* level0 = library.ListAt(0);
    // Rows are numbered depth-first, and a folder's children count only while the folder is open.
    // For example, a closed folder A followed by macro B gives rows 0 and 1. If A is open with one
    // child, the rows become A 0, child 1, B 2.
    for (int i0 = 0; i0 < kN; ++i0) {
        const MacroItem& item0 = (*level0)[At(i0)];
        if (!item0.IsUsed()) {
            continue;
        }
        // row has already advanced when visit stops the walk, so the return value is one past the
        // row where it stopped.
        if (visit(MacroLocation::Level0(i0), row++)) {
            return row;
        }
        const auto* level1 = item0.IsOpenFolder() ? library.ListAt(1, i0) : nullptr;
        for (int i1 = 0; level1 != nullptr && i1 < kN; ++i1) {
            const MacroItem& item1 = (*level1)[At(i1)];
            if (!item1.IsUsed()) {
                continue;
            }
            if (visit(MacroLocation::Level1(i0, i1), row++)) {
                return row;
            }
            const auto* level2 = item1.IsOpenFolder() ? library.ListAt(2, i0, i1) : nullptr;
            for (int i2 = 0; level2 != nullptr && i2 < kN; ++i2) {
                if ((*level2)[At(i2)].IsUsed() && visit(MacroLocation::Level2(i0, i1, i2), row++)) {
                    return row;
                }
            }
        }
    }
    return row;
}

} // namespace

int MacroLibrary::CountVisibleRows() const {
    return WalkRows(*this, [](const MacroLocation&, int) { return false; });
}

MacroLocation MacroLibrary::RowToLocation(int row) const {
    MacroLocation found = MacroLocation::None();
    // A negative row, or one past the last visible row, leaves found as None.
    if (row >= 0) {
        WalkRows(*this, [&](const MacroLocation& location, int current) {
            if (current == row) {
                found = location;
                return true;
            }
            return false;
        });
    }
    return found;
}

int MacroLibrary::LocationToRow(const MacroLocation& location) const {
    // Unused or invalid locations give -1 at once. A used item inside a closed folder also ends at
    // -1, because the walk never reaches it.
    if (ItemAt(location) == nullptr) {
        return -1;
    }
    const MacroLocation wanted = Canonical(location);
    int found = -1;
    WalkRows(*this, [&](const MacroLocation& current, int row) {
        if (current == wanted) {
            found = row;
            return true;
        }
        return false;
    });
    return found;
}

bool MacroLibrary::PlaceItem(const MacroLocation& location, MacroItem item) {
    if (!ValidLocation(location) || !IsValidItemName(item.name)) {
        return false;
    }
    // The item is normalised to its kind. A folder loses any key and may not sit at level 2. A
    // macro is closed and gets a key when it has none. That new key keeps its default
    // MacroKeyIndex, and nextMacroKeyIndex is not touched.
    if (item.IsFolder()) {
        if (location.stage == 2) {
            return false;
        }
        item.isFolder = 1;
        item.key.reset();
    } else {
        item.isFolder = 0;
        item.isOpen = 0;
        if (!item.key) {
            item.key = std::make_unique<MacroKey>(item.name);
        }
    }
    const int32_t i0 = location.stage0Index;
    const int32_t i1 = location.stage1Index;
    if (location.stage >= 1) {
        // ItemAt needs a used parent folder, so a child cannot be placed before its parent.
        const MacroItem* parent = location.stage == 1 ? ItemAt(MacroLocation::Level0(i0))
                                                      : ItemAt(MacroLocation::Level1(i0, i1));
        if (parent == nullptr || !parent->IsFolder()) {
            return false;
        }
    }
    MacroItem& slot = EnsureList(location.stage, i0, i1)[At(OwnIndex(location))];
    // When a folder is replaced by a macro, the folder's child lists are released. A folder
    // replacing a folder keeps them.
    if (slot.IsFolder() && !item.IsFolder()) {
        ReleaseChildren(location.stage, i0, OwnIndex(location));
    }
    slot = std::move(item);
    return true;
}

void MacroLibrary::ForEachItem(
    const std::function<void(const MacroLocation&, const MacroItem&)>& visit) const {
    // Only lists under used folders: anything else is out of the tree's reach.
    for (int i0 = 0; i0 < kN; ++i0) {
        // All level-0 items are visited first, then all level-1 items, then all level-2 items.
        // Every parent is therefore visited before its children, which suits a visitor that
        // rebuilds the tree through PlaceItem.
        if (level0_[At(i0)].IsUsed()) {
            visit(MacroLocation::Level0(i0), level0_[At(i0)]);
        }
    }
    const auto isFolder = [](const MacroItem& item) { return item.IsUsed() && item.IsFolder(); };
    for (int i0 = 0; i0 < kN; ++i0) {
        const MacroList* list = isFolder(level0_[At(i0)]) ? level1_[At(i0)].get() : nullptr;
        for (int i1 = 0; list != nullptr && i1 < kN; ++i1) {
            if ((*list)[At(i1)].IsUsed()) {
                visit(MacroLocation::Level1(i0, i1), (*list)[At(i1)]);
            }
        }
    }
    for (int i0 = 0; i0 < kN; ++i0) {
        const MacroList* level1 = isFolder(level0_[At(i0)]) ? level1_[At(i0)].get() : nullptr;
        for (int i1 = 0; level1 != nullptr && i1 < kN; ++i1) {
            const MacroList* list =
                isFolder((*level1)[At(i1)]) ? level2_[Level2Slot(i0, i1)].get() : nullptr;
            for (int i2 = 0; list != nullptr && i2 < kN; ++i2) {
                if ((*list)[At(i2)].IsUsed()) {
                    visit(MacroLocation::Level2(i0, i1, i2), (*list)[At(i2)]);
                }
            }
        }
    }
}

bool operator==(const MacroLibrary& a, const MacroLibrary& b) {
    if (a.nextMacroKeyIndex != b.nextMacroKeyIndex) {
        return false;
    }
    // A list never allocated equals a list of unused slots.
    static const MacroLibrary::MacroList kEmpty{};
    // Two null pointers are equal through x == y. A null list is compared as kEmpty, so an
    // allocated list of unused slots equals one that was never allocated.
    const auto same = [](const MacroLibrary::MacroList* x, const MacroLibrary::MacroList* y) {
        return x == y || std::equal((x ? x : &kEmpty)->begin(), (x ? x : &kEmpty)->end(),
                                    (y ? y : &kEmpty)->begin());
    };
    if (!same(&a.level0_, &b.level0_)) {
        return false;
    }
    for (size_t i = 0; i < a.level1_.size(); ++i) {
        if (!same(a.level1_[i].get(), b.level1_[i].get())) {
            return false;
        }
    }
    for (size_t i = 0; i < a.level2_.size(); ++i) {
        if (!same(a.level2_[i].get(), b.level2_[i].get())) {
            return false;
        }
    }
    return true;
}

} // namespace zelkor9
