#pragma once

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextLayout.h"
#include "ui/toolkit/Message.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkor9 {

class Canvas;

// Look states of the common mouse state machine.
inline constexpr int kStateNormal = 0;
inline constexpr int kStateOver = 1;
inline constexpr int kStatePressed = 2;

// Base of every skinned control: a rectangle of its dialog (client pixels, already scaled)
// that the dialog paints, hit-tests and feeds with mouse input. A control is no window; it
// reports to its dialog through MessageTarget::SendMessage (number = id, lParam = event
// code).
//
// The mouse operations decide behaviour only and return true when the look changed, so that
// the dialog repaints the bounds. Painting lives in ControlPainter, which reads the state;
// no mouse operation draws and no paint changes behaviour.
//
// A notification is the last thing a mouse operation does: the handler may remove the
// control or open a modal dialog, and the state it reads is already up to date.
class CControlBase {
public:
    CControlBase(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
                 int visible, int shown, int disabled, int interactive);
    virtual ~CControlBase();
    CControlBase(const CControlBase&) = delete;
    CControlBase& operator=(const CControlBase&) = delete;

    // Paints the control into `dc`; `update` is the area being painted.
    virtual void Draw(Canvas& dc, const Rect& update) = 0;

    virtual void OnPressCancelled(int reason) { static_cast<void>(reason); }
    virtual void SetBounds(int left, int top, int right, int bottom);
    virtual Rect GetBounds() const { return bounds_; }
    // Stores a different text and has the bounds repainted; an equal one changes nothing.
    virtual void SetText(std::u16string_view text);
    virtual std::u16string GetText() const { return caption_; }
    virtual void SetVisible(int visible) { visible_ = visible; }
    virtual void SetShown(int shown) { shown_ = shown; }

    virtual bool OnMouseMove(unsigned flags, int x, int y);
    virtual bool OnLButtonDown(unsigned flags, int x, int y);
    virtual bool OnLButtonUp(unsigned flags, int x, int y);
    virtual bool OnRButtonUp(unsigned flags, int x, int y);
    virtual bool OnLButtonDblClk(unsigned flags, int x, int y);

    // Frees the control's images (the dialog calls it before it ends).
    virtual void ReleaseImages() {}

    // Replaces the control font by one of `height` pixels in `face`.
    void SetFont(int height, std::u16string_view face);

    unsigned Id() const { return id_; }
    const std::u16string& Caption() const { return caption_; }
    int Visible() const { return visible_; }
    int Shown() const { return shown_; }
    // Drawn, and hit by the dialog, only when both flags are set.
    bool IsDrawn() const { return (visible_ & shown_) != 0; }
    int Disabled() const { return disabled_; }
    void SetDisabled(int disabled) { disabled_ = disabled; }
    int Interactive() const { return interactive_; }
    int MouseState() const { return state_; }
    // Puts the control in a look state without any input (previews, galleries).
    void SetMouseState(int state) { state_ = state; }
    const Font& GetFont() const { return font_; }
    MessageTarget* Parent() const { return parent_; }
    bool Contains(int x, int y) const { return bounds_.Contains(Point{x, y}); }

    // The painter's kept layout of the control's text.
    TextLayout& TextCache() const { return textCache_; }
    // Taken out of its dialog, waiting to be deleted once no handler runs.
    bool IsRemoved() const { return removed_; }

protected:
    // Sends notification `code` of this control.
    void Notify(int code, uintptr_t wParam = 0);
    // Sends `message` to the dialog (a group message of several controls).
    void Send(unsigned message, uintptr_t wParam, intptr_t lParam);
    void InvalidateBounds();

    // The common state machine: pointer over, pressed, released. Each returns whether the
    // look state changed; Down and Up notify NotifyPressed and NotifyClicked.
    bool CommonMove(int x, int y);
    bool CommonDown(int x, int y);
    bool CommonUp(int x, int y, uintptr_t wParam = 0);

    MessageTarget* parent_;
    unsigned id_;
    Rect bounds_;
    int visible_;
    int shown_;
    int disabled_;
    int interactive_;
    std::u16string caption_;
    Font font_;
    int state_ = kStateNormal;

private:
    friend class CDlgBase;

    mutable TextLayout textCache_;
    bool removed_ = false;
};

} // namespace zelkor9
