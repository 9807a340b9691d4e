/*
 * Builds what the small dialogs share. The constructor sets the window size from scaled design
 * pixels, and OnInitDialog loads the skin frame before the base initialisation runs. The Add
 * helpers turn design rectangles into client rectangles and create image buttons and static texts.
 * DrawWindow paints the background, then the frame, then the controls. OnNotify sends clicks on
 * close and Cancel to OnCancel and on OK to OnOkButton. CProfileNameDlg adds a prompt and an edit
 * box, and refuses an empty name with a warning before handing the name to Confirm.
 */
#include "ui/pages/SecondaryDialog.h"

#include "ui/pages/CAttentionDlg.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

namespace {

// Normal and hover images of the close button; the two below are those of the OK and Cancel push
// buttons.
constexpr std::string_view kExitNormal = "skins/exit_nr.png";
constexpr std::string_view kExitOver = "skins/exit_ov.png";
constexpr std::string_view kPushNormal = "skins/button2_nr.png";
constexpr std::string_view kPushOver = "skins/button2_ov.png";
// Side of the square close button in design pixels; AddCloseButton scales the whole rectangle.
constexpr int kCloseSize = 15;

} // namespace

CSecondaryDlg::CSecondaryDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent,
                             Size design, std::string_view frame)
    : CDlgBase(system, kSecondaryTemplate, parent), texts_(texts), design_(design),
      frameName_(frame) {
    // Design size is scaled by the screen scale here, so later design rectangles line up with the
    // frame.
    SetDesignSize(Scaled(design.width), Scaled(design.height));
}

bool CSecondaryDlg::OnInitDialog() {
    frame_.Load(frameName_);
    return CDlgBase::OnInitDialog();
}

CImageButton* CSecondaryDlg::AddButton(unsigned id, const Rect& rect, std::u16string caption,
                                       std::string_view normal, std::string_view over) {
    // The button caption is centred; the new control is configured before it is returned.
    auto* button = Add<CImageButton>(0, id, rect, std::move(caption), TextFormat::Center);
    button->LoadImages(normal, over);
    return button;
}

CImageButton* CSecondaryDlg::AddCloseButton(int left, int top) {
    return AddButton(kCloseButtonId, ScaledRect(left, top, left + kCloseSize, top + kCloseSize),
                     u"", kExitNormal, kExitOver);
}

CImageButton* CSecondaryDlg::AddPushButton(unsigned id, const Rect& design,
                                           std::u16string caption) {
    return AddButton(id, ScaledRect(design.left, design.top, design.right, design.bottom),
                     std::move(caption), kPushNormal, kPushOver);
}

void CSecondaryDlg::AddStandardButtons() {
    // Example: at design (405, 4) the close button spans to (420, 19), inside the 429 x 140 design
    // size CProfileNameDlg uses.
    AddCloseButton(405, 4);
    AddPushButton(kOkButtonId, {260, 110, 329, 130}, texts_.Text(kOkText));
    AddPushButton(kCancelButtonId, {350, 110, 419, 130}, texts_.Text(kCancelText));
}

CStaticText* CSecondaryDlg::AddText(unsigned id, const Rect& design, Rgb colour, unsigned format,
                                    std::u16string_view text) {
    auto* label =
        Add<CStaticText>(0, id, ScaledRect(design.left, design.top, design.right, design.bottom),
                         colour, format, std::u16string(text));
    // The text is passed both as the control's caption and as its display text.
    label->SetDisplayText(text);
    return label;
}

void CSecondaryDlg::Warn(int entry) {
    // The warning is modal with this dialog as parent, so Warn returns only after the warning
    // closes.
    CAttentionDlg warning(System(), texts_, texts_.Text(kWarningFirstText), texts_.Text(entry),
                          this);
    warning.DoModal();
}

void CSecondaryDlg::DrawWindow(Canvas& dc, const Rect& client) {
    DrawBackground(dc, client);
    // The frame is stretched over the scaled design size rather than the client rectangle, and is
    // painted before the controls so they stay on top.
    frame_.Draw(dc, {0, 0, Scaled(design_.width), Scaled(design_.height)});
    DrawControls(dc, client);
}

void CSecondaryDlg::OnNotify(unsigned id, int code, uintptr_t) {
    // Only click notifications end the dialog; any other code is ignored.
    if (code != NotifyClicked) {
        return;
    }
    if (id == kCloseButtonId || id == kCancelButtonId) {
        OnCancel();
    } else if (id == kOkButtonId) {
        OnOkButton();
    }
}

// ---------------------------------------------------------------------------------------

CProfileNameDlg::CProfileNameDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent,
                                 int promptText, const Rect& prompt, const Rect& edit,
                                 std::u16string initial)
    : CSecondaryDlg(system, texts, parent, {429, 140}, "skins/Frame_common.bmp"),
      promptText_(promptText), prompt_(prompt), edit_(edit), initial_(std::move(initial)) {}

// Before the window exists the result is empty, which OnOkButton treats like an empty name.
std::u16string CProfileNameDlg::Name() const {
    const Window* window = GetWindow();
    return window != nullptr ? window->EditText(kEditId) : std::u16string();
}

void CProfileNameDlg::InitControls(const Rect&) {
    AddText(kPromptId, prompt_, kGreyText, TextFormat::Left, Texts().Text(promptText_));
    AddStandardButtons();
    constexpr Rgb kBlack{0, 0, 0};
    constexpr Rgb kWhite{255, 255, 255};
    // Only a successfully created edit box gets the initial text and the focus.
    if (CreateEditBox(kEditId, ScaledRect(edit_.left, edit_.top, edit_.right, edit_.bottom), kBlack,
                      kWhite)) {
        GetWindow()->SetEditText(kEditId, initial_);
        GetWindow()->FocusEdit(kEditId);
    }
}

// Returning true swallows the key. Enter on key-down runs the OK check, Escape is swallowed so it
// never reaches cancel, and key-up events and other keys pass on.
bool CProfileNameDlg::PreTranslateKey(const KeyEvent& event) {
    if (event.action != KeyAction::Down) {
        return false;
    }
    if (event.vk == vk::kReturn) {
        OnOkButton();
        return true;
    }
    return event.vk == vk::kEscape;
}

void CProfileNameDlg::OnOkButton() {
    std::u16string name = Name();
    // An empty name shows the warning and keeps the dialog open; Confirm is never called with an
    // empty string.
    if (name.empty()) {
        Warn(kEmptyNameText);
        return;
    }
    Confirm(std::move(name));
}

} // namespace zelkor9
