#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

#include <optional>

namespace zelkor9 {

// A button of a radio group. The selection lives in RadioGroupMask: each grouped id owns one
// bit; a click inside clears its group's bits and sets its own before notifying. Ids of no
// group only notify. No text is drawn.
class CRadioButton : public CControlBase {
public:
    struct GroupBit {
        uint32_t bit;
        uint32_t groupMask;
    };
    // The bit and group of `id`; empty for an id of no group.
    static std::optional<GroupBit> GroupOf(unsigned id);

    CRadioButton(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                 int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view normal, std::string_view over, std::string_view down);
    // Whether the button's bit is set in RadioGroupMask.
    bool IsSelected() const;
    // The image drawn now: down when selected, else the one of the mouse state.
    const SkinImage& CurrentImage() const;

private:
    SkinImage normal_;
    SkinImage over_;
    SkinImage down_;
};

} // namespace zelkor9
