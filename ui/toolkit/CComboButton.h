#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A button that opens a popup menu. Hover and click go to the dialog as a group message
// shared by a set of such buttons (wParam = the button's id, lParam = the event code); only
// the press is the button's own notification.
//
// Hover reporting: the first five moves over the button each report NotifyHoverEnter, later
// moves nothing until the pointer has left; leaving reports NotifyHoverLeave once, unless the
// button's popup is open.
class CComboButton : public CControlBase {
public:
    static constexpr int kEnterReports = 5;
    static constexpr std::u16string_view kDisabledText = u"Disable";

    CComboButton(MessageTarget* parent, unsigned groupMessage, unsigned id, const Rect& bounds,
                 std::u16string caption, unsigned textFormat, int visible = 1, int shown = 1,
                 int disabled = 0, std::u16string displayText = {});

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view normal, std::string_view over);
    // Stores the text drawn on the button and has it repainted.
    void SetDisplayText(std::u16string text);
    const std::u16string& DisplayText() const { return displayText_; }
    void SetTextMargins(int left, int right) { margins_ = {left, right}; }
    // The dialog sets it while the button's popup is shown.
    void SetOpen(bool open) { open_ = open; }
    bool IsOpen() const { return open_; }
    // Shows "Disable" instead of the display text.
    void SetDisabledLook(bool on) { disabledLook_ = on; }
    bool DisabledLook() const { return disabledLook_; }
    unsigned GroupMessage() const { return groupMessage_; }

    // Drawn highlighted: open, or under the pointer, or pressed.
    bool Highlighted() const { return open_ || state_ != kStateNormal; }
    const std::u16string& ShownText() const;
    const SkinImage& CurrentImage() const { return Highlighted() ? over_ : normal_; }
    unsigned TextFormat() const { return textFormat_; }
    TextMargins Margins() const { return margins_; }

private:
    unsigned groupMessage_;
    unsigned textFormat_;
    std::u16string displayText_;
    TextMargins margins_;
    SkinImage normal_;
    SkinImage over_;
    bool open_ = false;
    bool disabledLook_ = false;
    bool entered_ = false;
    bool left_ = false;
    int hoverCount_ = 0;
    std::u16string disabledText_{kDisabledText};
};

} // namespace zelkor9
