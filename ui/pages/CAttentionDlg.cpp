/*
 * Builds the attention dialog on the secondary-dialog base: a warning frame at a fixed design
 * size, a centred white title, the wrapped message and an OK button, shown modal or modeless. OK
 * and cancel both go through Finish, which closes with the matching result and, for a modeless
 * window, also destroys the window.
 */
#include "ui/pages/CAttentionDlg.h"

#include "ui/toolkit/CStaticText.h"

namespace zelkor9 {

namespace {

constexpr Size kDesign{319, 102};
constexpr std::string_view kFrame = "skins/Frame_warning.bmp";
constexpr Rgb kTitleColour{255, 255, 255};

} // namespace

CAttentionDlg::CAttentionDlg(WindowSystem& system, const TextTable& texts, std::u16string first,
                             std::u16string message, CDlgBase* parent)
    : CSecondaryDlg(system, texts, parent, kDesign, kFrame), first_(std::move(first)),
      message_(std::move(message)) {}

std::u16string CAttentionDlg::Text(const TextTable& texts, int entry) {
    return texts.Text(entry);
}

bool CAttentionDlg::ShowModeless() {
    if (!Create()) {
        return false;
    }
    // The window can only be raised above every other window once Create has made it; the result
    // is whether a window is open now.
    if (Window* window = GetWindow()) {
        window->SetTopMost(true);
    }
    return IsOpen();
}

void CAttentionDlg::InitControls(const Rect&) {
    AddText(kTitleId, {0, 5, 319, 25}, kTitleColour, TextFormat::Center | TextFormat::VCenter,
            kTitleText);
    AddText(kMessageId, {0, 40, 319, 60}, kGreyText, kWrappedFormat, message_);
    AddCloseButton(300, 4);
    AddPushButton(kOkButtonId, {240, 70, 309, 90}, Texts().Text(kOkText));
}

void CAttentionDlg::OnOkButton() {
    Finish(kIdOk);
}

void CAttentionDlg::OnCancel() {
    Finish(kIdCancel);
}

void CAttentionDlg::Finish(int result) {
    if (result == kIdOk) {
        CloseWithOk();
    } else {
        CloseWithCancel();
    }
    // A modeless window has no run to return to: it goes now, and out of the open-dialog
    // table with it.
    if (!IsModal()) {
        DestroyWindow();
    }
}

} // namespace zelkor9
