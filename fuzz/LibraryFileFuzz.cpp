// Any bytes as a macro library file: whatever is read must be a well-formed tree, survive a
// write and a read unchanged, and be written back byte for byte the same. The import of the
// same bytes must leave a well-formed library and an empty import library.
#include "fuzz/FuzzFiles.h"
#include "macro/MacroLibrary.h"
#include "macro/MacroLibraryFile.h"
#include "macro/MacroTransfer.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using zelkor9::MacroItem;
using zelkor9::MacroLibrary;
using zelkor9::MacroLocation;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckItem(const MacroItem& item, int stage) {
    Require(zelkor9::IsValidItemName(item.name));
    if (item.IsFolder()) {
        Require(stage < 2 && item.isFolder == 1 && item.key == nullptr);
    } else {
        Require(item.isFolder == 0 && item.isOpen == 0 && item.key != nullptr);
        Require(item.key->MacroActionNum <= zelkor9::MacroKey::kMaxActions);
        Require(item.key->name == item.name);
    }
}

bool IsUsedFolder(const MacroItem* item) {
    return item != nullptr && item->IsFolder();
}

// Every used item of every list is reachable: its parent is a used folder.
void CheckTree(const MacroLibrary& library) {
    constexpr int n = MacroLibrary::kListSize;
    int used = 0;
    for (int i0 = 0; i0 < n; ++i0) {
        if (const MacroItem* item = library.ItemAt(MacroLocation::Level0(i0))) {
            CheckItem(*item, 0);
            ++used;
        }
        for (int i1 = 0; i1 < n; ++i1) {
            if (const MacroItem* item = library.ItemAt(MacroLocation::Level1(i0, i1))) {
                Require(IsUsedFolder(library.ItemAt(MacroLocation::Level0(i0))));
                CheckItem(*item, 1);
                ++used;
            }
            for (int i2 = 0; library.ListAt(2, i0, i1) != nullptr && i2 < n; ++i2) {
                if (const MacroItem* item = library.ItemAt(MacroLocation::Level2(i0, i1, i2))) {
                    Require(IsUsedFolder(library.ItemAt(MacroLocation::Level1(i0, i1))));
                    CheckItem(*item, 2);
                    ++used;
                }
            }
        }
    }
    int visited = 0;
    library.ForEachItem([&visited](const MacroLocation&, const MacroItem&) { ++visited; });
    Require(visited == used);

    const int rows = library.CountVisibleRows();
    Require(rows >= 0 && rows <= used);
    for (int row = 0; row < rows; ++row) {
        const MacroLocation at = library.RowToLocation(row);
        Require(library.ItemAt(at) != nullptr && library.LocationToRow(at) == row);
    }
    Require(library.RowToLocation(rows).stage == -1);
}

std::vector<char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>(std::filesystem::file_size(path)));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(in.good() || bytes.empty());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = zelkor9::fuzz::ScratchDir();
    const auto input = dir / "input.mlf";
    zelkor9::fuzz::WriteFile(input, data, size);

    MacroLibrary library;
    const MacroLocation selected = zelkor9::ReadLibraryFile(input, library);
    CheckTree(library);

    Require(zelkor9::WriteLibraryFile(dir / "first.mlf", library, selected));
    MacroLibrary again;
    Require(zelkor9::ReadLibraryFile(dir / "first.mlf", again) == selected);
    Require(again == library);
    Require(zelkor9::WriteLibraryFile(dir / "second.mlf", again, selected));
    Require(Bytes(dir / "first.mlf") == Bytes(dir / "second.mlf"));

    // Operations on whatever was read keep the tree well formed.
    if (library.CountVisibleRows() > 0) {
        const MacroLocation first = library.RowToLocation(0);
        library.ContainsMacroKeyIndex(0, first);
        Require(library.DeleteItem(first));
        CheckTree(library);
    }

    // Imports of the same bytes, next to an item of the read library.
    for (const bool bundle : {true, false}) {
        MacroLibrary target = again;
        MacroLibrary importLibrary;
        MacroLocation selection = target.RowToLocation(target.CountVisibleRows() / 2);
        if (bundle) {
            zelkor9::ImportMacros(input, target, importLibrary, selection);
        } else {
            zelkor9::ImportMacro(input, target, importLibrary, selection);
        }
        CheckTree(target);
        Require(importLibrary.CountVisibleRows() == 0 && importLibrary.ListAt(1, 0) == nullptr);
        Require(selection.stage == -1 || target.ItemAt(selection) != nullptr);
    }
    return 0;
}
