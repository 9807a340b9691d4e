#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

#include <vector>

namespace zelkor9 {

// A horizontal slider that snaps to N stops. Only the thumb is drawn; the track belongs to
// the dialog's picture. The stop table is fixed at construction:
//   stop[0] = left + a, stop[N-1] = right - b, stop[i] = left + a + i * W / (N - 1),
// with W = right - left - a - b and a, b the thumb's widths left and right of its stop.
//
// A press on the thumb starts a drag; the dialog passes every move with the left button held
// to DragTo, so the drag goes on outside the bounds. A release inside snaps to the nearest
// stop and reports NotifyClicked; drag steps report NotifyDragging with the index.
class CSliderControl : public CControlBase {
public:
    CSliderControl(MessageTarget* parent, unsigned id, const Rect& bounds, int steps,
                   int leftThumbWidth, int rightThumbWidth, std::u16string caption, int visible = 1,
                   int shown = 1, int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    bool LoadThumbImage(std::string_view name);
    // Moves the thumb to stop `index` (clamped to the table) without notifying.
    void SetIndex(int index);
    int GetIndex() const { return current_; }
    // Continues a drag at client x; false when no drag is going on.
    bool DragTo(int x);

    // The stop index for client x: the first i < N-1 with x < (stop[i] + stop[i+1]) / 2, else
    // N - 1; 0 without stops.
    int Snap(int x) const;
    int Steps() const { return steps_; }
    const std::vector<int>& Stops() const { return stops_; }
    bool IsDragging() const { return dragging_; }
    int DragX() const { return dragX_; }
    const Rect& ThumbRect() const { return thumb_; }
    // Where the thumb image is drawn now.
    Rect ThumbDrawRect() const;
    const SkinImage& ThumbImage() const { return thumbImage_; }

private:
    void PlaceThumb();
    int StopAt(int index) const;

    SkinImage thumbImage_;
    int steps_;
    int a_;
    int b_;
    std::vector<int> stops_;
    int current_ = 0;
    bool dragging_ = false;
    int dragX_ = 0;
    Rect thumb_;
};

} // namespace zelkor9
