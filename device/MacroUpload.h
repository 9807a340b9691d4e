#pragma once

#include "device/CommandReport.h"
#include "macro/MacroKey.h"
#include "model/KeyCodes.h"
#include "model/ProfileSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelkor9 {

class MacroLibrary;
class TextTable;

// How a macro travels to the mouse: the mouse keeps the macros of the current profile in
// numbered slots, a macro button's function code names the slot and the repeat mode, and the
// actions follow in command 0x10 as 3-byte records.

// The block a button's macro is encoded into, compared over its whole length with what was
// sent for its slot: marker 0x09 (never sent), 0x90, the slot's low nibble, the number of
// records, then one record per action that is not a delay.
inline constexpr size_t kMacroImageSize = 512;
inline constexpr uint8_t kMacroImageMarker = 0x09;
inline constexpr size_t kMacroHeaderSize = 4;
inline constexpr size_t kMacroRecordSize = 3;
using MacroImage = std::array<uint8_t, kMacroImageSize>;

// The most records a macro is sent with: the chunk count must fit a nibble (15 chunks of 25
// bytes). Longer macros exist only in edited files; they are cut to this many actions, the
// way recording stops at it.
inline constexpr unsigned kMaxMacroRecords = MacroKey::kMaxCommandActions;
// The longest delay a record carries, in milliseconds (12 bits).
inline constexpr uint32_t kMaxRecordDelay = 0xFFF;

// The record of `action` (not a delay), followed by the delay `next` when that is one.
std::array<uint8_t, kMacroRecordSize> MacroActionRecord(MacroAction action,
                                                        std::optional<MacroAction> next);

// The image of `macro` for slot `slot`. The record count is that of the actions the macro
// holds that are not delays, whatever its stored command count says: the mouse must get
// exactly as many records as the header announces.
MacroImage BuildMacroImage(const MacroKey& macro, unsigned slot);

// One command 0x10 report's chunk byte and payload: the number of macro bytes it carries + 1,
// the slot, then 25 bytes of records.
inline constexpr size_t kMacroChunkDataBytes = 25;
struct MacroChunk {
    uint8_t chunk = 0;
    std::array<uint8_t, kPayloadLength> payload{};
};
// The chunks that carry `image`: one per 25 bytes of records, at least one.
std::vector<MacroChunk> MacroChunks(const MacroImage& image);

// A macro button's function code: 0x90; the loop type in the high and the slot in the low
// nibble; the loop count when the loop type is 2, else 0.
KeyValue MacroKeyValue(uint8_t loopType, uint8_t loopCount, unsigned slot);

// Gives the macros of `profile`'s buttons their slots and rewrites the buttons' function
// codes: slots from 1 in button order, one per library macro, so buttons sharing a macro
// share its slot. A button whose macro is no longer in the library is unassigned (language
// text 34, code 00 00 00). With `refreshCopies` the buttons first take fresh copies of their
// library macros. Returns the number of slots given.
int AssignMacroSlots(ProfileSettings& profile, const MacroLibrary& library, const TextTable& texts,
                     bool refreshCopies);

} // namespace zelkor9
