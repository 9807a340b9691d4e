#pragma once

#include "platform/gfx/Font.h"
#include "platform/window/Window.h"
#include "ui/toolkit/Message.h"

#include <memory>

namespace zelkor9 {

class CDlgBase;

// Base of every popup menu: a borderless top-most window placed by its owner next to the
// control that opened it, painted opaque from an off-screen buffer, with its own hit testing
// of items. It reports to its owner with synchronous messages: the result message when an
// item is chosen (wParam = OwnerId), hover messages of the subclass, the dismissal message of
// its kind when a press lands outside every popup, and 1025 when it closes.
//
// The owner decides when it goes: ClosePopup on the dialog's slot closes it once the current
// handler has returned. Without an owner nothing is sent.
//
// Subclasses build their items and size the window in BuildItems, paint them in DrawItems and
// decide hovering, pressing and releasing in the OnItem operations (client pixels; true when
// the popup must be painted again).
class CWndPopup : public WindowHandler {
public:
    static constexpr unsigned kClosedMessage = 1025;
    static constexpr unsigned kHoverMs = 50;

    // The message a popup of `kind` sends when it is dismissed; 0 (none) for an unknown kind.
    static unsigned DismissMessageFor(int kind);

    CWndPopup(WindowSystem& system, int popupKind);
    ~CWndPopup() override;
    CWndPopup(const CWndPopup&) = delete;
    CWndPopup& operator=(const CWndPopup&) = delete;

    // Makes the window at `screenRect` (screen pixels), builds the items, paints and shows it.
    // False when it is already made or the window could not be.
    bool Create(CDlgBase* owner, const Rect& screenRect, unsigned resultMessage, int ownerId);
    // The close: 1025 to the owner, then the window goes.
    void Close();
    // Paints the popup again now.
    void Render();

    Window* GetWindow() const { return window_.get(); }
    unsigned ResultMessage() const { return resultMessage_; }
    int OwnerId() const { return ownerId_; }
    int PopupKind() const { return popupKind_; }
    Point Position() const { return position_; }
    bool Pressed() const { return pressed_; }
    bool HoldsCapture() const { return capture_; }
    // A handler of this popup is running.
    bool IsBusy() const { return busy_ > 0; }
    const Font& GetFont() const { return font_; }

    // --- WindowHandler.
    void OnPaint(Canvas& canvas, const Rect& update) override;
    void OnMouse(const MouseEvent& event) override;
    void OnActivate(bool active) override;

protected:
    virtual void DrawItems(Canvas& dc, const Rect& client);
    virtual void BuildItems();
    virtual bool OnItemHover(int x, int y);
    virtual bool OnItemPress(int x, int y);
    virtual bool OnItemRelease(int x, int y);
    virtual bool OnItemRightRelease(int x, int y);

    // Sends a message to the owner, if it still exists.
    void SendToOwner(unsigned message, uintptr_t wParam, intptr_t lParam,
                     const PopupChoice* choice = nullptr);
    // Gives the window a new size without moving it.
    void SizeWindow(Size size);
    WindowSystem& System() const { return system_; }

private:
    class Busy;

    WindowSystem& system_;
    std::unique_ptr<Window> window_;
    CDlgBase* owner_ = nullptr;
    std::weak_ptr<int> ownerLife_;
    bool tracking_ = false;
    bool pressed_ = false;
    bool capture_ = false;
    Font font_;
    Point position_;
    unsigned resultMessage_ = 0;
    int ownerId_ = 0;
    int popupKind_;
    int busy_ = 0;
};

} // namespace zelkor9
