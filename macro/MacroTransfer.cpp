#include "macro/MacroTransfer.h"

#include "macro/MacroLibraryFile.h"

#include <vector>

namespace zelkor9 {
namespace {

// Empties the import library whichever way the import ends.
class ImportScope {
public:
    explicit ImportScope(MacroLibrary& library) : library_(library) {}
    ~ImportScope() { library_.ClearLibrary(); }
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    MacroLibrary& library_;
};

void OpenIfFolder(MacroLibrary& library, const MacroLocation& location) {
    if (MacroItem* item = library.ItemAt(location); item != nullptr && item->IsFolder()) {
        item->isOpen = 1;
    }
}

void CopyInto(MacroLibrary& library, const MacroLocation& added, const MacroItem& source) {
    MacroItem* target = library.ItemAt(added);
    if (target != nullptr && target->key && source.key) {
        CopyMacroContent(*source.key, *target->key);
    }
}

int32_t& OwnIndex(MacroLocation& location) {
    return location.stage == 0   ? location.stage0Index
           : location.stage == 1 ? location.stage1Index
                                 : location.stage2Index;
}

// The used items of the list holding `first`, from `first` on, in index order.
void CollectFrom(const MacroLibrary& library, MacroLocation first,
                 std::vector<MacroLocation>& items) {
    const MacroLibrary::MacroList* list =
        library.ListAt(first.stage, first.stage0Index, first.stage1Index);
    if (list == nullptr) {
        return;
    }
    // An index outside the list designates nothing, not the whole list.
    if (OwnIndex(first) < 0) {
        return;
    }
    for (int32_t i = OwnIndex(first); i < MacroLibrary::kListSize; ++i) {
        if ((*list)[static_cast<size_t>(i)].IsUsed()) {
            OwnIndex(first) = i;
            items.push_back(first);
        }
    }
}

// What the recorded location of an ".mbf" designates.
std::vector<MacroLocation> ImportSet(const MacroLibrary& library, const MacroLocation& f) {
    std::vector<MacroLocation> items;
    const MacroItem* recorded = library.ItemAt(f);
    switch (f.stage) {
    case -1:
        CollectFrom(library, MacroLocation::Level0(0), items);
        break;
    case 0:
        if (recorded != nullptr && recorded->IsFolder()) {
            items.push_back(MacroLocation::Level0(f.stage0Index));
        } else {
            CollectFrom(library, MacroLocation::Level0(f.stage0Index), items);
        }
        break;
    case 1:
        if (recorded != nullptr && recorded->IsFolder()) {
            items.push_back(MacroLocation::Level1(f.stage0Index, f.stage1Index));
        } else {
            CollectFrom(library, MacroLocation::Level1(f.stage0Index, f.stage1Index), items);
        }
        break;
    case 2:
        CollectFrom(library, f, items);
        break;
    default:
        break;
    }
    return items;
}

// Adds a macro beside `selection` with the content of `source`; returns its location or
// stage -1.
MacroLocation AddMacroCopy(MacroLibrary& main, const MacroItem& source,
                           SelectedMacroLocation selection) {
    MacroLocation added;
    main.AddMacroNear(source.name, selection, &added);
    CopyInto(main, added, source);
    return added;
}

// Recreates the source folder at `sourceAt` beside `selection` with everything in it that
// the destination can hold; returns the new folder's location or stage -1.
MacroLocation AddFolderCopy(MacroLibrary& main, const MacroLibrary& source,
                            const MacroLocation& sourceAt, SelectedMacroLocation selection) {
    MacroLocation folder;
    main.AddFolderNear(source.ItemAt(sourceAt)->name, selection, &folder);
    if (folder.stage < 0) {
        return folder; // skipped with everything in it
    }
    std::vector<MacroLocation> children;
    CollectFrom(source,
                sourceAt.stage == 0
                    ? MacroLocation::Level1(sourceAt.stage0Index, 0)
                    : MacroLocation::Level2(sourceAt.stage0Index, sourceAt.stage1Index, 0),
                children);
    for (const MacroLocation& childAt : children) {
        const MacroItem& child = *source.ItemAt(childAt);
        if (!child.IsFolder()) {
            AddMacroCopy(main, child, folder);
            continue;
        }
        SelectedMacroLocation inner = folder;
        MacroLocation childFolder;
        main.AddFolderNear(child.name, inner, &childFolder);
        if (childFolder.stage < 0) {
            continue; // skipped with its children
        }
        std::vector<MacroLocation> grandchildren;
        CollectFrom(source, MacroLocation::Level2(childAt.stage0Index, childAt.stage1Index, 0),
                    grandchildren);
        for (const MacroLocation& grandchildAt : grandchildren) {
            const MacroItem& grandchild = *source.ItemAt(grandchildAt);
            if (!grandchild.IsFolder()) {
                AddMacroCopy(main, grandchild, childFolder);
            }
        }
    }
    return folder;
}

} // namespace

void CopyMacroContent(const MacroKey& from, MacroKey& to) {
    to.MacroKeyLoopType = from.MacroKeyLoopType;
    to.MacroKeyLoopNum = from.MacroKeyLoopNum;
    to.MacroCommandActionNum = from.MacroCommandActionNum;
    to.name = from.name;
    to.MacroActionNum = from.MacroActionNum;
    to.actions = from.actions;
}

bool ExportMacros(const std::filesystem::path& path, const MacroLibrary& main,
                  const SelectedMacroLocation& selected) {
    return WriteLibraryFile(path, main, selected);
}

ImportResult ImportMacro(const std::filesystem::path& path, MacroLibrary& main,
                         MacroLibrary& importLibrary, SelectedMacroLocation& selected) {
    if (&main == &importLibrary) {
        return ImportResult::NothingFound;
    }
    // Whatever an earlier caller left in the import library must not pass for this file.
    importLibrary.ClearLibrary();
    const ImportScope scope(importLibrary);
    const MacroLocation recorded = ReadLibraryFile(path, importLibrary);
    const MacroItem* source = importLibrary.ItemAt(recorded);
    if (source == nullptr) {
        return ImportResult::NothingFound;
    }
    const SelectedMacroLocation remembered = selected;
    MacroLocation added;
    if (main.AddMacroNear(source->name, selected, &added) == 1) {
        return ImportResult::NameTaken;
    }
    OpenIfFolder(main, remembered);
    if (added.stage < 0) {
        return ImportResult::NoRoom;
    }
    // Only a macro that was created gets the content: with a full list the selection still
    // names an existing macro, which must stay as it is.
    CopyInto(main, added, *source);
    return ImportResult::Imported;
}

ImportResult ImportMacros(const std::filesystem::path& path, MacroLibrary& main,
                          MacroLibrary& importLibrary, SelectedMacroLocation& selected) {
    if (&main == &importLibrary) {
        return ImportResult::NothingFound;
    }
    // Whatever an earlier caller left in the import library must not pass for this file.
    importLibrary.ClearLibrary();
    const ImportScope scope(importLibrary);
    const MacroLocation recorded = ReadLibraryFile(path, importLibrary);
    const std::vector<MacroLocation> items = ImportSet(importLibrary, recorded);
    if (items.empty()) {
        return ImportResult::NothingFound;
    }
    for (const MacroLocation& at : items) {
        if (main.NameTakenAtDestination(importLibrary.ItemAt(at)->name, selected)) {
            return ImportResult::NameTaken;
        }
    }
    const SelectedMacroLocation destination = selected;
    OpenIfFolder(main, destination);
    MacroLocation last = MacroLocation::None();
    for (const MacroLocation& at : items) {
        const MacroItem& item = *importLibrary.ItemAt(at);
        const MacroLocation created = item.IsFolder()
                                          ? AddFolderCopy(main, importLibrary, at, destination)
                                          : AddMacroCopy(main, item, destination);
        if (created.stage >= 0) {
            last = created;
        }
    }
    if (last.stage < 0) {
        return ImportResult::NoRoom;
    }
    selected = last;
    return ImportResult::Imported;
}

} // namespace zelkor9
