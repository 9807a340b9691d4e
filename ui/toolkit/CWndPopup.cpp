/*
 * Implements the base popup window. Create opens a top-most window owned by the dialog, has the
 * items built and paints once. The paint and mouse handlers pass hits to the OnItem hooks and
 * repaint whenever a hook reports a change. Messages reach the owner only while its life token has
 * not expired. Losing activation sends the kind's dismiss message from a fixed table, and Close
 * sends kClosedMessage before dropping the window. Each entry point holds a Busy guard that counts
 * running handlers in busy_.
 */
#include "ui/toolkit/CWndPopup.h"

#include "platform/gfx/Canvas.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/UiState.h"

#include <array>

namespace zelkor9 {

namespace {

struct DismissEntry {
    int kind;
    unsigned message;
};

// Kinds 4 to 6 have no entry, so DismissMessageFor returns 0 for them and deactivation sends
// nothing.
constexpr auto kDismissMessages = std::to_array<DismissEntry>({
    {0, 1029},  // CComboPopup
    {1, 1032},  // CProfilePopup
    {2, 1042},  // CDPIPopup
    {3, 1045},  // CMultimediaPopup
    {7, 1126},  // CComboProfilePopup
    {8, 1136},  // CComboPollingRatePopup
    {9, 1146},  // CComboLightingPopup
    {10, 1156}, // CDPILockPopup
    {11, 1159}, // CWindowsManagePopup
    {12, 1162}, // COfficePopup
    {13, 1165}, // CProfileRKeyPopup
    {14, 1168}, // CComboActionInsertPopup
    {15, 1170}, // CMacroListPopup
});

constexpr Rgb kBlack{0, 0, 0};

} // namespace

// Counts the popup's running handlers, so its owner never deletes it under one.
class CWndPopup::Busy {
public:
    // Guards nest: each one raises busy_ on entry and lowers it when its scope ends, early returns
    // included.
    explicit Busy(CWndPopup& popup) : popup_(popup) { ++popup_.busy_; }
    ~Busy() { --popup_.busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CWndPopup& popup_;
};

unsigned CWndPopup::DismissMessageFor(int kind) {
    for (const DismissEntry& e : kDismissMessages) {
        if (e.kind == kind) {
            return e.message;
        }
    }
    return 0;
}

CWndPopup::CWndPopup(WindowSystem& system, int popupKind)
    : system_(system), font_(MakeControlFont()), popupKind_(popupKind) {}

CWndPopup::~CWndPopup() = default;

bool CWndPopup::Create(CDlgBase* owner, const Rect& screenRect, unsigned resultMessage,
                       int ownerId) {
    // A popup holds at most one window, so a second Create fails and leaves the first window as it
    // is.
    if (window_ != nullptr) {
        return false;
    }
    owner_ = owner;
    // A weak copy of the owner's life token lets SendToOwner tell that the owner is gone.
    ownerLife_ = owner != nullptr ? owner->Life() : std::weak_ptr<int>();
    position_ = screenRect.TopLeft();
    resultMessage_ = resultMessage;
    ownerId_ = ownerId;
    WindowParams params;
    params.bounds = screenRect;
    params.owner = owner != nullptr ? owner->GetWindow() : nullptr;
    params.topMost = true;
    params.taskbar = false;
    window_ = system_.CreatePopup(params, *this);
    if (window_ == nullptr) {
        return false;
    }
    // The guard is taken only once the window exists, and BuildItems and Render run under it.
    Busy busy(*this);
    BuildItems();
    Render();
    // The window is checked again because code run by BuildItems or Render may have closed it.
    if (window_ != nullptr) {
        window_->Move(position_);
        window_->Show(false);
    }
    return window_ != nullptr;
}

void CWndPopup::Close() {
    if (window_ == nullptr) {
        return;
    }
    Busy busy(*this);
    // The owner hears of the close while the window still exists. The flags are cleared afterwards
    // so a later Create starts fresh.
    SendToOwner(kClosedMessage, 0, 0);
    window_.reset();
    capture_ = false;
    pressed_ = false;
    tracking_ = false;
}

void CWndPopup::Render() {
    if (window_ != nullptr) {
        window_->InvalidateAll();
        window_->Update();
    }
}

void CWndPopup::SizeWindow(Size size) {
    if (window_ != nullptr) {
        window_->Resize(size);
    }
}

void CWndPopup::SendToOwner(unsigned message, uintptr_t wParam, intptr_t lParam,
                            const PopupChoice* choice) {
    // With a null owner or an expired token the message is dropped silently.
    if (owner_ == nullptr || ownerLife_.expired()) {
        return;
    }
    owner_->SendMessage({message, wParam, lParam, choice});
}

void CWndPopup::OnPaint(Canvas& canvas, const Rect&) {
    Busy busy(*this);
    // The whole canvas is filled black first, so areas without items show black.
    const Rect client{0, 0, canvas.Width(), canvas.Height()};
    canvas.Fill(client, kBlack);
    DrawItems(canvas, client);
}

void CWndPopup::OnMouse(const MouseEvent& event) {
    if (window_ == nullptr) {
        return;
    }
    Busy busy(*this);
    const int x = event.point.x;
    const int y = event.point.y;
    switch (event.action) {
    case MouseAction::Move:
        if (!tracking_) {
            // Hover and leave tracking is requested once, then requested again after each Leave
            // clears tracking_.
            tracking_ = window_->TrackMouse(kHoverMs);
        }
        // Hover changes are ignored while the button is held, so the pressed item keeps its look.
        if (!pressed_ && OnItemHover(x, y)) {
            Render();
        }
        break;
    case MouseAction::Hover:
        // Unlike Move, a Hover event never triggers a repaint.
        OnItemHover(x, y);
        break;
    case MouseAction::Leave:
        tracking_ = false;
        if (!pressed_ && OnItemHover(x, y)) {
            Render();
        }
        break;
    case MouseAction::Down:
        if (event.button == MouseButton::Left) {
            pressed_ = true;
            window_->SetCapture();
            capture_ = true;
            if (OnItemPress(x, y)) {
                Render();
            }
        }
        break;
    case MouseAction::Up:
        if (event.button == MouseButton::Left) {
            if (capture_) {
                if (window_ != nullptr) {
                    window_->ReleaseCapture();
                }
                capture_ = false;
            }
            // Capture taken on the left press lets this release arrive even outside the popup, and
            // it is given back before the hook runs.
            pressed_ = false;
            if (OnItemRelease(x, y)) {
                Render();
            }
        } else if (event.button == MouseButton::Right) {
            if (OnItemRightRelease(x, y)) {
                Render();
            }
        }
        break;
    case MouseAction::DoubleClick:
        break; // a popup has no double-click handling: the release that follows counts
    }
}

void CWndPopup::OnActivate(bool active) {
    // Only losing activation matters; becoming active does nothing.
    if (active) {
        return;
    }
    Busy busy(*this);
    if (const unsigned message = DismissMessageFor(popupKind_); message != 0) {
        // wParam carries the owner's id and lParam the popup kind.
        SendToOwner(message, static_cast<uintptr_t>(ownerId_), popupKind_);
    }
}

// The base versions draw and build nothing, and every input hook reports no change, so no repaint
// follows.
void CWndPopup::DrawItems(Canvas&, const Rect&) {}
void CWndPopup::BuildItems() {}
bool CWndPopup::OnItemHover(int, int) {
    return false;
}
bool CWndPopup::OnItemPress(int, int) {
    return false;
}
bool CWndPopup::OnItemRelease(int, int) {
    return false;
}
bool CWndPopup::OnItemRightRelease(int, int) {
    return false;
}

} // namespace zelkor9
