/*
 * Shows the factory-reset question in a 429 by 140 frame, with the wrapped message above the
 * standard buttons.
 */
#include "ui/pages/CFirmwareResetDlg.h"

namespace zelkor9 {

CFirmwareResetDlg::CFirmwareResetDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent)
    : CSecondaryDlg(system, texts, parent, {429, 140}, "skins/Frame_common.bmp") {}

void CFirmwareResetDlg::InitControls(const Rect&) {
    AddText(kMessageId, {0, 60, 429, 108}, kGreyText, kWrappedFormat, Texts().Text(kMessageText));
    AddStandardButtons();
}

bool CFirmwareResetDlg::PreTranslateKey(const KeyEvent& event) {
    // Returning true for an Escape press takes the key, so Escape cannot cancel.
    return event.action == KeyAction::Down && event.vk == vk::kEscape;
}

} // namespace zelkor9
