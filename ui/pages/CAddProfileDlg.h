#pragma once

#include "ui/pages/SecondaryDialog.h"

namespace zelkor9 {

class Settings;

// Names the profile that the add button brings back. OK with a name shows the first hidden
// profile, resets it, gives it the name as typed and saves everything (IDOK); an empty name
// is refused with a warning and the dialog stays open.
class CAddProfileDlg : public CProfileNameDlg {
public:
    static constexpr int kPromptText = 141;
    static constexpr int kAllShownText = 145;

    CAddProfileDlg(WindowSystem& system, const TextTable& texts, Settings& settings,
                   CDlgBase* parent);

protected:
    void Confirm(std::u16string name) override;

private:
    Settings& settings_;
};

} // namespace zelkor9
