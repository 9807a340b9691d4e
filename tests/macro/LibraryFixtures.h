/*
 * Shared fixtures for the macro library tests. They fill macros with content that depends on a
 * seed, and build one fixed sample tree through the library's own AddFolder and AddMacro calls.
 * They also list a library's items with their locations in the order ForEachItem visits them. The
 * PrintTo overload lets googletest print MacroLocation values in failure messages.
 */
#pragma once

#include "macro/MacroLibrary.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zelkor9::test {

// Gives a macro recognisable content: `seed` decides the actions and loop settings.
inline void FillMacro(MacroKey& key, int seed) {
    // Seed 3 gives 5 actions: slots 0, 2 and 4 hold MakeAction(0x44, 0, 0, 0), and slots 1 and 3
    // hold delays of 31 and 33. It also sets loop type 1, loop count 6 and a command count of 3,
    // which is the number of even slots.
    key.MacroActionNum = static_cast<uint32_t>(2 + seed % 5);
    for (uint32_t i = 0; i < key.MacroActionNum; ++i) {
        key.actions[i] = i % 2 == 0 ? MakeAction(static_cast<uint8_t>(0x41 + seed), 0, 0, 0)
                                    : MakeDelay(static_cast<uint32_t>(10 * seed) + i);
    }
    // At most 6 actions are ever counted here, so slot 249 always lies past the count and shows
    // whether unused slots are kept.
    key.actions[249] = MakeAction(0xDE, 0xAD, 0xBE, static_cast<uint8_t>(seed)); // stale slot
    key.MacroKeyLoopType = static_cast<uint8_t>(seed % 2 == 0 ? 4 : 1);
    key.MacroKeyLoopNum = static_cast<uint8_t>(seed + 3);
    key.MacroCommandActionNum = static_cast<uint8_t>((key.MacroActionNum + 1) / 2);
}

inline MacroLocation AddFilledMacro(MacroLibrary& library, std::u16string_view name, int seed,
                                    int stage, int i0 = 0, int i1 = 0) {
    // Relies on AddMacro returning the new macro's location, whose item has a key that can be
    // filled.
    const MacroLocation at = library.AddMacro(name, stage, i0, i1);
    FillMacro(*library.ItemAt(at)->key, seed);
    return at;
}

// (0,0) "Games" open folder: (1,0,0) "Jump", (1,0,1) "Combos" open folder with
//       (2,0,1,0) "Dash" and (2,0,1,1) "Slide", (1,0,2) "Reload"
// (0,1) "Hello"
// (0,2) "Office" closed folder: (1,2,0) "Copy"
// (0,3) "Bye"
inline MacroLibrary SampleLibrary() {
    // Each call adds to the end of its parent, so the order of calls fixes the indices listed
    // above; Office keeps the isOpen it was created with.
    MacroLibrary library;
    library.AddFolder(u"Games", 0);
    library.ItemAt(MacroLocation::Level0(0))->isOpen = 1;
    AddFilledMacro(library, u"Hello", 1, 0);
    library.AddFolder(u"Office", 0);
    AddFilledMacro(library, u"Bye", 2, 0);
    AddFilledMacro(library, u"Jump", 3, 1, 0);
    library.AddFolder(u"Combos", 1, 0);
    library.ItemAt(MacroLocation::Level1(0, 1))->isOpen = 1;
    AddFilledMacro(library, u"Reload", 4, 1, 0);
    AddFilledMacro(library, u"Dash", 5, 2, 0, 1);
    AddFilledMacro(library, u"Slide", 6, 2, 0, 1);
    AddFilledMacro(library, u"Copy", 7, 1, 2);
    return library;
}

// Every used item as (location, name), in file order.
inline std::vector<std::pair<MacroLocation, std::u16string>> Items(const MacroLibrary& library) {
    std::vector<std::pair<MacroLocation, std::u16string>> items;
    // The callback receives each used item with its location; only the name is copied out, so
    // comparisons stay short.
    library.ForEachItem([&items](const MacroLocation& at, const MacroItem& item) {
        items.emplace_back(at, item.name);
    });
    return items;
}

} // namespace zelkor9::test

namespace zelkor9 {
// googletest finds this overload by argument lookup in zelkor9 and prints the four fields in tuple
// form.
inline void PrintTo(const MacroLocation& l, std::ostream* os) {
    *os << "(" << l.stage << "," << l.stage0Index << "," << l.stage1Index << "," << l.stage2Index
        << ")";
}
} // namespace zelkor9
