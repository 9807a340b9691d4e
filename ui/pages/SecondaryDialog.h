#pragma once

#include "platform/gfx/Geometry.h"
#include "text/TextTable.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/SkinImage.h"

#include <string>
#include <string_view>

namespace zelkor9 {

class CImageButton;
class CStaticText;

// What the small dialogs opened over the main window share: a skin frame stretched over the
// whole client area, the close button in the top-right corner, OK and Cancel push buttons,
// static texts, and one way for each button to end the dialog.
//
// Close and Cancel (on a click) and Escape end through OnCancel; OK (on a click) and Enter
// through OnOkButton. A dialog that must not react to a key swallows it in PreTranslateKey.
class CSecondaryDlg : public CDlgBase {
public:
    static constexpr unsigned kTitleId = 2012;
    // Word-wrapped, centred texts: centred both ways, broken at words, no half-shown last line.
    static constexpr unsigned kWrappedFormat =
        TextFormat::Center | TextFormat::VCenter | TextFormat::WordBreak | TextFormat::EditControl;
    static constexpr Rgb kGreyText{180, 180, 180};

    // Language texts of the standard buttons and of the warnings' unshown first string.
    static constexpr int kOkText = 4;
    static constexpr int kCancelText = 5;
    static constexpr int kWarningFirstText = 150;

protected:
    // `design` is the client size in design pixels; `frame` names the skin file stretched
    // over it.
    CSecondaryDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent, Size design,
                  std::string_view frame);

    const TextTable& Texts() const { return texts_; }

    // An image button with a centred caption at a rectangle already in client pixels.
    CImageButton* AddButton(unsigned id, const Rect& rect, std::u16string caption,
                            std::string_view normal, std::string_view over);
    // The close button with its top-left corner at design (`left`, `top`), 15 x 15.
    CImageButton* AddCloseButton(int left, int top);
    // A push button of the standard OK/Cancel look at a design rectangle.
    CImageButton* AddPushButton(unsigned id, const Rect& design, std::u16string caption);
    // Close, OK and Cancel where the 429-pixel-wide dialogs have them.
    void AddStandardButtons();
    // A static text at a design rectangle. Texts come before the buttons they overlap, so
    // the buttons stay on top and keep the mouse.
    CStaticText* AddText(unsigned id, const Rect& design, Rgb colour, unsigned format,
                         std::u16string_view text);

    // A modal attention dialog over this one with language text `entry`.
    void Warn(int entry);

    bool OnInitDialog() override;
    void DrawWindow(Canvas& dc, const Rect& client) override;
    void OnNotify(unsigned id, int code, uintptr_t wParam) override;

    // The OK button and Enter; by default the dialog ends with IDOK.
    virtual void OnOkButton() { CloseWithOk(); }
    void OnOK() override { OnOkButton(); }
    void OnCancel() override { CloseWithCancel(); }

    const SkinImage& Frame() const { return frame_; }

private:
    const TextTable& texts_;
    Size design_;
    std::string frameName_;
    SkinImage frame_;
};

// The name entry of the add-profile and edit-profile dialogs: a prompt, a native edit box
// (black on white, caret after the text) and the standard buttons. OK and Enter refuse an
// empty name with a warning and stay open; Escape does nothing; close and Cancel end it.
class CProfileNameDlg : public CSecondaryDlg {
public:
    static constexpr unsigned kPromptId = 2012;
    static constexpr int kEditId = 2017;
    static constexpr int kEmptyNameText = 147;

    // The name as it stands in the edit box (empty before the window exists).
    std::u16string Name() const;

protected:
    // `prompt` and `edit` are design rectangles; `initial` is the text the box starts with.
    CProfileNameDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent, int promptText,
                    const Rect& prompt, const Rect& edit, std::u16string initial);

    void InitControls(const Rect& client) override;
    bool PreTranslateKey(const KeyEvent& event) override;
    void OnOkButton() override;
    // Stores `name` (never empty, taken as typed) and ends the dialog.
    virtual void Confirm(std::u16string name) = 0;

private:
    int promptText_;
    Rect prompt_;
    Rect edit_;
    std::u16string initial_;
};

} // namespace zelkor9
