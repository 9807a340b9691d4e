#pragma once

#include "ui/pages/SecondaryDialog.h"

#include <string>

namespace zelkor9 {

// The short animation after settings were written to the mouse: a bar fills the frame in
// 50 steps of 10 ms, then the dialog ends by itself with IDOK.
//
// Only one animates at a time in the whole program: a progress dialog opened while another
// one runs ends at once with IDOK. It is not one of the open dialogs the main window closes.
class CProgressBarDlg : public CSecondaryDlg {
public:
    static constexpr unsigned kTextId = 2012;
    static constexpr unsigned kStepTimer = 1;
    static constexpr unsigned kStepMs = 10;
    static constexpr int kStep = 2; // percent per step
    static constexpr unsigned kEndTimer = 2;
    static constexpr unsigned kEndMs = 20;
    // The bar: design width at 100 %, and the rows of the bar picture that are drawn.
    static constexpr int kBarWidth = 429;
    static constexpr int kBarTop = 66;
    static constexpr int kBarBottom = 78;

    // `second` is kept but not shown.
    CProgressBarDlg(WindowSystem& system, const TextTable& texts, std::u16string text,
                    std::u16string second, CDlgBase* parent);
    ~CProgressBarDlg() override;
    CProgressBarDlg(const CProgressBarDlg&) = delete;
    CProgressBarDlg& operator=(const CProgressBarDlg&) = delete;

    // 0 to 100.
    int Progress() const { return progress_; }
    const std::u16string& Second() const { return second_; }
    // Whether a progress dialog animates now.
    static bool Busy();

protected:
    bool OnInitDialog() override;
    // The main window closes its open dialogs, but never this one: it ends by itself.
    bool RegistersAsOpenDialog() const override { return false; }
    void InitControls(const Rect& client) override;
    void DrawWindow(Canvas& dc, const Rect& client) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Step();
    void Finish(int result);
    // Lets the next progress dialog animate, when this one held the right.
    void StopAnimation();
    Rect BarArea() const;

    std::u16string text_;
    std::u16string second_;
    SkinImage bar_;
    int progress_ = 0;
    bool animating_ = false;
};

} // namespace zelkor9
