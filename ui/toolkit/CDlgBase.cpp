/*
 * Runs a skinned dialog: it creates and centres the window, optionally runs it modally, routes
 * keys, mouse input and messages to controls kept in numbered groups, and paints a cached
 * background under them. The entry points from the window system open a Dispatch, which counts
 * nested handlers. Controls removed meanwhile are only flagged, and FreeRemoved deletes them when
 * the outermost Dispatch ends. Weak copies of life_ let a handler or a posted task tell whether
 * the dialog was destroyed under it. Mouse input goes through hot_ and pressed_, with the capture
 * and button flags kept in step by ReleaseLeft.
 */
#include "ui/toolkit/CDlgBase.h"

#include "platform/loop/EventLoop.h"
#include "ui/toolkit/CWndPopup.h"
#include "ui/toolkit/OpenDialogTable.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>

namespace zelkor9 {

namespace {

constexpr std::string_view kIconName = "skins/app_icon.png";
// The background picture's part that is used, and the most a small one is inset by.
constexpr int kBackgroundWidth = 1127;
constexpr int kBackgroundHeight = 740;
constexpr int kMaxInset = 100;
constexpr int kDefaultDpi = 96;

// Counts the DoModal runs of all dialogs together. OnLButtonDown compares the count before and
// after a handler to notice a modal run inside it.
uint64_t& ModalRuns() {
    static uint64_t count = 0;
    return count;
}

// Dialogs inside a modal run, innermost last.
std::vector<CDlgBase*>& ModalStack() {
    static std::vector<CDlgBase*> stack;
    return stack;
}

// Tab and page controls of the main window: a click on one changes the page, so the whole
// window is painted again.
bool ChangesPage(unsigned id) {
    return id == 2040 || (id >= 2049 && id <= 2053) || (id >= 3001 && id <= 3004) ||
           (id >= 3007 && id <= 3009);
}

} // namespace

// Keeps a weak copy of life_ so the destructor can tell whether the dialog was destroyed during
// the handler, and then leave its counter alone.
CDlgBase::Dispatch::Dispatch(CDlgBase& dialog) : dialog_(dialog), life_(dialog.life_) {
    ++dialog_.dispatchDepth_;
}

CDlgBase::Dispatch::~Dispatch() {
    if (life_.expired()) {
        return;
    }
    // Only the outermost handler, ending the count at zero, frees the removed controls.
    if (--dialog_.dispatchDepth_ == 0) {
        dialog_.FreeRemoved();
    }
}

CDlgBase::CDlgBase(WindowSystem& system, unsigned templateId, CDlgBase* parent)
    : system_(system), templateId_(templateId), parent_(parent) {
    if (parent_ != nullptr) {
        // parentLife_ lets later uses of parent_ check that the parent still exists before
        // touching it.
        parentLife_ = parent_->life_;
    }
}

CDlgBase::~CDlgBase() {
    // The window and popups go first. Resetting life_ last expires every weak copy, so pending
    // posted tasks and Dispatch guards do nothing afterwards.
    DestroyWindow();
    hot_ = nullptr;
    pressed_ = nullptr;
    for (auto& group : groups_) {
        for (auto& control : group) {
            control.reset();
        }
        group.clear();
    }
    removed_.clear();
    life_.reset();
}

EventLoop& CDlgBase::Loop() const {
    return system_.Loop();
}

uint64_t CDlgBase::ModalRunCount() {
    return ModalRuns();
}

// ---------------------------------------------------------------------------------------
// Lifecycle

bool CDlgBase::Create() {
    if (window_ != nullptr) {
        return false;
    }
    Window* owner = nullptr;
    // A parent that was already destroyed gives no owner window.
    if (parent_ != nullptr && !parentLife_.expired()) {
        owner = parent_->GetWindow();
    }
    WindowParams params;
    params.bounds = PlaceCentred();
    params.title = kTitle;
    params.owner = owner;
    params.taskbar = templateId_ == kMainTemplate;
    window_ = system_.CreateDialog(params, *this);
    if (window_ == nullptr) {
        return false;
    }
    ended_ = false;
    result_ = 0;
    // OnInitDialog may destroy the dialog or its window, so both are checked before anything else
    // is touched.
    const std::weak_ptr<int> life = life_;
    OnInitDialog();
    if (life.expired() || window_ == nullptr) {
        return false;
    }
    if (RegistersAsOpenDialog()) {
        OpenDialogTable::Register(this);
    }
    // A dialog that ended during its own initialisation is never shown.
    if (!ended_ && ShowWhenCreated()) {
        window_->Show(true);
    }
    return true;
}

bool CDlgBase::OnInitDialog() {
    // Without the icon file, the window keeps whatever icon it had.
    Image icon = Image::Load((SkinImage::Root() / kIconName).string());
    if (!icon.IsNull()) {
        window_->SetIcon(icon);
    }
    window_->SetTitle(kTitle);
    // DpiScale 1.25 gives 120 dpi, so the font height is -(10 × 120 / 72) = -16 after integer
    // division.
    const int dpi = static_cast<int>(DpiScale * static_cast<float>(kDefaultDpi));
    dialogFont_ = Font::Create(std::u16string_view(ControlFontFace), -(10 * dpi / 72),
                               weight::kSemiBold, ControlFontCharset);
    window_->Resize(designSize_);
    // Controls are laid out in design coordinates over the whole client area before the window is
    // centred.
    InitControls({0, 0, designSize_.width, designSize_.height});
    CenterWindow();
    return true;
}

Rect CDlgBase::PlaceCentred() const {
    const Rect work = system_.WorkArea();
    Rect around = work;
    // The dialog centres over a visible live parent window, or else over the work area.
    if (parent_ != nullptr && !parentLife_.expired() && parent_->GetWindow() != nullptr &&
        parent_->GetWindow()->IsVisible()) {
        around = parent_->GetWindow()->Bounds();
    }
    const int width = std::max(designSize_.width, 1);
    const int height = std::max(designSize_.height, 1);
    int left = around.left + (around.Width() - width) / 2;
    int top = around.top + (around.Height() - height) / 2;
    // Kept on the work area where it fits.
    left = std::max(work.left, std::min(left, work.right - width));
    top = std::max(work.top, std::min(top, work.bottom - height));
    return Rect::FromXywh(left, top, width, height);
}

void CDlgBase::CenterWindow() {
    if (window_ != nullptr) {
        window_->Move(PlaceCentred().TopLeft());
    }
}

int CDlgBase::DoModal() {
    // A dialog that already has a window, or is running modally, cannot start another run.
    if (window_ != nullptr || modal_) {
        return EventLoop::kModalFailed;
    }
    if (!Create()) {
        return EventLoop::kModalFailed;
    }
    EventLoop& loop = Loop();
    Window* owner = nullptr;
    if (parent_ != nullptr && !parentLife_.expired()) {
        owner = parent_->GetWindow();
    }
    // The owner's previous enabled state is remembered, and its pending press is cancelled before
    // it is disabled, so nothing stays captured in it.
    const bool ownerWasEnabled = owner != nullptr && owner->IsEnabled();
    if (owner != nullptr) {
        parent_->OnCancelMode();
        owner->SetEnabled(false);
    }
    modal_ = true;
    ++ModalRuns();
    // modalDepth_ is the loop depth of this run, so EndDialog ends only this run and never an
    // inner one.
    modalDepth_ = loop.ModalDepth() + 1;
    ModalStack().push_back(this);
    // An EndDialog during Create skips the loop, and result_ is already set.
    if (!ended_) {
        const int result = loop.RunModal();
        // When the loop ended without EndDialog, its own return value becomes the result.
        if (!ended_) {
            ended_ = true;
            result_ = result;
        }
    }
    std::erase(ModalStack(), this);
    modal_ = false;
    // The owner is re-enabled only if it was enabled before and the parent still has that same
    // window.
    if (parent_ != nullptr && !parentLife_.expired() && parent_->GetWindow() == owner &&
        owner != nullptr) {
        if (ownerWasEnabled) {
            owner->SetEnabled(true);
        }
        if (owner->IsVisible() && !owner->IsMinimized()) {
            owner->BringToFront();
        }
    }
    DestroyWindow();
    // An outer dialog asked to end while this one ran ends now that its run is innermost.
    if (!ModalStack().empty()) {
        CDlgBase* outer = ModalStack().back();
        if (outer->ended_ && loop.ModalDepth() == outer->modalDepth_) {
            loop.EndModal(outer->result_);
        }
    }
    return result_;
}

// A second end during a modal run is ignored, so the first result stands.
void CDlgBase::EndDialog(int result) {
    if (ended_ && modal_) {
        return;
    }
    ended_ = true;
    result_ = result;
    if (window_ != nullptr) {
        // Releasing the capture and clearing the press flags keeps a press from surviving in a
        // hidden window.
        if (window_->HasCapture()) {
            window_->ReleaseCapture();
        }
        captureFlag_ = false;
        buttonDown_ = false;
        window_->Hide();
    }
    // When an inner dialog's run is innermost, the loop is not ended here. The inner DoModal ends
    // this run once it returns.
    if (modal_ && Loop().ModalDepth() == modalDepth_) {
        Loop().EndModal(result);
    }
}

void CDlgBase::DestroyWindow() {
    // Popups are destroyed before the window they belong to, and timers are killed before the
    // window goes.
    for (auto& popup : popups_) {
        popup.reset();
    }
    closing_.clear();
    OpenDialogTable::Unregister(this);
    if (window_ != nullptr) {
        Loop().KillTimers(this);
        window_.reset();
    }
    hot_ = nullptr;
    trackingFlag_ = false;
    buttonDown_ = false;
    captureFlag_ = false;
    doubleClickFlag_ = false;
    pressedRect_ = kNoRect;
    lastPoint_ = kNoPoint;
}

void CDlgBase::OnCancelMode() {
    if (window_ == nullptr) {
        return;
    }
    Dispatch dispatch(*this);
    // The press is released as if outside every control (kNoPoint), so the hot control drops its
    // pressed look.
    if (buttonDown_ || captureFlag_) {
        ReleaseLeft(0, kNoPoint);
    }
}

void CDlgBase::OnOK() {
    EndDialog(kIdOk);
}

void CDlgBase::OnCancel() {
    EndDialog(kIdCancel);
}

void CDlgBase::OnClose() {
    OnCancel();
}

void CDlgBase::CloseWithOk() {
    // Control images are freed before the dialog ends.
    ReleaseControlImages();
    EndDialog(kIdOk);
}

void CDlgBase::CloseWithCancel() {
    ReleaseControlImages();
    EndDialog(kIdCancel);
}

// ---------------------------------------------------------------------------------------
// Messages

intptr_t CDlgBase::SendMessage(const Message& message) {
    Dispatch dispatch(*this);
    return OnMessage(message);
}

void CDlgBase::PostMessage(const Message& message) {
    // The message is handled later through SendMessage. The weak life drops it if the dialog is
    // destroyed before then.
    Loop().Post([life = std::weak_ptr<int>(life_), this, message] {
        if (!life.expired()) {
            SendMessage(message);
        }
    });
}

intptr_t CDlgBase::OnMessage(const Message& message) {
    // Numbers from kFirstControlId up are control notifications: the number is the control id,
    // lParam is the event code, and wParam is passed through.
    if (message.number >= kFirstControlId) {
        OnNotify(message.number, static_cast<int>(message.lParam), message.wParam);
    }
    return 0;
}

void CDlgBase::OnNotify(unsigned, int, uintptr_t) {}

void CDlgBase::InvalidateRect(const Rect& rect) {
    if (window_ != nullptr) {
        window_->Invalidate(rect);
    }
}

void CDlgBase::Invalidate() {
    if (window_ != nullptr) {
        window_->InvalidateAll();
    }
}

// ---------------------------------------------------------------------------------------
// Controls

CControlBase* CDlgBase::AddControl(int group, std::unique_ptr<CControlBase> control) {
    // An out-of-range group or a null control gives nullptr, and the control passed in is
    // destroyed with its unique_ptr. Otherwise the group owns it and the raw pointer is returned.
    if (group < 0 || group >= kGroupCount || control == nullptr) {
        return nullptr;
    }
    auto& list = groups_[static_cast<size_t>(group)];
    list.push_back(std::move(control));
    return list.back().get();
}

CControlBase* CDlgBase::FindControl(unsigned id) const {
    for (const auto& group : groups_) {
        for (const auto& control : group) {
            // Searches group by group in order and returns the first live match, so a removed
            // control with the same id is skipped.
            if (control->Id() == id && !control->removed_) {
                return control.get();
            }
        }
    }
    return nullptr;
}

bool CDlgBase::RemoveControl(CControlBase* control) {
    if (control == nullptr || control->removed_) {
        return false;
    }
    for (auto& group : groups_) {
        for (auto& slot : group) {
            if (slot.get() == control) {
                // The control is only flagged here. hot_ and pressed_ are cleared at once so no
                // mouse operation reaches it again, and it is deleted now only when no handler
                // runs.
                control->removed_ = true;
                if (hot_ == control) {
                    hot_ = nullptr;
                }
                if (pressed_ == control) {
                    pressed_ = nullptr;
                }
                InvalidateRect(control->GetBounds());
                if (dispatchDepth_ == 0) {
                    FreeRemoved();
                }
                return true;
            }
        }
    }
    return false;
}

void CDlgBase::FreeRemoved() {
    // Deleted only here, with no handler running, so no control is deleted under its own
    // mouse operation.
    for (auto& group : groups_) {
        for (auto& slot : group) {
            if (slot->removed_) {
                // Moving a slot out leaves a null in the group, and the erase below removes it.
                // The controls are actually deleted when removed_ is cleared.
                removed_.push_back(std::move(slot));
            }
        }
        std::erase(group, nullptr);
    }
    removed_.clear();
    // A closing popup is deleted once it has no window and none of its handlers runs.
    std::erase_if(closing_, [](const std::unique_ptr<CWndPopup>& popup) {
        return popup->GetWindow() == nullptr && !popup->IsBusy();
    });
}

const std::vector<std::unique_ptr<CControlBase>>& CDlgBase::Group(int group) const {
    // An out-of-range group is clamped rather than refused: -3 reads group 0, and any value past
    // the end reads the last group.
    return groups_[static_cast<size_t>(std::clamp(group, 0, kGroupCount - 1))];
}

void CDlgBase::SetGroupVisible(int group, int visible) {
    if (group < 0 || group >= kGroupCount) {
        return;
    }
    for (auto& control : groups_[static_cast<size_t>(group)]) {
        control->SetVisible(visible);
    }
}

void CDlgBase::ReleaseControlImages() {
    for (auto& group : groups_) {
        for (auto& control : group) {
            control->ReleaseImages();
        }
    }
}

bool CDlgBase::Usable(const CControlBase* control) const {
    return control != nullptr && !control->removed_;
}

bool CDlgBase::HotUnder(Point p) const {
    // A hot control hidden since (its page closed) no longer takes the mouse.
    return hot_ != nullptr && hot_->IsDrawn() && hot_->Contains(p.x, p.y);
}

// ---------------------------------------------------------------------------------------
// Popups

CWndPopup* CDlgBase::Popup(int slot) const {
    if (slot < 0 || slot >= kPopupSlots) {
        return nullptr;
    }
    return popups_[static_cast<size_t>(slot)].get();
}

CWndPopup* CDlgBase::SetPopup(int slot, std::unique_ptr<CWndPopup> popup) {
    // An occupied slot refuses the new popup, which is then destroyed with the argument.
    if (slot < 0 || slot >= kPopupSlots || popups_[static_cast<size_t>(slot)] != nullptr) {
        return nullptr;
    }
    popups_[static_cast<size_t>(slot)] = std::move(popup);
    return popups_[static_cast<size_t>(slot)].get();
}

void CDlgBase::ClosePopup(int slot) {
    if (slot < 0 || slot >= kPopupSlots || popups_[static_cast<size_t>(slot)] == nullptr) {
        return;
    }
    // A pressed control that is not hot is told its press was cancelled before the popup goes.
    if (pressed_ != nullptr && pressed_ != hot_) {
        pressed_->OnPressCancelled(0);
        pressed_ = nullptr;
    }
    std::unique_ptr<CWndPopup> popup = std::move(popups_[static_cast<size_t>(slot)]);
    // A popup with no window and no running handler is deleted when this function returns, because
    // it leaves scope here.
    if (popup->GetWindow() == nullptr) {
        if (!popup->IsBusy()) {
            return; // no window, no handler running: it goes now
        }
    }
    CWndPopup* raw = popup.get();
    closing_.push_back(std::move(popup));
    // The close is queued, so the popup finishes the handler that may have led here.
    Loop().Post([life = std::weak_ptr<int>(life_), this, raw] {
        if (!life.expired()) {
            FinishClose(raw);
        }
    });
}

void CDlgBase::FinishClose(CWndPopup* popup) {
    const auto it = std::find_if(closing_.begin(), closing_.end(),
                                 [popup](const auto& p) { return p.get() == popup; });
    // The popup may already have been deleted by FreeRemoved, which leaves nothing to do.
    if (it == closing_.end()) {
        return;
    }
    // Close may destroy the dialog itself, so life_ is copied first and checked afterwards.
    const std::weak_ptr<int> life = life_;
    popup->Close();
    if (life.expired()) {
        return;
    }
    // A popup whose handler is still running (a modal run inside it) goes once that returns.
    std::erase_if(closing_, [popup](const std::unique_ptr<CWndPopup>& p) {
        return p.get() == popup && !p->IsBusy();
    });
}

// ---------------------------------------------------------------------------------------
// Background and painting

void CDlgBase::SetBackground(const Image& bitmap) {
    // A null image is ignored, and the previous background stays.
    if (bitmap.IsNull()) {
        return;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    backgroundSize_ = {width, height};
    // A picture as large as the window (both in screen pixels) is used whole.
    inset_ = Scaled(width) >= designSize_.width && Scaled(height) >= designSize_.height
                 ? 0
                 : std::min({width, kMaxInset, height});
    // The average colour fills whatever part of the client area the cache does not cover.
    backgroundColour_ = bitmap.AverageColor();
    // The cache holds the stretched picture whole, so it covers the scaled window.
    Canvas cache(Scaled(width - inset_), Scaled(height - inset_));
    // If the canvas cannot be made, only the colour is drawn.
    if (cache.IsNull()) {
        backgroundCache_ = Canvas();
        return;
    }
    const Rect source{0, 0, std::min(width, kBackgroundWidth), std::min(height, kBackgroundHeight)};
    cache.DrawImage(bitmap, cache.Bounds(), source, 1.0, Filter::Best);
    backgroundCache_ = std::move(cache);
}

void CDlgBase::DrawBackground(Canvas& dc, const Rect& client) const {
    dc.Fill(client, backgroundColour_);
    if (!backgroundCache_.IsNull()) {
        // Only the cache's top-left part, cut to the client size, is copied.
        const Rect area{0, 0, std::min(backgroundCache_.Width(), client.Width()),
                        std::min(backgroundCache_.Height(), client.Height())};
        dc.Copy(backgroundCache_, client.TopLeft(), area);
    }
}

void CDlgBase::OnPaint(Canvas& canvas, const Rect&) {
    Dispatch dispatch(*this);
    // The update rectangle is not used; the whole canvas is drawn.
    DrawWindow(canvas, {0, 0, canvas.Width(), canvas.Height()});
}

void CDlgBase::DrawControls(Canvas& dc, const Rect& update) {
    // Only what the paint can change is drawn: the update area within the canvas's clip.
    const Rect area = update.Intersect(dc.ClipBounds());
    for (const auto& group : groups_) {
        for (size_t i = 0; i < group.size(); ++i) {
            CControlBase* control = group[i].get();
            // Removed, hidden or untouched controls are skipped. Each drawn control still receives
            // the full update rectangle.
            if (!Usable(control) || !control->IsDrawn() || !control->GetBounds().Intersects(area)) {
                continue;
            }
            control->Draw(dc, update);
        }
    }
}

bool CDlgBase::CreateEditBox(int id, const Rect& rect, Rgb textColour, Rgb background,
                             bool centred) {
    // Without a window no edit box can be made, and the call returns false.
    if (window_ == nullptr) {
        return false;
    }
    EditStyle style;
    style.rect = rect;
    style.font = MakeEditFont();
    style.textColour = textColour;
    style.background = background;
    style.centred = centred;
    return window_->CreateEdit(id, style);
}

// ---------------------------------------------------------------------------------------
// Input

bool CDlgBase::OnKey(const KeyEvent& event) {
    Dispatch dispatch(*this);
    // A derived dialog sees the key first. Only key-down of Return or Escape ends the dialog here.
    if (PreTranslateKey(event)) {
        return true;
    }
    if (event.action == KeyAction::Down && event.vk == vk::kReturn) {
        OnOK();
        return true;
    }
    if (event.action == KeyAction::Down && event.vk == vk::kEscape) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDlgBase::PreTranslateKey(const KeyEvent&) {
    return false;
}

void CDlgBase::OnCloseRequest() {
    Dispatch dispatch(*this);
    OnClose();
}

void CDlgBase::OnMouse(const MouseEvent& event) {
    if (window_ == nullptr) {
        return;
    }
    Dispatch dispatch(*this);
    // The capture can be taken away (a modal dialog disables this one): the flag follows.
    if (captureFlag_ && !window_->HasCapture()) {
        captureFlag_ = false;
    }
    const Point p = event.point;
    const bool left = event.button == MouseButton::Left;
    switch (event.action) {
    case MouseAction::Move:
        // A release that never reached the dialog (it was disabled or the capture was taken)
        // counts as one outside every control, so no control stays pressed.
        if (buttonDown_ && (event.keys & mouse_keys::kLeft) == 0) {
            ReleaseLeft(event.keys, kNoPoint);
        }
        OnMouseMove(event.keys, p);
        break;
    case MouseAction::Leave:
        OnMouseLeave();
        break;
    case MouseAction::Hover:
        OnMouseHover(p);
        break;
    case MouseAction::Down:
        // Only the left button handles presses and double clicks. A right button is handled only
        // on release.
        if (left) {
            OnLButtonDown(event.keys, p);
        }
        break;
    case MouseAction::Up:
        if (left) {
            OnLButtonUp(event.keys, p);
        } else if (event.button == MouseButton::Right) {
            OnRButtonUp(event.keys, p);
        }
        break;
    case MouseAction::DoubleClick:
        if (left) {
            OnLButtonDblClk(event.keys, p);
        }
        break;
    }
}

void CDlgBase::OnMouseMove(unsigned flags, Point p) {
    if (window_ == nullptr) {
        return;
    }
    if (!trackingFlag_) {
        // Until tracking is granted, no control becomes hot and the hot control gets no moves.
        trackingFlag_ = window_->TrackMouse(1);
    }
    // While the pointer stays on the hot control, only that control gets the move.
    if (HotUnder(p) && trackingFlag_) {
        lastPoint_ = p;
        CControlBase* hot = hot_;
        if (hot->OnMouseMove(flags, p.x, p.y) && Usable(hot)) {
            InvalidateRect(hot->GetBounds());
        }
        return;
    }
    if (buttonDown_) {
        return; // the hot control keeps the mouse while the button is held
    }
    lastPoint_ = p;
    CControlBase* previous = hot_;
    bool found = false;
    if (trackingFlag_) {
        // By index: a handler may add controls on the way.
        for (auto& group : groups_) {
            for (size_t i = 0; i < group.size(); ++i) {
                CControlBase* control = group[i].get();
                if (!Usable(control) || !control->IsDrawn() || control->Interactive() == 0) {
                    continue;
                }
                // Every drawn interactive control gets the move so it can update its look. The
                // last one in group order that contains the point becomes hot.
                control->OnMouseMove(flags, p.x, p.y);
                if (Usable(control) && control->Contains(p.x, p.y)) {
                    hot_ = control;
                    found = true;
                }
            }
        }
    }
    // The previous hot control is repainted, and so is the new one. When no control is under the
    // pointer, hot_ is cleared.
    if (Usable(previous)) {
        InvalidateRect(previous->GetBounds());
    }
    if (found && Usable(hot_)) {
        InvalidateRect(hot_->GetBounds());
    } else {
        hot_ = nullptr;
    }
}

void CDlgBase::OnMouseLeave() {
    // Tracking has ended, so the next move asks for it again. A held button keeps the hot control.
    trackingFlag_ = false;
    if (buttonDown_) {
        return;
    }
    if (hot_ != nullptr) {
        // Never maximised, so the pointer is never still over the control here.
        lastPoint_ = kNoPoint;
        CControlBase* hot = hot_;
        // A move to kNoPoint lets the control drop its over look.
        hot->OnMouseMove(0, lastPoint_.x, lastPoint_.y);
        if (Usable(hot)) {
            InvalidateRect(hot->GetBounds());
        }
    }
    hot_ = nullptr;
}

void CDlgBase::OnMouseHover(Point p) {
    if (HotUnder(p)) {
        lastPoint_ = p;
        // The hot control is repainted, because hover can change how it looks.
        InvalidateRect(hot_->GetBounds());
    }
}

void CDlgBase::OnLButtonDown(unsigned flags, Point p) {
    if (window_ == nullptr) {
        return;
    }
    // A press left over on a control that is no longer hot is cancelled first.
    if (pressed_ != nullptr && pressed_ != hot_) {
        pressed_->OnPressCancelled(0);
        pressed_ = nullptr;
    }
    if (HotUnder(p)) {
        buttonDown_ = true;
        pressed_ = hot_;
        pressedRect_ = hot_->GetBounds();
        CControlBase* hot = hot_;
        const uint64_t runs = ModalRuns();
        const std::weak_ptr<int> life = life_;
        // The handler may remove the control, end the dialog or run a modal loop, and each of
        // these is checked below.
        if (hot->OnLButtonDown(flags, p.x, p.y) && Usable(hot)) {
            InvalidateRect(hot->GetBounds());
        }
        if (life.expired() || window_ == nullptr || !buttonDown_) {
            return; // the press was cancelled meanwhile
        }
        if (!captureFlag_) {
            // After a modal run inside the handler the button went up elsewhere: capturing
            // now would hold the mouse with no release to come.
            if (ModalRuns() == runs && window_->IsVisible() && window_->IsEnabled()) {
                window_->SetCapture();
                captureFlag_ = true;
            } else {
                ReleaseLeft(flags, kNoPoint);
            }
            return;
        }
    }
    // The pressed area is cleared, and the press goes to the window system as a move drag of the
    // dialog.
    pressedRect_ = kNoRect;
    window_->BeginMoveDrag();
}

void CDlgBase::OnLButtonUp(unsigned flags, Point p) {
    ReleaseLeft(flags, p);
}

void CDlgBase::ReleaseLeft(unsigned flags, Point p) {
    // The capture is released before the hot control hears of the release, so a handler that opens
    // a window finds the mouse free.
    if (captureFlag_) {
        if (window_ != nullptr) {
            window_->ReleaseCapture();
        }
        captureFlag_ = false;
    }
    buttonDown_ = false;
    if (hot_ != nullptr) {
        const Rect rect = hot_->GetBounds();
        CControlBase* hot = hot_;
        if (hot->OnLButtonUp(flags, p.x, p.y)) {
            // The handler removed the hot control, so only the press state is reset.
            if (hot_ == nullptr) {
                doubleClickFlag_ = false;
                pressedRect_ = kNoRect;
                return;
            }
            // Tab and page controls repaint the whole window, because the page changed.
            if (ChangesPage(hot_->Id())) {
                Invalidate();
            } else {
                InvalidateRect(hot_->GetBounds());
            }
        }
        const Rect now = hot_ != nullptr ? hot_->GetBounds() : rect;
        // The hot control stays hot only while the point is in the pressed area or in its current
        // bounds. A release at kNoPoint drops it unless that point falls in one of them.
        if (pressedRect_.Contains(p) || now.Contains(p)) {
            lastPoint_ = p;
        } else {
            lastPoint_ = kNoPoint;
            hot_ = nullptr;
        }
    }
    doubleClickFlag_ = false;
    pressedRect_ = kNoRect;
}

void CDlgBase::OnLButtonDblClk(unsigned flags, Point p) {
    if (hot_ == nullptr) {
        return;
    }
    const CControlBase* under = nullptr;
    for (const auto& group : groups_) {
        for (const auto& control : group) {
            // The first live control under the point, in any group, only decides whether the
            // double click goes ahead and supplies pressedRect_. The double click itself goes to
            // hot_.
            if (under == nullptr && Usable(control.get()) && control->Contains(p.x, p.y)) {
                under = control.get();
            }
        }
    }
    if (under == nullptr) {
        return;
    }
    const Rect rect = under->GetBounds();
    CControlBase* hot = hot_;
    if (hot->OnLButtonDblClk(flags, p.x, p.y) && Usable(hot)) {
        InvalidateRect(hot->GetBounds());
    }
    pressedRect_ = rect;
    doubleClickFlag_ = true;
}

void CDlgBase::OnRButtonUp(unsigned flags, Point p) {
    if (hot_ == nullptr) {
        return;
    }
    // Only a control of group 0 under the point lets the release through, and the release goes to
    // hot_.
    for (const auto& control : groups_[0]) {
        if (Usable(control.get()) && control->Contains(p.x, p.y)) {
            hot_->OnRButtonUp(flags, p.x, p.y);
            return;
        }
    }
}

} // namespace zelkor9
