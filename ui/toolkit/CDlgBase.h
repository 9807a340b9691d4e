#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/window/Window.h"
#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/Message.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelkor9 {

class CWndPopup;
class EventLoop;

// Base of every dialog window: a window the dialog paints entirely itself, holding skinned
// controls (CControlBase) in nine ordered groups, which it paints, hit-tests and feeds with
// mouse input, and slots for the popup menus it opens.
//
// Controls report with SendMessage (number = control id, lParam = event code); the base turns
// control notifications into OnNotify calls and everything else into OnMessage.
//
// Mouse routing: the control under the pointer is the hot control (the last match in group
// order wins); a press on it takes the capture and keeps it hot until the release; a press
// anywhere else drags the window. A handler may open a modal dialog or remove controls while
// the dialog is inside a mouse handler: removed controls stay alive, out of every group, until
// the outermost handler has returned.
//
// Lifecycle: the subclass constructor sets the design size (already scaled); Create (modeless)
// or DoModal makes the window, runs OnInitDialog (which calls InitControls) and shows it. The
// controls live as long as the object; the window goes with DestroyWindow or the destructor.
class CDlgBase : public WindowHandler, public MessageTarget {
public:
    static constexpr unsigned kMainTemplate = 102;
    static constexpr unsigned kSecondaryTemplate = 152;
    static constexpr int kGroupCount = 9;
    static constexpr int kPopupSlots = 11;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    // Standard buttons of the secondary dialogs.
    static constexpr unsigned kCloseButtonId = 2004;
    static constexpr unsigned kOkButtonId = 2010;
    static constexpr unsigned kCancelButtonId = 2011;
    static constexpr const char* kTitle = "ZELKOR9 Mouse";
    static constexpr Rect kNoRect{-1, -1, -1, -1};
    static constexpr Point kNoPoint{-1, -1};

    CDlgBase(WindowSystem& system, unsigned templateId, CDlgBase* parent);
    ~CDlgBase() override;
    CDlgBase(const CDlgBase&) = delete;
    CDlgBase& operator=(const CDlgBase&) = delete;

    // --- Lifecycle.
    // Makes, initialises and shows the window (modeless); false when it is already open or
    // the window could not be made.
    bool Create();
    // Create, then a modal run with the parent disabled, until EndDialog; returns its result
    // (EventLoop::kModalFailed when the run could not go on). The window is gone afterwards.
    int DoModal();
    // Ends the modal run with `result` (or, modeless, hides the window).
    void EndDialog(int result);
    void DestroyWindow();
    bool IsModal() const { return modal_; }
    int Result() const { return result_; }
    Window* GetWindow() const { return window_.get(); }
    WindowSystem& System() const { return system_; }
    EventLoop& Loop() const;
    CDlgBase* Parent() const { return parent_; }
    unsigned TemplateId() const { return templateId_; }
    // Expires when the dialog is destroyed.
    std::weak_ptr<int> Life() const { return life_; }
    // Modal runs started by any dialog so far.
    static uint64_t ModalRunCount();

    // --- Messages.
    intptr_t SendMessage(const Message& message) override;
    // Queued on the loop; dropped when the dialog is gone by then.
    void PostMessage(const Message& message);
    void InvalidateRect(const Rect& rect) override;
    void Invalidate();

    // --- Controls.
    // Appends `control` to `group` (0 to 8) and returns it; null for a bad group.
    CControlBase* AddControl(int group, std::unique_ptr<CControlBase> control);
    // Makes a control of kind T with this dialog as its parent: T(this, args...).
    template <class T, class... Args> T* Add(int group, Args&&... args) {
        static_assert(std::is_base_of_v<CControlBase, T>);
        return static_cast<T*>(
            AddControl(group, std::make_unique<T>(this, std::forward<Args>(args)...)));
    }
    // The first control with `id` in groups 0 to 8, or null.
    CControlBase* FindControl(unsigned id) const;
    template <class T> T* Find(unsigned id) const { return dynamic_cast<T*>(FindControl(id)); }
    // Takes `control` out of its group; it is deleted once no handler runs. False when it is
    // not one of this dialog's.
    bool RemoveControl(CControlBase* control);
    const std::vector<std::unique_ptr<CControlBase>>& Group(int group) const;
    // SetVisible on every control of `group`.
    void SetGroupVisible(int group, int visible);
    void ReleaseControlImages();

    // --- Popups, one slot per role.
    CWndPopup* Popup(int slot) const;
    // Puts `popup` into an empty slot and returns it; null (and the popup dropped) when the
    // slot is taken or out of range.
    CWndPopup* SetPopup(int slot, std::unique_ptr<CWndPopup> popup);
    // Cancels a press that is no longer under the pointer, has the popup closed once the
    // current handler has returned (it reports 1025), and empties the slot.
    void ClosePopup(int slot);

    // --- Background.
    // Caches `bitmap` stretched by the screen scale and takes its average colour as the
    // background colour. A null bitmap changes nothing.
    void SetBackground(const Image& bitmap);
    Rgb BackgroundColour() const { return backgroundColour_; }
    Size BackgroundSize() const { return backgroundSize_; }
    int Inset() const { return inset_; }
    const Canvas& BackgroundCache() const { return backgroundCache_; }
    // The first steps of every DrawWindow: background colour, then the cached background.
    void DrawBackground(Canvas& dc, const Rect& client) const;

    // A native edit box at `rect` in the edit font; false when it could not be made.
    bool CreateEditBox(int id, const Rect& rect, Rgb textColour, Rgb background,
                       bool centred = true);

    // --- Routing state.
    Size DesignSize() const { return designSize_; }
    CControlBase* HotControl() const { return hot_; }
    CControlBase* PressedControl() const { return pressed_; }
    bool ButtonDown() const { return buttonDown_; }
    bool HoldsCapture() const { return captureFlag_; }
    bool Tracking() const { return trackingFlag_; }
    bool DoubleClicked() const { return doubleClickFlag_; }
    Point LastPoint() const { return lastPoint_; }
    Rect PressedRect() const { return pressedRect_; }
    const Font& DialogFont() const { return dialogFont_; }

    // --- WindowHandler.
    void OnPaint(Canvas& canvas, const Rect& update) override;
    void OnMouse(const MouseEvent& event) override;
    bool OnKey(const KeyEvent& event) override;
    void OnCloseRequest() override;

    // What a close request does: OnCancel.
    virtual void OnClose();
    // The dialog is about to lose the mouse (a modal dialog over it disables it): a press in
    // progress ends as a release outside every control, and the capture goes.
    virtual void OnCancelMode();

protected:
    // Subclass constructors: the client size in screen pixels (design size x ScreenScale).
    void SetDesignSize(int width, int height) { designSize_ = {width, height}; }

    // Icon, title, dialog font, size, InitControls, centring. Returns true.
    virtual bool OnInitDialog();
    // Whether Create shows the window once it is initialised; a window that waits for
    // something before it may be seen says no and shows itself later.
    virtual bool ShowWhenCreated() const { return true; }
    // Whether the dialog goes into the open-dialog table (secondary dialogs do), so that the
    // main window can close it; a dialog that always ends by itself says no.
    virtual bool RegistersAsOpenDialog() const { return templateId_ == kSecondaryTemplate; }
    // Paints the whole dialog into `dc` and calls DrawControls.
    virtual void DrawWindow(Canvas& dc, const Rect& client) = 0;
    // Paints every shown control that meets `update`, in group order.
    virtual void DrawControls(Canvas& dc, const Rect& update);
    // Makes the dialog's controls for the client rectangle.
    virtual void InitControls(const Rect& client) = 0;

    // Every message; the base passes control notifications to OnNotify and returns 0.
    virtual intptr_t OnMessage(const Message& message);
    virtual void OnNotify(unsigned id, int code, uintptr_t wParam);

    // Keys reach this first; true swallows the key. Without it Enter is OnOK and Escape
    // OnCancel.
    virtual bool PreTranslateKey(const KeyEvent& event);
    virtual void OnOK();
    virtual void OnCancel();
    // The standard button handlers: release the images, then end with IDOK / IDCANCEL.
    void CloseWithOk();
    void CloseWithCancel();

    // Mouse messages in client pixels; `flags` are mouse_keys. Override to add behaviour and
    // call the base for the routing.
    virtual void OnMouseMove(unsigned flags, Point p);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(Point p);
    virtual void OnLButtonDown(unsigned flags, Point p);
    virtual void OnLButtonUp(unsigned flags, Point p);
    virtual void OnLButtonDblClk(unsigned flags, Point p);
    virtual void OnRButtonUp(unsigned flags, Point p);

private:
    // Counts handler nesting; at the outermost exit removed controls and closed popups go.
    class Dispatch {
    public:
        explicit Dispatch(CDlgBase& dialog);
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        CDlgBase& dialog_;
        std::weak_ptr<int> life_;
    };

    bool Usable(const CControlBase* control) const;
    bool HotUnder(Point p) const;
    void ReleaseLeft(unsigned flags, Point p);
    void FinishClose(CWndPopup* popup);
    void FreeRemoved();
    Rect PlaceCentred() const;
    void CenterWindow();

    WindowSystem& system_;
    unsigned templateId_;
    CDlgBase* parent_;
    std::weak_ptr<int> parentLife_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    Size designSize_{2254, 1480};
    Rgb backgroundColour_{186, 226, 239};
    Font dialogFont_;
    Size backgroundSize_{100, 100};
    Canvas backgroundCache_;
    int inset_ = 0;

    bool trackingFlag_ = false;
    bool buttonDown_ = false;
    Rect pressedRect_ = kNoRect;
    bool doubleClickFlag_ = false;
    bool captureFlag_ = false;
    Point lastPoint_ = kNoPoint;
    std::array<std::vector<std::unique_ptr<CControlBase>>, kGroupCount> groups_;
    std::vector<std::unique_ptr<CControlBase>> removed_;
    CControlBase* hot_ = nullptr;
    CControlBase* pressed_ = nullptr;
    std::array<std::unique_ptr<CWndPopup>, kPopupSlots> popups_;
    std::vector<std::unique_ptr<CWndPopup>> closing_;

    int dispatchDepth_ = 0;
    bool modal_ = false;
    bool ended_ = false;
    int result_ = 0;
    int modalDepth_ = 0;
};

} // namespace zelkor9
