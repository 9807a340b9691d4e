/*
 * Runs the progress bar animation under the file-wide `animationBusy` flag. OnInitDialog either
 * takes the flag and starts the 10 ms step timer, or ends at once when another dialog holds it.
 * Step adds 2 % per tick; at 100 it stops the animation and arms a one-shot 20 ms timer that calls
 * Finish. Finish, reached also by OK and Cancel, releases the flag, kills both timers and closes.
 */
#include "ui/pages/CProgressBarDlg.h"

#include "platform/loop/EventLoop.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>

namespace zelkor9 {

namespace {

constexpr Size kDesign{429, 140};
constexpr std::string_view kFrame = "skins/Frame_progress_nr.bmp";
constexpr std::string_view kBar = "skins/Frame_progress_ov.bmp";
constexpr Rgb kTextColour{190, 190, 190};

// Set while one progress dialog animates. UI thread only.
bool animationBusy = false;

} // namespace

CProgressBarDlg::CProgressBarDlg(WindowSystem& system, const TextTable& texts, std::u16string text,
                                 std::u16string second, CDlgBase* parent)
    : CSecondaryDlg(system, texts, parent, kDesign, kFrame), text_(std::move(text)),
      second_(std::move(second)) {}

CProgressBarDlg::~CProgressBarDlg() {
    // A dialog that goes mid-animation must not keep every later one from animating.
    StopAnimation();
}

bool CProgressBarDlg::Busy() {
    return animationBusy;
}

bool CProgressBarDlg::OnInitDialog() {
    bar_.Load(kBar);
    CSecondaryDlg::OnInitDialog();
    progress_ = 0;
    // A dialog that ends here never sets `animating_`, so its StopAnimation leaves the other
    // dialog's flag alone.
    if (animationBusy) {
        EndDialog(kIdOk);
        return true;
    }
    animationBusy = true;
    animating_ = true;
    Loop().SetTimer(this, kStepTimer, kStepMs, [this] { Step(); });
    return true;
}

void CProgressBarDlg::InitControls(const Rect&) {
    AddText(kTextId, {10, 3, 164, 23}, kTextColour, TextFormat::Left, text_);
}

Rect CProgressBarDlg::BarArea() const {
    return ScaledRect(0, kBarTop, kBarWidth, kBarBottom);
}

void CProgressBarDlg::Step() {
    // 50 ticks of 2 % reach 100 after about 500 ms; the min keeps the value at 100.
    progress_ = std::min(100, progress_ + kStep);
    InvalidateRect(BarArea());
    if (progress_ < 100) {
        return;
    }
    StopAnimation();
    Loop().SetTimer(
        this, kEndTimer, kEndMs, [this] { Finish(kIdOk); }, TimerMode::OneShot);
}

void CProgressBarDlg::StopAnimation() {
    if (!animating_) {
        return;
    }
    animating_ = false;
    animationBusy = false;
    // Timers are killed only while the window exists, since they live with it.
    if (GetWindow() != nullptr) {
        Loop().KillTimer(this, kStepTimer);
    }
}

void CProgressBarDlg::Finish(int result) {
    StopAnimation();
    if (GetWindow() != nullptr) {
        Loop().KillTimer(this, kEndTimer);
    }
    bar_.Release();
    if (result == kIdOk) {
        CloseWithOk();
    } else {
        CloseWithCancel();
    }
}

void CProgressBarDlg::OnOK() {
    Finish(kIdOk);
}

void CProgressBarDlg::OnCancel() {
    Finish(kIdCancel);
}

void CProgressBarDlg::DrawWindow(Canvas& dc, const Rect& client) {
    Frame().Draw(dc, {0, 0, Scaled(kDesign.width), Scaled(kDesign.height)});
    // Width in design pixels: at 50 %, 50 × 429 / 100 = 214. The picture's source rows are
    // unscaled and its destination is scaled.
    const int width = progress_ * kBarWidth / 100;
    if (width > 0) {
        const Rect dest =
            Rect::FromXywh(0, Scaled(kBarTop), Scaled(width), Scaled(kBarBottom - kBarTop));
        bar_.Draw(dc, dest, {0, kBarTop, width, kBarBottom});
    }
    DrawControls(dc, client);
}

} // namespace zelkor9
