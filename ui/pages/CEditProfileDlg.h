#pragma once

#include "ui/pages/SecondaryDialog.h"

namespace zelkor9 {

class Settings;

// Renames a profile: the edit box starts with its current name; OK with a name stores it as
// typed and saves (IDOK); an empty name is refused with a warning and the dialog stays open.
class CEditProfileDlg : public CProfileNameDlg {
public:
    static constexpr int kPromptText = 144;

    CEditProfileDlg(WindowSystem& system, const TextTable& texts, Settings& settings, int profile,
                    CDlgBase* parent);

protected:
    void Confirm(std::u16string name) override;

private:
    Settings& settings_;
    int profile_;
};

} // namespace zelkor9
