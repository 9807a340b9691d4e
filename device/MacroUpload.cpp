/*
 * Turns a macro's actions into the byte image the mouse stores and the chunked payloads that carry
 * it, and gives each macro button of a profile a slot. BuildMacroImage writes a header (marker,
 * category, slot, record count) followed by one record per non-delay action from
 * MacroActionRecord, which folds the delay that follows an action into that action's record.
 * MacroChunks splits an image's records into chunk payloads. AssignMacroSlots numbers the distinct
 * macros a profile's buttons use, starting at 1, and rewrites each button's key value with
 * MacroKeyValue.
 */
#include "device/MacroUpload.h"

#include "macro/MacroLibrary.h"
#include "text/TextTable.h"

#include <algorithm>
#include <map>

namespace zelkor9 {
namespace {

// Index into the text table of the name a button gets when its macro no longer exists.
constexpr int kUnassignedText = 34;

struct TypeAndValue {
    uint8_t type;
    uint8_t value;
};

// What the mouse plays for the code `VirtualKeyToUsage` gives an action's key.
TypeAndValue Classify(uint8_t usage, uint8_t b3) {
    // The low three bits of the usage pick one bit, used for modifiers and buttons: 0xE2 gives
    // 0x04, 0xF1 gives 0x02.
    const auto bit = static_cast<uint8_t>(1u << (usage & 7u));
    // Keyboard usages run up to 0xDF and the eight modifiers follow. The key table gives
    // 0x91 (LANG2) too; as a modifier it would play as the left Shift key.
    if (usage < 0xE0) {
        return {0x30, usage}; // keyboard usage
    }
    if (usage <= 0xE7) {
        return {0x20, bit}; // modifier
    }
    if (usage >= 0xF0 && usage <= 0xF4) {
        return {0x10, bit}; // mouse button
    }
    // Usages 0xE8 to 0xEF and 0xF8 to 0xFF fall through to type 0x00 with the usage itself as
    // value; moves and wheel take their value from action byte 3 instead.
    switch (usage) {
    case 0xF5:
        return {0x40, b3}; // horizontal move
    case 0xF6:
        return {0x50, b3}; // vertical move
    case 0xF7:
        return {0x60, b3}; // wheel
    default:
        return {0x00, usage};
    }
}

} // namespace

std::array<uint8_t, kMacroRecordSize> MacroActionRecord(MacroAction action,
                                                        std::optional<MacroAction> next) {
    // A delay of 677 ms (0x2A5) puts 0x2 in the low nibble of the first byte and 0xA5 in the
    // second; the release flag takes bit 7 and the type bits 4 to 6.
    uint32_t delay = 0;
    if (next && IsDelay(*next)) {
        delay = std::min(DelayMilliseconds(*next), kMaxRecordDelay);
    }
    const uint8_t usage = VirtualKeyToUsage[ActionByte(action, 0)];
    const TypeAndValue kind = Classify(usage, ActionByte(action, 3));
    const auto release = static_cast<uint8_t>(ActionByte(action, 1) & 0x80u);
    return {static_cast<uint8_t>(release | kind.type | ((delay >> 8) & 0x0Fu)),
            static_cast<uint8_t>(delay), kind.value};
}

MacroImage BuildMacroImage(const MacroKey& macro, unsigned slot) {
    MacroImage image{};
    image[0] = kMacroImageMarker;
    image[1] = KeyCategory::kMacro;
    // Only four bits of the slot are stored, so slot 17 is written as 1.
    image[2] = static_cast<uint8_t>(slot & 0x0Fu);
    const size_t actionCount = std::min<size_t>(macro.MacroActionNum, MacroKey::kMaxActions);
    unsigned records = 0;
    size_t at = kMacroHeaderSize;
    // Delays make no record of their own: each is folded into the action before it, so a leading
    // delay, or a second delay in a row, is dropped. Actions beyond kMaxMacroRecords records are
    // ignored.
    for (size_t i = 0; i < actionCount && records < kMaxMacroRecords; ++i) {
        const MacroAction action = macro.actions[i];
        if (IsDelay(action)) {
            continue;
        }
        std::optional<MacroAction> next;
        if (i + 1 < actionCount) {
            next = macro.actions[i + 1];
        }
        const auto record = MacroActionRecord(action, next);
        std::copy(record.begin(), record.end(), image.begin() + static_cast<ptrdiff_t>(at));
        at += kMacroRecordSize;
        ++records;
    }
    // MacroChunks reads this count to know how many bytes to carry.
    image[3] = static_cast<uint8_t>(records);
    return image;
}

std::vector<MacroChunk> MacroChunks(const MacroImage& image) {
    const size_t bytes = kMacroRecordSize * image[3];
    // At least one chunk, so a macro with no records still sends one chunk whose first payload
    // byte is 1.
    const size_t count =
        std::max<size_t>(1, (bytes + kMacroChunkDataBytes - 1) / kMacroChunkDataBytes);
    std::vector<MacroChunk> chunks(count);
    for (size_t i = 0; i < count; ++i) {
        MacroChunk& chunk = chunks[i];
        const size_t first = kMacroChunkDataBytes * i;
        const size_t carried = std::min(kMacroChunkDataBytes, bytes - first);
        chunk.chunk = ChunkByte(static_cast<unsigned>(i), static_cast<unsigned>(count));
        chunk.payload[0] = static_cast<uint8_t>(carried + 1);
        chunk.payload[1] = image[2];
        const auto from = image.begin() + static_cast<ptrdiff_t>(kMacroHeaderSize + first);
        std::copy_n(from, kMacroChunkDataBytes, chunk.payload.begin() + 2);
    }
    return chunks;
}

// Loop type 2, count 5, slot 3 gives {kMacro, 0x23, 5}; any other loop type sends a count of 0.
KeyValue MacroKeyValue(uint8_t loopType, uint8_t loopCount, unsigned slot) {
    const unsigned type = loopType;
    return {KeyCategory::kMacro, static_cast<uint8_t>(((type << 4) & 0xF0u) | (slot & 0x0Fu)),
            static_cast<uint8_t>(loopType == 2 ? loopCount : 0)};
}

int AssignMacroSlots(ProfileSettings& profile, const MacroLibrary& library, const TextTable& texts,
                     bool refreshCopies) {
    // The first macro of each index in library order: level 0, then the children of every
    // folder, then their children. Index 0 names no macro.
    std::map<uint32_t, const MacroKey*> macros;
    library.ForEachItem([&macros](const MacroLocation&, const MacroItem& item) {
        if (!item.IsFolder() && item.key && item.key->MacroKeyIndex != 0) {
            macros.emplace(item.key->MacroKeyIndex, item.key.get());
        }
    });

    std::map<const MacroKey*, unsigned> slots;
    unsigned nextSlot = 1;
    // Buttons of other categories are left untouched.
    for (ButtonAssignment& button : profile.Buttons) {
        if (button.Value.b0 != KeyCategory::kMacro) {
            continue;
        }
        const auto found = macros.find(button.MacroKeyIndex);
        if (found == macros.end()) {
            button.Name = texts.Text(kUnassignedText);
            // Clearing the value takes the button out of the macro category, so later assignments
            // skip it.
            button.Value = {};
            continue;
        }
        // Slots are keyed by the macro, so buttons using A, B, A get slots 1, 2, 1 and the
        // function returns 2; it returns 0 when no button uses a macro.
        const auto [slot, added] = slots.emplace(found->second, nextSlot);
        if (added) {
            ++nextSlot;
        }
        if (refreshCopies) {
            CopyMacroInto(button, found->second);
        }
        // The value is built from the button's macro copy, after any refresh above.
        button.Value = MacroKeyValue(button.Macro.MacroKeyLoopType, button.Macro.MacroKeyLoopNum,
                                     slot->second);
    }
    return static_cast<int>(nextSlot - 1);
}

} // namespace zelkor9
