/*
 * Renames one profile through a name dialog filled in with its current name; the dialog closes
 * with OK only when the settings report the rename done.
 */
#include "ui/pages/CEditProfileDlg.h"

#include "model/Settings.h"

namespace zelkor9 {

namespace {

std::u16string CurrentName(const Settings& settings, int profile) {
    // An index outside the profile range starts the field empty instead of reading past the
    // profiles.
    if (profile < 0 || profile >= kProfileCount) {
        return {};
    }
    return settings.profiles[static_cast<size_t>(profile)].OptionValue(Option::ProfileName);
}

} // namespace

CEditProfileDlg::CEditProfileDlg(WindowSystem& system, const TextTable& texts, Settings& settings,
                                 int profile, CDlgBase* parent)
    : CProfileNameDlg(system, texts, parent, kPromptText, {10, 5, 220, 23}, {11, 40, 306, 62},
                      CurrentName(settings, profile)),
      settings_(settings), profile_(profile) {}

void CEditProfileDlg::Confirm(std::u16string name) {
    if (settings_.EditProfileName(profile_, std::move(name)) == ProfileOpResult::Done) {
        CloseWithOk();
    } else {
        CloseWithCancel();
    }
}

} // namespace zelkor9
