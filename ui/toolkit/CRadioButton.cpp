/*
 * Implements skinned radio buttons whose selection lives in the shared RadioGroupMask rather than
 * in each control. A fixed table gives each known id one bit and the mask of its group; a release
 * inside an enabled button clears its group's bits and sets its own, and drawing asks IsSelected
 * to choose the down image. Ids not in the table never count as selected.
 */
#include "ui/toolkit/CRadioButton.h"

#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <array>

namespace zelkor9 {

namespace {

// One row: the id, its bit in RadioGroupMask, and every bit of its group.
struct RadioEntry {
    unsigned id;
    uint8_t bit;
    uint32_t groupMask;
};

constexpr auto kRadioGroups = std::to_array<RadioEntry>({
    {3034, 0, 0x0000007F},  {3035, 1, 0x0000007F},  {3036, 2, 0x0000007F},  {3037, 3, 0x0000007F},
    {3038, 4, 0x0000007F},  {3039, 5, 0x0000007F},  {3040, 6, 0x0000007F},  {2009, 7, 0x00000180},
    {2010, 8, 0x00000180},  {3501, 9, 0x00000600},  {3502, 10, 0x00000600}, {3240, 11, 0x00001800},
    {3250, 12, 0x00001800}, {2031, 13, 0x0000E000}, {2032, 14, 0x0000E000}, {2033, 15, 0x0000E000},
    {3030, 16, 0x000F0000}, {3031, 17, 0x000F0000}, {3032, 18, 0x000F0000}, {3033, 19, 0x000F0000},
    {3510, 20, 0x00300000}, {3511, 21, 0x00300000},
});

// A bit outside its group's mask would not be cleared when a sibling is chosen, so such a row
// fails the build.
constexpr bool GroupsAreSound() {
    for (const RadioEntry& e : kRadioGroups) {
        if ((e.groupMask & (1u << e.bit)) == 0) {
            return false;
        }
    }
    return true;
}
static_assert(GroupsAreSound(), "every radio bit lies inside its group");

} // namespace

std::optional<CRadioButton::GroupBit> CRadioButton::GroupOf(unsigned id) {
    for (const RadioEntry& e : kRadioGroups) {
        if (e.id == id) {
            return GroupBit{1u << e.bit, e.groupMask};
        }
    }
    return std::nullopt;
}

CRadioButton::CRadioButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                           std::u16string caption, int visible, int shown, int disabled)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, disabled, 1) {}

void CRadioButton::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

bool CRadioButton::OnMouseMove(unsigned, int x, int y) {
    return CommonMove(x, y);
}

bool CRadioButton::OnLButtonDown(unsigned, int x, int y) {
    return CommonDown(x, y);
}

bool CRadioButton::OnLButtonUp(unsigned, int x, int y) {
    // The mask changes before CommonUp, so anything CommonUp sends already sees the new selection.
    if (disabled_ == 0 && Contains(x, y)) {
        if (const auto group = GroupOf(id_)) {
            // For 3036 (bit 2, group 0x7F), a mask of 0x182 becomes (0x180) | 0x4 = 0x184; other
            // groups' bits stay.
            RadioGroupMask = (RadioGroupMask & ~group->groupMask) | group->bit;
        }
    }
    return CommonUp(x, y);
}

void CRadioButton::ReleaseImages() {
    normal_.Release();
    over_.Release();
    down_.Release();
}

bool CRadioButton::LoadImages(std::string_view normal, std::string_view over,
                              std::string_view down) {
    const bool a = normal_.Load(normal);
    const bool b = over_.Load(over);
    const bool c = down_.Load(down);
    return a && b && c;
}

bool CRadioButton::IsSelected() const {
    const auto group = GroupOf(id_);
    return group && (RadioGroupMask & group->bit) != 0;
}

const SkinImage& CRadioButton::CurrentImage() const {
    // A selected button shows the down image in every state; otherwise the image follows hover and
    // press.
    if (IsSelected()) {
        return down_;
    }
    return state_ == kStateNormal ? normal_ : state_ == kStateOver ? over_ : down_;
}

} // namespace zelkor9
