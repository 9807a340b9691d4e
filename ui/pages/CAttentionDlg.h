#pragma once

#include "ui/pages/SecondaryDialog.h"

#include <string>

namespace zelkor9 {

// The one way the program tells the user something: a fixed title line, a message and OK.
// Modal (DoModal gives IDOK, or IDCANCEL when closed otherwise) or modeless (ShowModeless):
// a modeless one stays on top of everything until the user closes it or the main window
// closes every open dialog; its window goes then, and the object may be shown again.
class CAttentionDlg : public CSecondaryDlg {
public:
    static constexpr unsigned kMessageId = 2013;
    static constexpr const char16_t* kTitleText = u"ZELKOR9 Mouse";

    // `first` is kept but not shown (callers pass language text 150 there).
    CAttentionDlg(WindowSystem& system, const TextTable& texts, std::u16string first,
                  std::u16string message, CDlgBase* parent);

    // Creates the window, shows it and keeps it above every other window. False when it is
    // already open or could not be made.
    bool ShowModeless();
    bool IsOpen() const { return GetWindow() != nullptr; }

    // Language text `entry` of `texts`, for callers that name warnings by number.
    static std::u16string Text(const TextTable& texts, int entry);

    const std::u16string& First() const { return first_; }
    const std::u16string& MessageText() const { return message_; }

protected:
    void InitControls(const Rect& client) override;
    void OnOkButton() override;
    void OnCancel() override;

private:
    // Ends the modal run, or lets a modeless window go.
    void Finish(int result);

    std::u16string first_;
    std::u16string message_;
};

} // namespace zelkor9
