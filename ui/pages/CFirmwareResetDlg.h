#pragma once

#include "ui/pages/SecondaryDialog.h"

namespace zelkor9 {

// Asks before the mouse is reset to its factory settings: IDOK (OK or Enter) means the user
// confirmed; close and Cancel give IDCANCEL; Escape does nothing.
class CFirmwareResetDlg : public CSecondaryDlg {
public:
    static constexpr unsigned kMessageId = 3001;
    static constexpr int kMessageText = 140;

    CFirmwareResetDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent);

protected:
    void InitControls(const Rect& client) override;
    bool PreTranslateKey(const KeyEvent& event) override;
};

} // namespace zelkor9
