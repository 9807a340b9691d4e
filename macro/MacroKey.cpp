/*
 * Bounds-checked access to a macro's fixed array of 250 action slots. Insert and remove shift the
 * later slots so that used actions stay packed at the front, and they keep MacroActionNum in step
 * with that.
 */
#include "macro/MacroKey.h"

#include <algorithm>

namespace zelkor9 {

MacroAction MacroKey::GetAction(int i) const {
    // An out-of-range index reads slot 0 instead of indexing past the array.
    return actions[i >= 0 && i < kMaxActions ? static_cast<size_t>(i) : 0];
}

bool MacroKey::SetAction(int i, MacroAction action) {
    if (i < 0 || i >= kMaxActions) {
        return false;
    }
    actions[static_cast<size_t>(i)] = action;
    return true;
}

bool MacroKey::InsertAction(int pos, MacroAction action) {
    if (MacroActionNum >= kMaxActions) {
        return false;
    }
    const auto at = static_cast<size_t>(std::clamp<int>(pos, 0, static_cast<int>(MacroActionNum)));
    // Every slot from at up to 248 moves up one place, and the old slot 249 is dropped. That slot
    // is unused whenever MacroActionNum is below 250, which the check above ensures.
    std::copy_backward(actions.begin() + static_cast<std::ptrdiff_t>(at), actions.end() - 1,
                       actions.end());
    actions[at] = action;
    ++MacroActionNum;
    return true;
}

bool MacroKey::RemoveAction(int pos) {
    if (pos < 0 || static_cast<uint32_t>(pos) >= MacroActionNum) {
        return false;
    }
    // Slots after pos move down one place, so slot 249 then holds a stale copy until the next line
    // clears it.
    std::copy(actions.begin() + pos + 1, actions.end(), actions.begin() + pos);
    actions.back() = 0;
    --MacroActionNum;
    return true;
}

} // namespace zelkor9
