#pragma once

#include "ui/pages/SecondaryDialog.h"

namespace zelkor9 {

// The macro manager's window: its frame, its close button and the titles of the macro tree
// and the action list, over the areas where the tree and the list go. The tree, the list and
// their editing come with the macro editor; until then the window shows the library's place
// and closes with the close button or Escape (IDCANCEL).
class CMacroManagerDlg : public CSecondaryDlg {
public:
    static constexpr unsigned kTreeTitleId = 2025;
    static constexpr unsigned kListTitleId = 2026;
    static constexpr int kTreeTitleText = 191;
    static constexpr int kListTitleText = 192;

    CMacroManagerDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent);

protected:
    void InitControls(const Rect& client) override;
    void DrawWindow(Canvas& dc, const Rect& client) override;
};

} // namespace zelkor9
