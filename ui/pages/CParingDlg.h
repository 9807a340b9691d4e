#pragma once

#include "ui/pages/SecondaryDialog.h"

#include <functional>
#include <string>

namespace zelkor9 {

// Pairs the wireless receiver with the mouse and shows how it goes on its pair button.
//
// The pair action (the button, or the space bar) asks the parent to start pairing (message
// 1174) and then looks once a second whether the mouse is online: when it is, pairing
// succeeded; after 25 seconds without it, pairing failed and the action may be tried again
// (counting anew, without a second request). Meanwhile the caption cycles through three
// texts. Always ends with IDCANCEL (close, Cancel, Escape); Enter does nothing.
class CParingDlg : public CSecondaryDlg {
public:
    static constexpr unsigned kStartPairingMessage = 1174;
    static constexpr unsigned kMessageId = 3001;
    static constexpr unsigned kTickTimer = 1;
    static constexpr unsigned kTickMs = 1000;
    // Ticks without the mouse online before pairing counts as failed.
    static constexpr unsigned kMaxTicks = 25;

    // States.
    static constexpr int kIdle = 0;
    static constexpr int kPairing = 1;
    static constexpr int kPaired = 2;
    static constexpr int kFailed = 3;

    // Language texts.
    static constexpr int kPairText = 277;
    static constexpr int kProgressTexts[3] = {278, 279, 280};
    static constexpr int kFailedText = 281;
    static constexpr int kPairedText = 282;
    static constexpr int kMessageText = 283;

    // `isOnline` tells whether the mouse answers through the receiver (empty: never).
    CParingDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent,
               std::function<bool()> isOnline);

    int State() const { return state_; }
    unsigned Ticks() const { return ticks_; }
    // The pair button's caption, which is also the status line.
    std::u16string PairCaption() const;

protected:
    void InitControls(const Rect& client) override;
    bool PreTranslateKey(const KeyEvent& event) override;
    void OnOkButton() override;

private:
    void Pair();
    void Tick();
    void SetCaption(int entry);

    std::function<bool()> isOnline_;
    int state_ = kIdle;
    unsigned ticks_ = 0;
    unsigned phase_ = 0;
};

} // namespace zelkor9
