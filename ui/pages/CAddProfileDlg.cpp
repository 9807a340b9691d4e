#include "ui/pages/CAddProfileDlg.h"

#include "model/Settings.h"

namespace zelkor9 {

CAddProfileDlg::CAddProfileDlg(WindowSystem& system, const TextTable& texts, Settings& settings,
                               CDlgBase* parent)
    : CProfileNameDlg(system, texts, parent, kPromptText, {10, 5, 420, 23}, {15, 65, 415, 87}, u""),
      settings_(settings) {}

void CAddProfileDlg::Confirm(std::u16string name) {
    const AddProfileResult added = settings_.ConfirmAddProfile(std::move(name));
    if (added.result == ProfileOpResult::Done) {
        CloseWithOk();
        return;
    }
    // The list filled up while the dialog was open: nothing was added, and the user is told
    // so rather than shown a success.
    if (added.result == ProfileOpResult::RefusedFull) {
        Warn(kAllShownText);
    }
    CloseWithCancel();
}

} // namespace zelkor9
