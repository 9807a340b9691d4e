#include "ui/pages/CParingDlg.h"

#include "platform/loop/EventLoop.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

namespace {

// With the Latin control font the pair button and the message use it at 20 pixels; other
// languages get a CJK face at 24. Neither height follows the screen scale.
constexpr std::u16string_view kLatinFace = u"Tahoma";
constexpr int kLatinHeight = 20;
constexpr std::u16string_view kCjkFace = u"微软雅黑";
constexpr int kCjkHeight = 24;

void SetPairingFont(CControlBase* control) {
    if (control == nullptr) {
        return;
    }
    if (ControlFontFace == kLatinFace) {
        control->SetFont(kLatinHeight, kLatinFace);
    } else {
        control->SetFont(kCjkHeight, kCjkFace);
    }
}

} // namespace

CParingDlg::CParingDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent,
                       std::function<bool()> isOnline)
    : CSecondaryDlg(system, texts, parent, {429, 200}, "skins/Frame_pairing.bmp"),
      isOnline_(std::move(isOnline)) {}

void CParingDlg::InitControls(const Rect&) {
    SetPairingFont(
        AddText(kMessageId, {20, 40, 409, 160}, kGreyText, kWrappedFormat, Texts()[kMessageText]));
    AddCloseButton(405, 4);
    // The right edge lies between two design pixels: scaled before it is truncated.
    const Rect pair{Scaled(161), Scaled(160), static_cast<int>(264.5f * ScreenScale), Scaled(190)};
    SetPairingFont(AddButton(kOkButtonId, pair, Texts()[kPairText], "skins/button2_nr.png",
                             "skins/button2_ov.png"));
    AddPushButton(kCancelButtonId, {350, 110, 419, 130}, Texts()[kCancelText]);
}

std::u16string CParingDlg::PairCaption() const {
    const CControlBase* button = FindControl(kOkButtonId);
    return button != nullptr ? button->Caption() : std::u16string();
}

bool CParingDlg::PreTranslateKey(const KeyEvent& event) {
    if (event.action != KeyAction::Down) {
        return false;
    }
    if (event.vk == vk::kSpace) {
        Pair();
        return true;
    }
    return event.vk == vk::kReturn;
}

void CParingDlg::OnOkButton() {
    Pair();
}

void CParingDlg::Pair() {
    // The timer lives with the window, which takes it along when it goes.
    if (GetWindow() == nullptr || (state_ != kIdle && state_ != kFailed)) {
        return;
    }
    // The receiver is asked only once; a retry after a failure only watches again.
    const bool request = state_ == kIdle;
    ticks_ = 0;
    state_ = kPairing;
    SetCaption(kProgressTexts[0]);
    if (request && Parent() != nullptr) {
        const std::weak_ptr<int> life = Life();
        Parent()->SendMessage(Message{kStartPairingMessage, 0, 0});
        if (life.expired() || GetWindow() == nullptr) {
            return; // the parent closed this dialog while it handled the request
        }
    }
    Loop().SetTimer(this, kTickTimer, kTickMs, [this] { Tick(); });
}

void CParingDlg::Tick() {
    if (isOnline_ && isOnline_()) {
        Loop().KillTimer(this, kTickTimer);
        state_ = kPaired;
        SetCaption(kPairedText);
        return;
    }
    ++ticks_;
    if (ticks_ > kMaxTicks) {
        Loop().KillTimer(this, kTickTimer);
        state_ = kFailed;
        SetCaption(kFailedText);
        return;
    }
    phase_ = ticks_ % 3;
    SetCaption(kProgressTexts[phase_]);
}

void CParingDlg::SetCaption(int entry) {
    if (CControlBase* button = FindControl(kOkButtonId)) {
        button->SetText(Texts()[entry]);
        InvalidateRect(button->GetBounds());
    }
}

} // namespace zelkor9
