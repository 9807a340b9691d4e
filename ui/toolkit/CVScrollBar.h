#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// A vertical scroll bar: arrows at both ends (each a strip of three frames side by side),
// the track between them and a thumb sized by page / range. Dragging the thumb reports
// NotifyDragging whenever the position changes; a press reports which part it hit as wParam.
class CVScrollBar : public CControlBase {
public:
    // wParam of NotifyPressed.
    static constexpr uintptr_t kPartThumb = 0;
    static constexpr uintptr_t kPartUpArrow = 6;
    static constexpr uintptr_t kPartDownArrow = 7;
    static constexpr uintptr_t kPartPageUp = 8;
    static constexpr uintptr_t kPartPageDown = 9;

    CVScrollBar(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                int visible = 1, int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    // Loads both arrow strips and lays out the arrows, the track and the thumb.
    bool LoadArrowImages(std::string_view up = "skins/scroll_up.png",
                         std::string_view down = "skins/scroll_down.png");
    // Lays the thumb out for `position` of `range` with `page` visible; range 0 fills the
    // track.
    void SetScrollState(int position, int page, int range);

    int Position() const { return position_; }
    int Page() const { return page_; }
    int Range() const { return range_; }
    bool IsDragging() const { return dragging_; }
    bool OverUp() const { return overUp_; }
    bool OverDown() const { return overDown_; }
    bool OverThumb() const { return overThumb_; }
    const Rect& UpArrow() const { return up_; }
    const Rect& DownArrow() const { return down_; }
    const Rect& Track() const { return track_; }
    const Rect& Thumb() const { return thumb_; }
    // The thumb as drawn: the dragged rectangle while dragging.
    const Rect& ShownThumb() const { return dragging_ ? drag_ : thumb_; }
    const SkinImage& UpImage() const { return upImage_; }
    const SkinImage& DownImage() const { return downImage_; }
    // Height in design pixels of one arrow frame.
    int ArrowHeight() const { return arrowHeight_; }

private:
    void Layout();
    int Span() const { return track_.bottom - track_.top + 1; }

    SkinImage upImage_;
    SkinImage downImage_;
    int arrowHeight_ = 0;
    Rect up_;
    Rect down_;
    Rect track_;
    Rect thumb_;
    Rect drag_;
    int grabOffset_ = 0;
    int position_ = 0;
    int page_ = 1;
    int range_ = 1;
    bool overUp_ = false;
    bool overDown_ = false;
    bool overThumb_ = false;
    bool dragging_ = false;
};

} // namespace zelkor9
