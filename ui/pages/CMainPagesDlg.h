#pragma once

#include "model/DpiTable.h"
#include "model/ProfileControls.h"
#include "model/Settings.h"
#include "text/TextTable.h"
#include "ui/pages/PageHeaders.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/SkinImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor9 {

class CCheckButton;
class CSliderControl;

struct MainPagesModel {
    Settings& settings;
    const TextTable& texts;
    const DpiTable& dpiTable;
};

// The main window's controls and pages: a common area that is always shown and eight pages
// that open under their headers in the right-hand column. The program's main window derives
// from it and adds what the controls do.
class CMainPagesDlg : public CDlgBase {
public:
    static constexpr int kDesignWidth = 1127;
    static constexpr int kDesignHeight = 740;

    CMainPagesDlg(WindowSystem& system, MainPagesModel model);

    // Fills every control from the current profile and repaints.
    virtual void ShowProfile();
    // The controls' states into the current profile.
    void CaptureProfile();
    // 1, 4 or 8 (the fastest rate in kHz); ShowProfile shows the polling radios of the class.
    void SetRateClass(int rateClass);
    int RateClass() const { return rateClass_; }
    // Enables the seven polling radios by rate class (8: 3034..3040, 4: 3034..3039).
    void EnablePollingRadios(int rateClass);
    bool IsHeaderOpen(unsigned headerId) const;
    // A header was clicked (it has toggled itself): the header rule, the pages shown or
    // hidden by their headers, the column laid out again, ShowProfile, repaint.
    void OnHeaderClicked(unsigned headerId);
    // Closes page 3004 and makes its header unavailable, or available again. Returns
    // whether the page was open.
    bool SetPollingHeaderAvailable(bool available);
    // Header 3011 is shown only when the sensor has lift-off settings.
    void UpdateLiftOffHeader();
    // The DPI level the window holds as current.
    int CurrentDpiLevel() const { return currentDpiLevel_; }
    // The DPI levels' check boxes, buttons, colours and bars from the current profile.
    void RefreshDpiSection();

protected:
    void InitControls(const Rect& client) override;
    void DrawWindow(Canvas& dc, const Rect& client) override;
    void OnNotify(unsigned id, int code, uintptr_t wParam) override;
    void OnMouseMove(unsigned flags, Point p) override;
    // The pointer moved without the left button after a slider had moved.
    virtual void OnSliderSettled() {}
    MainPagesModel& Model() { return model_; }

private:
    // A control of a page and its design rectangle relative to the page's origin.
    struct Placed {
        CControlBase* control;
        Rect design;
    };

    // Makes control `id` of page `group` at a design rectangle relative to the page origin:
    // T(this, id, rectangle, args...).
    template <class T, class... Args>
    T* Put(int group, unsigned id, const Rect& design, Args&&... args) {
        T* control = Add<T>(group, id, PageRect(group, design), std::forward<Args>(args)...);
        Record(group, control, design);
        return control;
    }
    void Record(int group, CControlBase* control, const Rect& design);
    // The screen rectangle of a page's design rectangle where the page is now.
    Rect PageRect(int group, const Rect& design) const;

    void BuildCommon();
    void BuildDpiPage();
    void BuildLightingPage();
    void BuildPollingPage();
    void BuildSmallPages();
    void BuildPointerPage();
    void BuildHeaders();

    // A horizontal slider of a page. Its stops are fixed when it is built, so moving it
    // makes it again (Rebuild).
    CSliderControl* PutSlider(int group, unsigned id, int x, int y, int width, int steps);
    CSliderControl* Rebuild(CSliderControl* slider, const Rect& bounds);
    void RebuildDpiBars(int steps);
    void LayoutColumn();
    void ApplyPageVisibility();

    void ShowProfileTabs();
    void ShowPollingPage();
    void ShowLightingPage(const ProfileControlState& state);
    void ShowOptions(const ProfileControlState& state);
    void ShowPowerText();
    void ShowSliderFeedback();

    CCheckButton* Header(std::size_t index) const;
    std::u16string Text(int entry) const { return model_.texts.Text(entry); }

    MainPagesModel model_;
    int rateClass_ = 1;
    int currentDpiLevel_ = 0;
    bool sliderMoved_ = false;
    ProfileControlState shown_;
    SkinImage panel_;
    std::array<std::vector<Placed>, kGroupCount> pages_;
    std::array<int, kHeaderCount> pageTops_{}; // design y of each page's origin
};

} // namespace zelkor9
