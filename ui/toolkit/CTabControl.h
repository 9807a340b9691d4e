#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

#include <optional>

namespace zelkor9 {

// A tab: the profile tabs 2049 to 2053 select CurrentMainTab (0 to 4); the tabs 3001 to 3004
// and 3007 to 3009 select CurrentSubTab (0 to 3, 7 to 9). A click inside stores the tab's
// index before notifying; a right click inside reports NotifyRightClicked with the id.
class CTabControl : public CControlBase {
public:
    static constexpr int kFrameNormal = 0;
    static constexpr int kFrameOver = 1;
    static constexpr int kFrameSelected = 2;
    static constexpr int kFrameSelectedOver = 3;

    // The main-tab index of `id`, if it is a main tab.
    static std::optional<int> MainTabIndex(unsigned id);
    // The sub-tab index of `id`, if it is a sub tab.
    static std::optional<int> SubTabIndex(unsigned id);

    CTabControl(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                unsigned textFormat, int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    bool OnRButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view normal, std::string_view over, std::string_view selected,
                    std::string_view selectedOver);
    // The usual tab margins: 6 pixels on the left, none on the right.
    void SetTextMargins() { margins_ = {6, 0}; }

    bool IsSelected() const;
    int Frame() const;
    const SkinImage& FrameImage(int frame) const;
    unsigned TextFormat() const { return textFormat_; }
    TextMargins Margins() const { return margins_; }

private:
    SkinImage normal_;
    SkinImage over_;
    SkinImage selected_;
    SkinImage selectedOver_;
    unsigned textFormat_;
    TextMargins margins_;
};

} // namespace zelkor9
