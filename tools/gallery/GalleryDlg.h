#pragma once

#include "text/TextTable.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/SkinImage.h"

#include <array>
#include <vector>

namespace zelkor9 {

class CComboButton;
class CComboPopup;
class CSliderControl;
class CStaticText;

// One dialog with every control kind of the toolkit in each of its looks (normal, pointer
// over, pressed, checked or selected, disabled), and the button-function menu open beside
// them. It works as well: combo buttons open the menu, sliders drag, tabs and radios select.
class GalleryDlg : public CDlgBase {
public:
    static constexpr int kDesignWidth = 1127;
    static constexpr int kDesignHeight = 740;
    static constexpr int kMenuSlot = 0;
    // Where the menu of the "open" combo button is shown, design pixels from the top-left.
    static constexpr Point kMenuPlace{948, 100};

    GalleryDlg(WindowSystem& system, const TextTable& texts);

    // Opens the menu of the "open" combo button at its place, in every mode.
    void OpenShowcaseMenu();
    CComboPopup* Menu() const;

protected:
    void InitControls(const Rect& client) override;
    void DrawWindow(Canvas& dc, const Rect& client) override;
    intptr_t OnMessage(const Message& message) override;
    void OnMouseMove(unsigned flags, Point p) override;

private:
    void OpenMenu(CComboButton* combo, const Rect& screenRect);
    void CloseMenu();
    void ShowSliderValues();

    const TextTable& texts_;
    SkinImage panel_;
    std::vector<Rect> panels_; // client pixels
    CComboButton* showcaseCombo_ = nullptr;
    CComboButton* menuOwner_ = nullptr;
    std::array<CSliderControl*, 3> sliders_{};
    std::array<CStaticText*, 3> sliderValues_{};
};

} // namespace zelkor9
