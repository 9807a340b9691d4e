/*
 * Builds and drives the main settings window: a fixed left area of button combos, macros, profiles
 * and power options, and a right column of headers that each open a page of controls. Page
 * controls are placed in design pixels relative to their header's page top and kept in pages_ with
 * that design rect, so LayoutColumn can move them whenever headers open or close. ShowProfile asks
 * Settings for the current profile and control state and writes them into the controls;
 * CaptureProfile reads the controls back into a ProfileControlState for Settings. Header clicks
 * arrive through OnNotify, and slider drags through OnMouseMove, which updates value texts and
 * calls OnSliderSettled after the button is released.
 */
#include "ui/pages/CMainPagesDlg.h"

#include "device/StatusReport.h"
#include "model/TextNumbers.h"
#include "platform/gfx/Canvas.h"
#include "platform/window/Window.h"
#include "text/Utf.h"
#include "ui/pages/CDPIRadioButton.h"
#include "ui/pages/CDPIValueShowControl.h"
#include "ui/pages/MainLayout.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectButton.h"
#include "ui/toolkit/CColorSelectCheckButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CLinkButton.h"
#include "ui/toolkit/CPowerManageButton.h"
#include "ui/toolkit/CRadioButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/CVerticalSliderControl.h"
#include "ui/toolkit/ControlPainter.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zelkor9 {
namespace {

using namespace MainLayout;

constexpr Rgb kTextGrey{180, 180, 180};
constexpr Rgb kTextDim{140, 140, 140};
// Text colour of the DPI level that is currently active; the other levels use kTextGrey.
constexpr Rgb kCurrentLevel{255, 0, 0};
constexpr unsigned kLeft = TextFormat::Left;
constexpr unsigned kCentre = TextFormat::Center;

// Messages the combos send; all button combos share kButtonComboMessage and are told apart by
// their ids.
constexpr unsigned kButtonComboMessage = 0x404;
constexpr unsigned kProfileComboMessage = 1124;
constexpr unsigned kLightingComboMessage = 1144;
constexpr unsigned kPollingComboMessage = 1134;
// Button combo i has id kFirstButtonCombo + i, for i from 0 to kButtonCount - 1.
constexpr unsigned kFirstButtonCombo = 2013;
// Profile tab k has id kFirstProfileTab + k.
constexpr unsigned kFirstProfileTab = 2049;
constexpr unsigned kProfileCombo = 3100;
// Id shared by several images: the mouse drawings, their number badges and the caption bar
// pictures.
constexpr unsigned kMousePicture = 3400;

// Polling page.
constexpr unsigned kFourRateRadio = 3030;
// kFourRateText + i is the caption of four-rate radio i; all four share one rect and only the
// selected rate's caption shows.
constexpr unsigned kFourRateText = 3142;
// kSevenRateRadio + i and kSevenRateText + i are radio i of the larger rate set and its label.
constexpr unsigned kSevenRateRadio = 3034;
constexpr unsigned kSevenRateText = 3146;
// Radio-mask bits 0 to 6, one per radio of the larger rate set.
constexpr uint32_t kSevenRateBits = 0x7F;
// Radio-mask bits 16 to 19, one per four-rate radio, matching the 0x10000 << i values
// ShowPollingPage sets.
constexpr uint32_t kFourRateBits = 0xF0000;

// DPI page.
constexpr unsigned kLevelCheck = 3260;
// For DPI level k, kLevelCheck + k, kLevelColour + k, kLevelSlider + k and kLevelBar + k are its
// check box, colour swatch, slider and value bar.
constexpr unsigned kLevelColour = 3270;
constexpr unsigned kLevelSlider = 3280;
constexpr unsigned kLevelBar = 3300;

// Lighting page: the parameters stay hidden while the page is open; only the effect shows.
constexpr std::array<unsigned, 20> kHiddenLightingIds{3161, 3162, 3163, 3164, 3180, 3181, 3182,
                                                      3183, 3184, 3185, 3186, 3187, 3190, 3191,
                                                      3200, 3210, 3220, 3230, 3240, 3250};
// Label for brightness index i modulo 4, used both when a profile is shown and while the slider is
// dragged.
constexpr std::array<std::u16string_view, 4> kBrightnessLabels{u"25%", u"50%", u"75%", u"100%"};

// Pointer page sliders with their value texts.
struct PointerSlider {
    unsigned slider;
    // Id of the static text that shows the slider's position plus one.
    unsigned value;
    // Step count passed to PutSlider.
    int steps;
    int caption; // language text
};
constexpr std::array<PointerSlider, 3> kPointerSliders{{
    {2043, 3130, 11, 300},
    {2041, 3131, 10, 301},
    {2044, 3132, 11, 302},
}};
constexpr int kAccelerationText = 303;
constexpr int kMouseSettingsText = 306;

// The debounce slider and the text that shows its index in milliseconds.
constexpr unsigned kDebounceSlider = 3530;
constexpr unsigned kDebounceText = 3532;

// Scaled window rectangle from a design origin and size; for example R(16, 5, 44, 44) covers
// design x 16 to 60 and y 5 to 49 before scaling.
Rect R(int x, int y, int width, int height) {
    return ScaledRect(x, y, x + width, y + height);
}
// The same rectangle left in unscaled design pixels, for controls given relative to a page.
Rect D(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}
// Gives a single-line caption the largest font of `largest` down to `smallest` design pixels
// in which it shows whole.
void FitCaption(CImageButton& button, int largest, int smallest) {
    // Tries each height from largest downwards; if even smallest is cut, the button keeps the
    // smallest font.
    for (int height = largest; height >= smallest; --height) {
        button.SetFont(Scaled(height), ControlFontFace);
        TextLayout layout;
        // Lays the caption out on one line in the button's bounds and margins, only to test
        // whether it would be ellipsized.
        layout.Set(button.Caption(), button.GetFont(), button.GetBounds(),
                   button.TextFormat() | ControlPainter::kSingleLine, button.Margins());
        if (!layout.IsEllipsized()) {
            return;
        }
    }
}

// The number badge of button `n` (1 to 16).
std::string Serial(int n) {
    char name[48];
    // snprintf truncates rather than overflowing if a path ever exceeds the 48-byte buffer.
    std::snprintf(name, sizeof name, "skins/mouse/serial_number%d.png", n);
    return name;
}
std::u16string PositionText(int index) {
    // Turns a zero-based index into a one-based number: index 0 gives "1".
    return DecimalText(index + 1);
}
void Show(CControlBase* control, bool shown) {
    // A missing control is ignored, so callers can pass FindControl results straight in.
    if (control != nullptr) {
        control->SetShown(shown ? 1 : 0);
    }
}

} // namespace

// Page tops start as if every header were closed: header i at kColumnTop + i * kHeaderPitch, with
// its page right below it; LayoutColumn recomputes them later.
CMainPagesDlg::CMainPagesDlg(WindowSystem& system, MainPagesModel model)
    : CDlgBase(system, kMainTemplate, nullptr), model_(model) {
    SetDesignSize(Scaled(kDesignWidth), Scaled(kDesignHeight));
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        pageTops_[i] = kColumnTop + static_cast<int>(i) * kHeaderPitch + kHeaderHeight;
    }
}

// --- Building.

void CMainPagesDlg::InitControls(const Rect&) {
    SetBackground(SkinImage::ReadImage("skins/Frame_main.bmp"));
    panel_.Load("skins/Frame_Lighting_Setting.bmp");
    // Headers are built before the pages because RebuildDpiBars looks up header 3001 to decide
    // whether its new controls start visible.
    BuildCommon();
    BuildHeaders();
    BuildDpiPage();
    BuildLightingPage();
    BuildPollingPage();
    BuildSmallPages();
    BuildPointerPage();

    // Header 0 starts open; the visibility and layout calls after it show its page and push the
    // later headers down.
    if (CCheckButton* dpi = Header(0)) {
        dpi->SetCheck(1);
    }
    ApplyPageVisibility();
    // May hide header 3011; the LayoutColumn call after it places the column even when nothing
    // changed there.
    UpdateLiftOffHeader();
    LayoutColumn();
}

void CMainPagesDlg::BuildCommon() {
    constexpr int g = MainGroup::kCommon;
    // Helpers for the common group, each adding one control at a scaled absolute rect and
    // returning it for further setup.
    const auto text = [&](unsigned id, const Rect& r, std::u16string shown, Rgb colour,
                          unsigned format, int visible = 1) {
        auto* t = Add<CStaticText>(g, id, r, colour, format, u"", visible);
        t->SetDisplayText(shown);
        return t;
    };
    const auto image = [&](unsigned id, const Rect& r, std::string_view name, int visible = 1) {
        auto* picture = Add<CStaticImage>(g, id, r, u"", visible);
        picture->LoadImage(name);
        return picture;
    };
    // A heading is a disabled check button drawn with the header images.
    const auto label = [&](unsigned id, const Rect& r, int entry) {
        auto* heading = Add<CCheckButton>(g, id, r, Text(entry), kLeft);
        heading->LoadImages("skins/header2_nr.png", "skins/header2_ov.png", "skins/header2_dn.png");
        heading->SetTextMargin(Scaled(10));
        heading->SetDisabled(1); // a heading only
        return heading;
    };
    const auto button = [&](unsigned id, const Rect& r, std::u16string caption,
                            std::string_view normal, std::string_view over) {
        auto* b = Add<CImageButton>(g, id, r, std::move(caption), kCentre);
        b->LoadImages(normal, over);
        return b;
    };

    // The mouse first, so that the first 3400 is its picture.
    image(kMousePicture, R(kStage.x, kStage.y, kStage.width, kStage.height),
          "skins/mouse/mouse_nr.png");
    // One number badge for each entry of kTopBadges, numbered from 1 and placed relative to the
    // stage.
    for (std::size_t i = 0; i < kTopBadges.size(); ++i) {
        image(kMousePicture,
              R(kStage.x + kTopBadges[i].x, kStage.y + kTopBadges[i].y, kBadgeSize, kBadgeSize),
              Serial(static_cast<int>(i) + 1));
    }
    image(kMousePicture, R(kSideView.x, kSideView.y, kSideView.width, kSideView.height),
          "skins/mouse/mouse_nr2.png");
    // Nine side-view badges in a 3 by 3 grid: key % 3 picks the column from kSideKeyX and key / 3
    // the row from kSideKeyY, both given in side-image pixels and scaled to the side view; they
    // carry serial numbers 8 to 16.
    for (int key = 0; key < 9; ++key) {
        // For example, if kSideKeyX[0] is half of kSideImage, the badge centre lies at the
        // horizontal middle of the side view.
        const int cx = kSideView.x +
                       kSideKeyX[static_cast<std::size_t>(key % 3)] * kSideView.width / kSideImage;
        const int cy = kSideView.y +
                       kSideKeyY[static_cast<std::size_t>(key / 3)] * kSideView.height / kSideImage;
        // The badge rect is centred on (cx, cy).
        image(kMousePicture,
              R(cx - kSideBadgeSize / 2, cy - kSideBadgeSize / 2, kSideBadgeSize, kSideBadgeSize),
              Serial(8 + key));
    }

    // Caption bar.
    image(kMousePicture, R(16, 5, 44, 44), "skins/Logo pic.png");
    image(kMousePicture, R(66, 5, 260, 44), "skins/device name.png");
    button(2002, R(1072, 20, 15, 15), u"", "skins/min_nr.png", "skins/min_ov.png");
    button(2001, R(1097, 20, 15, 15), u"", "skins/exit_nr.png", "skins/exit_ov.png");
    Add<CLinkButton>(g, CLinkButton::kId, R(16, 719, 220, 20), u"zelkor9.example", kLeft);

    // Battery legend and link status above the stage; the program shows the link in use.
    image(3401, R(kStage.x, 82, 24, 12), "skins/battery_orange.png");
    text(0, R(kStage.x + 30, 79, 170, 18), Text(17), kTextDim, kLeft);
    image(3401, R(kStage.x, 104, 24, 12), "skins/battery_red.png");
    text(0, R(kStage.x + 30, 101, 170, 18), Text(18), kTextDim, kLeft);
    // The three link icons share one spot and all start hidden.
    image(3409, R(713, 88, 24, 24), "skins/Status_Wired.png", 0);
    image(3410, R(713, 88, 24, 24), "skins/Status_Wireless.png", 0);
    image(3408, R(713, 88, 24, 24), "skins/Status_BLE.png", 0);
    auto* battery = Add<CBattery>(g, CBattery::kId, R(747, 70, 28, 60), u"");
    battery->LoadImages("skins/battery_full.png", "skins/battery_empty.png",
                        "skins/battery_charging.png", "skins/battery_lighting.png");
    // Battery percentage text, starting at 100%.
    text(3405, R(781, 91, 56, 18), u"100%", kTextGrey, kLeft);
    // Starts hidden; the last argument is the visible flag.
    text(3024, R(kStage.x, 142, kStage.width, 20), Text(156), kTextGrey, kCentre, 0);

    // Button functions.
    const Box& buttons = kLeftBoxes[0];
    label(3007, R(buttons.x, 62, 230, 25), 15);
    // Combo captions come from the current profile at build time; ShowProfile refreshes them
    // later.
    const ProfileSettings& profile = model_.settings.Current();
    // Combos run in columns of eight: i / 8 picks the badge column and i % 8 the row, so i = 10 is
    // column 1, row 2, at kComboTop + 2 * kComboPitch.
    for (int i = 0; i < kButtonCount; ++i) {
        const int column = i / 8;
        const int top = kComboTop + (i % 8) * kComboPitch;
        const int x = kBadgeX[static_cast<std::size_t>(column)];
        image(0, R(x, top + 4, kBadgeSize, kBadgeSize), Serial(i + 1));
        // Each combo sends the shared button message and has the id kFirstButtonCombo + i.
        auto* combo =
            Add<CComboButton>(g, kButtonComboMessage, kFirstButtonCombo + static_cast<unsigned>(i),
                              R(x + kBadgeSize + 4, top, kComboWidth, kComboHeight), u"", kLeft, 1,
                              1, 0, profile.Buttons[static_cast<std::size_t>(i)].Name);
        combo->LoadImages("skins/combo2_nr.png", "skins/combo2_ov.png");
        combo->SetTextMargins(Scaled(10), Scaled(24));
    }

    // Macros.
    const Box& macros = kLeftBoxes[1];
    label(3008, R(macros.x + 6, macros.y + 9, 94, 25), 9);
    button(2062, R(macros.x + 106, macros.y + 7, 118, 28), Text(8), "skins/button1_nr.png",
           "skins/button1_ov.png");

    // Profiles.
    const Box& profiles = kLeftBoxes[2];
    label(3009, R(profiles.x, profiles.y - 27, 230, 25), 10);
    auto* profileCombo = Add<CComboButton>(g, kProfileComboMessage, kProfileCombo,
                                           R(profiles.x + 8, profiles.y + 8, 140, 25), u"", kLeft);
    profileCombo->LoadImages("skins/combo2_nr.png", "skins/combo2_ov.png");
    profileCombo->SetTextMargins(Scaled(10), Scaled(24));
    button(3502, R(profiles.x + 153, profiles.y + 10, 69, 20), Text(1), "skins/button2_nr.png",
           "skins/button2_ov.png");
    struct ProfileOp {
        unsigned id;
        int entry;
    };
    // Four profile operations, each an id paired with the language entry of its caption.
    constexpr std::array<ProfileOp, 4> kOps{{{2071, 64}, {2068, 201}, {2070, 90}, {2069, 91}}};
    for (std::size_t i = 0; i < kOps.size(); ++i) {
        // Buttons are 52 design pixels wide and 56 apart, starting 5 pixels into the profile box.
        auto* op = button(kOps[i].id,
                          R(profiles.x + 5 + 56 * static_cast<int>(i), profiles.y + 46, 52, 22),
                          Text(kOps[i].entry), "skins/add_nr.png", "skins/add_ov.png");
        // Four words side by side: the largest face that shows the whole word, down to a
        // size that stays readable (a longer word is then cut with an ellipsis).
        FitCaption(*op, 14, 10);
    }

    // Power.
    const Box& power = kLeftBoxes[3];
    label(3010, R(power.x, power.y - 27, 230, 25), 265);
    // The power dial gets one image per selectable power-down time.
    auto* dial = Add<CPowerManageButton>(g, CPowerManageButton::kId,
                                         R(power.x + 46, power.y + 6, 138, 76), u"", 0u);
    dial->LoadImages({"skins/power_manage_3min.png", "skins/power_manage_4min.png",
                      "skins/power_manage_5min.png", "skins/power_manage_6min.png",
                      "skins/power_manage_7min.png", "skins/power_manage_8min.png",
                      "skins/power_manage_9min.png", "skins/power_manage_10min.png"});
    // Power-time text, filled by ShowPowerText.
    text(3407, R(power.x, power.y + 83, power.width, 18), u"", kTextGrey, kCentre);
    struct PowerOption {
        unsigned box;
        unsigned label;
        int entry;
    };
    // Each option pairs a check box id, the id of its caption text and the caption's language
    // entry.
    constexpr std::array<PowerOption, 2> kPowerOptions{{{3501, 3402, 268}, {3504, 3403, 274}}};
    for (std::size_t i = 0; i < kPowerOptions.size(); ++i) {
        // Options sit 18 design pixels apart below the dial; each box is 4 pixels lower than its
        // caption's top, centring it on the 19-high text.
        const int top = power.y + 105 + 18 * static_cast<int>(i);
        auto* box = Add<CCheckButton>(g, kPowerOptions[i].box, R(power.x + 12, top + 4, 11, 11),
                                      u"", kLeft);
        box->LoadImages("skins/check_nr.png", "skins/check_ov.png", "skins/check_dn.png");
        text(kPowerOptions[i].label, R(power.x + 30, top, 195, 19), Text(kPowerOptions[i].entry),
             kTextGrey, kLeft);
    }

    // Profile tabs under the stage (ShowProfile places the shown ones), apply and reset.
    for (unsigned k = 0; k < kProfileCount; ++k) {
        // All tabs start stacked at the stage's left edge until ShowProfileTabs spreads the listed
        // ones.
        auto* tab = Add<CTabControl>(g, kFirstProfileTab + k,
                                     R(kStage.x, kTabTop, kTabWidth, kTabHeight), u"", kCentre);
        tab->LoadImages("skins/profile_slot_nr.png", "skins/profile_slot_ov.png",
                        "skins/profile_slot_check.png", "skins/profile_slot_check_ov.png");
    }
    // The two buttons sit 4 design pixels to either side of kStageCentreX.
    button(2045, R(kStageCentreX - 104, 640, 100, 22), Text(7), "skins/button2_nr.png",
           "skins/button2_ov.png");
    button(2047, R(kStageCentreX + 4, 640, 100, 22), Text(6), "skins/button2_nr.png",
           "skins/button2_ov.png");
}

void CMainPagesDlg::BuildHeaders() {
    // Language entries of the header captions, in the same order as kHeaderIds.
    constexpr std::array<int, kHeaderCount> kCaptions{11, 12, 13, 19, 272, 14, 285, 275};
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        // Initial positions as if every page were closed; LayoutColumn moves the headers later.
        const int top = kColumnTop + static_cast<int>(i) * kHeaderPitch;
        auto* header = Add<CCheckButton>(MainGroup::kCommon, kHeaderIds[i],
                                         R(kColumnX, top, kColumnWidth, kHeaderHeight),
                                         Text(kCaptions[i]), kLeft);
        header->LoadImages("skins/header_nr.png", "skins/header_ov.png", "skins/header_dn.png");
        header->SetTextMargin(Scaled(10));
    }
}

void CMainPagesDlg::BuildDpiPage() {
    constexpr int g = MainGroup::kDpi;
    // Each DPI level takes a 31-pixel column starting at design x 7; its check box, swatch and
    // level button sit at fixed offsets within it.
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        const int left = 7 + 31 * static_cast<int>(k);
        auto* box = Put<CCheckButton>(g, kLevelCheck + k, D(left + 10, 8, 11, 11), u"", kLeft);
        box->LoadImages("skins/check_nr.png", "skins/check_ov.png", "skins/check_dn.png");
        // The swatch also receives its scaled page rect alongside the design rect.
        const Rect swatch = PageRect(g, D(left + 4, 25, 22, 8));
        Put<CColorSelectButton>(g, kLevelColour + k, D(left + 4, 25, 22, 8), swatch, u"");
        auto* level = Put<CDPIRadioButton>(g, CDPIRadioButton::kFirstId + k, D(left, 158, 30, 24));
        level->LoadImage("skins/mouse/dpi_level.png");
        level->SetFont(Scaled(10), ControlFontFace);
    }
    // Sliders and bars come last, sized to the DPI table's step count.
    RebuildDpiBars(model_.dpiTable.StepCount());
}

void CMainPagesDlg::RebuildDpiBars(int steps) {
    constexpr int g = MainGroup::kDpi;
    auto& placed = pages_[static_cast<std::size_t>(g)];
    // Replaces every level's slider and value bar so they can take a new step count.
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        // Old controls are removed from pages_ before they are destroyed, so LayoutColumn never
        // touches a removed control.
        for (const unsigned id : {kLevelSlider + k, kLevelBar + k}) {
            if (CControlBase* old = FindControl(id)) {
                std::erase_if(placed, [old](const Placed& p) { return p.control == old; });
                RemoveControl(old);
            }
        }
    }
    // New controls start visible only if header 3001 is open.
    const bool open = IsHeaderOpen(3001);
    // Sliders first: the bars over them take the pointer.
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        // A level's slider and bar share the same rect; the bar is added after the slider.
        auto* slider = Put<CVerticalSliderControl>(g, kLevelSlider + k,
                                                   D(16 + 31 * static_cast<int>(k), 40, 12, 110),
                                                   steps, 0, 0, u"", open ? 1 : 0);
        slider->LoadImages("skins/mouse/dpi_bar_1.png", "skins/mouse/dpi_bar_2.png");
    }
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        auto* bar = Put<CDPIValueShowControl>(
            g, kLevelBar + k, D(16 + 31 * static_cast<int>(k), 40, 12, 110), steps, open ? 1 : 0);
        bar->LoadImages("skins/mouse/dpi_bar_1.png", "skins/mouse/dpi_bar_2.png");
    }
}

void CMainPagesDlg::BuildLightingPage() {
    constexpr int g = MainGroup::kLighting;
    // Record puts the effect combo into pages_, so LayoutColumn moves it with the page.
    auto* effect = Add<CComboButton>(g, kLightingComboMessage, 3120u,
                                     PageRect(g, {40, 11, 229, 36}), u"", kLeft);
    effect->LoadImages("skins/combo3_nr.png", "skins/combo3_ov.png");
    effect->SetTextMargins(Scaled(10), Scaled(24));
    Record(g, effect, {40, 11, 229, 36});

    const auto caption = [&](unsigned id, const Rect& r) {
        Put<CStaticText>(g, id, r, kTextGrey, kLeft, u"");
    };
    // Captions 3162 and 3163 share a spot, as do bars 3190 and 3191; all of them are hidden below.
    caption(3162, {42, 42, 132, 60});
    caption(3163, {42, 42, 132, 60});
    caption(3161, {42, 107, 252, 125});
    caption(3164, {42, 87, 132, 105});
    Put<CStaticImage>(g, 3190, Rect{42, 72, 187, 75}, u"")->LoadImage("skins/Slider_bar.png");
    Put<CStaticImage>(g, 3191, Rect{42, 72, 187, 75}, u"")->LoadImage("skins/Slider_bar.png");
    // The brightness slider (3220, four steps) and the speed slider (3200, three steps) share one
    // rect.
    for (const auto& [id, steps] : {std::pair{3220u, 4}, std::pair{3200u, 3}}) {
        auto* slider =
            Put<CSliderControl>(g, id, Rect{42, 67, 187, 80}, steps, Scaled(6), Scaled(7), u"");
        slider->LoadThumbImage("skins/Slider_Circle.png");
    }
    Put<CStaticText>(g, 3230, Rect{195, 64, 235, 82}, kTextGrey, kLeft, u"");
    Put<CStaticText>(g, 3210, Rect{195, 64, 226, 82}, kTextGrey, kLeft, u"");
    // Eight colour slots 3180 to 3187, 26 design pixels apart.
    for (unsigned i = 0; i < 8; ++i) {
        const int x = 42 + 26 * static_cast<int>(i);
        auto* slot =
            Put<CColorSelectCheckButton>(g, 3180 + i, Rect{x, 134, x + 21, 154}, Rect{}, u"");
        slot->LoadImages("skins/color_select_nr.png", "skins/color_select_check.png");
    }
    Put<CRadioButton>(g, 3240, Rect{42, 114, 71, 132}, u"")
        ->LoadImages("skins/up_nr.png", "skins/up_ov.png", "skins/up_check.png");
    Put<CRadioButton>(g, 3250, Rect{81, 114, 110, 132}, u"")
        ->LoadImages("skins/down_nr.png", "skins/down_ov.png", "skins/down_check.png");
    // Every control in kHiddenLightingIds is hidden once built; ShowLightingPage hides them again
    // on each showing.
    for (const unsigned id : kHiddenLightingIds) {
        Show(FindControl(id), false);
    }
}

void CMainPagesDlg::BuildPollingPage() {
    constexpr int g = MainGroup::kPolling;
    // Record lets LayoutColumn move the rate combo with the page.
    auto* rate = Add<CComboButton>(g, kPollingComboMessage, 3110u, PageRect(g, D(36, 8, 190, 25)),
                                   u"", kLeft);
    rate->LoadImages("skins/combo2_nr.png", "skins/combo2_ov.png");
    rate->SetTextMargins(Scaled(10), Scaled(24));
    Record(g, rate, D(36, 8, 190, 25));

    // The four-rate set: image radios loaded from skins named by rate, each with a caption in one
    // shared rect below.
    constexpr std::array<const char*, 4> kFour{"125hz", "250hz", "500hz", "1000hz"};
    for (unsigned i = 0; i < kFour.size(); ++i) {
        const std::string base = std::string("skins/") + kFour[i];
        Put<CRadioButton>(g, kFourRateRadio + i, D(10 + 62 * static_cast<int>(i), 42, 56, 24), u"")
            ->LoadImages(base + "_nr.png", base + "_dn.png", base + "_dn.png");
        Put<CStaticText>(g, kFourRateText + i, D(10, 70, 242, 20), kTextGrey, kCentre, u"")
            ->SetDisplayText(Text(261 + static_cast<int>(i)));
    }
    // The larger rate set: radios with labels in rows of four, 62 pixels across and 28 down; for
    // example i = 5 is column 1 of row 1, at design x 76, y 72.
    for (unsigned i = 0; i < kPollingRateCount; ++i) {
        const int x = 14 + 62 * static_cast<int>(i % 4);
        const int y = 44 + 28 * static_cast<int>(i / 4);
        Put<CRadioButton>(g, kSevenRateRadio + i, D(x, y, 15, 15), u"")
            ->LoadImages("skins/radio_nr.png", "skins/radio_ov.png", "skins/radio_dn.png");
        Put<CStaticText>(g, kSevenRateText + i, D(x + 18, y - 2, 44, 19), kTextGrey, kLeft, u"")
            ->SetDisplayText(std::u16string(kPollingRateNames[i]));
    }
}

void CMainPagesDlg::BuildSmallPages() {
    // Lift-off distance.
    for (unsigned i = 0; i < 2; ++i) {
        const int x = 24 + 120 * static_cast<int>(i);
        Put<CRadioButton>(MainGroup::kLiftOff, 3510 + i, D(x, 11, 15, 15), u"")
            ->LoadImages("skins/radio_nr.png", "skins/radio_ov.png", "skins/radio_dn.png");
        Put<CStaticText>(MainGroup::kLiftOff, 3520 + i, D(x + 20, 9, 90, 19), kTextGrey, kLeft, u"")
            ->SetDisplayText(Text(270 + static_cast<int>(i)));
    }

    // Key debounce.
    Put<CStaticImage>(MainGroup::kDebounce, 3531, D(20, 17, 160, 3), u"")
        ->LoadImage("skins/Slider_bar.png");
    // Thirty-one steps; the text beside it reads the index plus "ms" once ShowSliderFeedback runs.
    PutSlider(MainGroup::kDebounce, kDebounceSlider, 20, 12, 160, 31);
    Put<CStaticText>(MainGroup::kDebounce, kDebounceText, D(192, 9, 60, 19), kTextGrey, kLeft, u"")
        ->SetDisplayText(u"12ms");

    // Pairing.
    auto* pair = Put<CImageButton>(MainGroup::kPairing, 2054, D(96, 8, 69, 20), Text(276), kCentre);
    pair->LoadImages("skins/button2_nr.png", "skins/button2_ov.png");

    // Sensor options.
    for (unsigned i = 0; i < 3; ++i) {
        const int y = 8 + 22 * static_cast<int>(i);
        Put<CCheckButton>(MainGroup::kMotion, 3540 + i, D(20, y + 4, 11, 11), u"", kLeft)
            ->LoadImages("skins/check_nr.png", "skins/check_ov.png", "skins/check_dn.png");
        Put<CStaticText>(MainGroup::kMotion, 3543 + i, D(38, y, 210, 19), kTextGrey, kLeft, u"")
            ->SetDisplayText(Text(286 + static_cast<int>(i)));
    }
}

void CMainPagesDlg::BuildPointerPage() {
    constexpr int g = MainGroup::kPointer;
    // Each row holds a caption, a bar image, a slider at design x 122 and a value text at x 228,
    // with the rows 26 pixels apart.
    for (std::size_t i = 0; i < kPointerSliders.size(); ++i) {
        const PointerSlider& s = kPointerSliders[i];
        const int y = 8 + 26 * static_cast<int>(i);
        Put<CStaticText>(g, 0, D(12, y, 110, 19), kTextDim, kLeft, u"")
            ->SetDisplayText(Text(s.caption));
        Put<CStaticImage>(g, 0, D(122, y + 9, 100, 4), u"")->LoadImage("skins/Slider_bar2.png");
        PutSlider(g, s.slider, 122, y + 4, 100, s.steps);
        Put<CStaticText>(g, s.value, D(228, y, 28, 19), kTextGrey, kLeft, u"");
    }
    // Acceleration check box, written and read as state.acceleration.
    Put<CCheckButton>(g, 2030, D(14, 90, 11, 11), u"", kLeft)
        ->LoadImages("skins/check_nr.png", "skins/check_ov.png", "skins/check_dn.png");
    Put<CStaticText>(g, 0, D(32, 86, 220, 19), kTextGrey, kLeft, u"")
        ->SetDisplayText(Text(kAccelerationText));
    struct WheelMode {
        unsigned id;
        int x;
        int caption; // language text
    };
    // Two wheel-mode radios, each with its x position and caption entry.
    constexpr std::array<WheelMode, 2> kWheelModes{{{2009, 12, 304}, {2010, 136, 305}}};
    for (const WheelMode& mode : kWheelModes) {
        Put<CRadioButton>(g, mode.id, D(mode.x, 112, 15, 15), u"")
            ->LoadImages("skins/radio_nr.png", "skins/radio_ov.png", "skins/radio_dn.png");
        Put<CStaticText>(g, 0, D(mode.x + 20, 110, 104, 19), kTextGrey, kLeft, u"")
            ->SetDisplayText(Text(mode.caption));
    }
    auto* desktop =
        Put<CImageButton>(g, 3330, D(56, 136, 150, 20), Text(kMouseSettingsText), kCentre);
    desktop->LoadImages("skins/button2_nr.png", "skins/button2_ov.png");
}

// Horizontal sliders built here are 13 design pixels high with the circle thumb; Rebuild makes
// replacements with the same thumb settings.
CSliderControl* CMainPagesDlg::PutSlider(int group, unsigned id, int x, int y, int width,
                                         int steps) {
    auto* slider =
        Put<CSliderControl>(group, id, D(x, y, width, 13), steps, Scaled(6), Scaled(7), u"");
    slider->LoadThumbImage("skins/Slider_Circle.png");
    return slider;
}

void CMainPagesDlg::Record(int group, CControlBase* control, const Rect& design) {
    // A null control is skipped, so a failed Add adds nothing to pages_.
    if (control != nullptr) {
        pages_[static_cast<std::size_t>(group)].push_back({control, design});
    }
}

// Maps a page-relative design rect to the window: x from kColumnX, y from the page top of the
// header whose group matches; with that page top at 300, D(36, 8, 190, 25) covers design y 308 to
// 333. A group with no header stays relative to kColumnTop, and if several headers share a group
// the last one wins.
Rect CMainPagesDlg::PageRect(int group, const Rect& design) const {
    int top = kColumnTop;
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        if (kHeaderGroups[i] == group) {
            top = pageTops_[i];
        }
    }
    return ScaledRect(kColumnX + design.left, top + design.top, kColumnX + design.right,
                      top + design.bottom);
}

CCheckButton* CMainPagesDlg::Header(std::size_t index) const {
    // Null if that header was not created.
    return Find<CCheckButton>(kHeaderIds[index]);
}

// --- Pages and headers.

bool CMainPagesDlg::IsHeaderOpen(unsigned headerId) const {
    const auto* header = Find<CCheckButton>(headerId);
    // A missing header counts as closed.
    return header != nullptr && header->GetCheck() != 0;
}

void CMainPagesDlg::ApplyPageVisibility() {
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        // Each header's group is visible exactly when the header is checked.
        SetGroupVisible(kHeaderGroups[i], IsHeaderOpen(kHeaderIds[i]) ? 1 : 0);
    }
}

void CMainPagesDlg::LayoutColumn() {
    // Stacks the visible headers downwards: each one takes kHeaderPitch, plus its page height when
    // it is open.
    int y = kColumnTop;
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        CCheckButton* header = Header(i);
        // A hidden header still gets a page top at the current y but takes no space; for example,
        // with header 0 open, header 1 starts at kColumnTop + kHeaderPitch + kPageHeights[0].
        pageTops_[i] = y + kHeaderHeight;
        if (header == nullptr || header->Visible() == 0) {
            continue;
        }
        const Rect r = R(kColumnX, y, kColumnWidth, kHeaderHeight);
        header->SetBounds(r.left, r.top, r.right, r.bottom);
        y += kHeaderPitch + (header->GetCheck() != 0 ? kPageHeights[i] : 0);
    }
    // Then every recorded page control moves to its page's new rect; controls already in place are
    // skipped.
    for (std::size_t group = 0; group < pages_.size(); ++group) {
        for (Placed& placed : pages_[group]) {
            const Rect r = PageRect(static_cast<int>(group), placed.design);
            if (placed.control->GetBounds() == r) {
                continue;
            }
            // Sliders are replaced instead of moved, and the entry in pages_ is pointed at the
            // replacement.
            if (auto* slider = dynamic_cast<CSliderControl*>(placed.control)) {
                placed.control = Rebuild(slider, r);
            } else {
                placed.control->SetBounds(r.left, r.top, r.right, r.bottom);
            }
        }
    }
    Invalidate();
}

CSliderControl* CMainPagesDlg::Rebuild(CSliderControl* slider, const Rect& bounds) {
    // Finds the group that owns the slider, using group 0 if none does.
    int group = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        for (const auto& control : Group(g)) {
            if (control.get() == slider) {
                group = g;
            }
        }
    }
    // The replacement keeps the id, step count, visible, shown and disabled flags and, below, the
    // index; once the old slider is removed, any pointer to it is dangling, so callers must use
    // the returned one.
    auto* fresh =
        Add<CSliderControl>(group, slider->Id(), bounds, slider->Steps(), Scaled(6), Scaled(7), u"",
                            slider->Visible(), slider->Shown(), slider->Disabled());
    fresh->LoadThumbImage("skins/Slider_Circle.png");
    fresh->SetIndex(slider->GetIndex());
    RemoveControl(slider);
    return fresh;
}

void CMainPagesDlg::OnHeaderClicked(unsigned headerId) {
    // Reads every header's open state, lets ApplyHeaderRule decide the new set for the clicked
    // header, then writes it back to the checks.
    std::array<bool, kHeaderCount> open{};
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        open[i] = IsHeaderOpen(kHeaderIds[i]);
    }
    open = ApplyHeaderRule(open, headerId);
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        if (CCheckButton* header = Header(i)) {
            header->SetCheck(open[i] ? 1 : 0);
        }
    }
    // Visibility, layout and profile display are refreshed in that order, so page controls are
    // shown, moved and then filled.
    ApplyPageVisibility();
    LayoutColumn();
    ShowProfile();
    Invalidate();
}

bool CMainPagesDlg::SetPollingHeaderAvailable(bool available) {
    // Enables or disables header 3004; returns whether it was open before, and false when the
    // header does not exist.
    auto* header = Find<CCheckButton>(3004);
    if (header == nullptr) {
        return false;
    }
    const bool wasOpen = header->GetCheck() != 0;
    header->SetDisabled(available ? 0 : 1);
    // Disabling an open header also closes it and redoes the layout.
    if (!available && wasOpen) {
        header->SetCheck(0);
        ApplyPageVisibility();
        LayoutColumn();
    }
    // Only the header's own area is repainted here; LayoutColumn has already invalidated the whole
    // window after a layout change.
    InvalidateRect(header->GetBounds());
    return wasOpen;
}

void CMainPagesDlg::UpdateLiftOffHeader() {
    auto* header = Find<CCheckButton>(3011);
    if (header == nullptr) {
        return;
    }
    // Header 3011 shows only when the DPI table reports a nonzero lift-off value.
    const bool available = model_.dpiTable.LiftOff() != 0;
    // Nothing is done when visibility already matches, so the layout is not redone.
    if ((header->Visible() != 0) == available) {
        return;
    }
    header->SetVisible(available ? 1 : 0);
    if (!available) {
        // A header being hidden is also closed, so its page does not stay visible.
        header->SetCheck(0);
    }
    ApplyPageVisibility();
    LayoutColumn();
}

void CMainPagesDlg::SetRateClass(int rateClass) {
    // Only stored; ShowPollingPage reads it the next time a profile is shown.
    rateClass_ = rateClass;
}

void CMainPagesDlg::EnablePollingRadios(int rateClass) {
    // Only rate classes 8 and 4 change anything: class 4 disables the last radio of the larger
    // set, and class 8 enables them all.
    if (rateClass != 8 && rateClass != 4) {
        return;
    }
    for (unsigned i = 0; i < kPollingRateCount; ++i) {
        if (CControlBase* radio = FindControl(kSevenRateRadio + i)) {
            radio->SetDisabled(rateClass == 4 && i == kPollingRateCount - 1 ? 1 : 0);
        }
    }
}

// --- Showing and capturing a profile.

void CMainPagesDlg::ShowProfile() {
    Settings& settings = model_.settings;
    // Settings derives the control state from the current radio mask; shown_ keeps it so
    // CaptureProfile can start from it.
    shown_ = settings.ShowProfile(RadioGroupMask);
    CurrentMainTab = settings.currentMainTab;
    const ProfileSettings& profile = settings.Current();

    // Tabs and combo captions come first, then the DPI section, then the pages that use shown_.
    ShowProfileTabs();
    if (auto* combo = Find<CComboButton>(kProfileCombo)) {
        combo->SetDisplayText(profile.OptionValue(Option::ProfileName));
    }
    for (unsigned i = 0; i < kButtonCount; ++i) {
        if (auto* combo = Find<CComboButton>(kFirstButtonCombo + i)) {
            combo->SetDisplayText(profile.Buttons[i].Name);
        }
    }
    RefreshDpiSection();
    // The mask from Settings is applied after the DPI section and before the polling page, which
    // then replaces the polling bits.
    RadioGroupMask = shown_.radioMask;
    ShowPollingPage();
    // Lighting and options take their values from the derived state rather than from the profile
    // fields.
    ShowLightingPage(shown_);
    ShowOptions(shown_);
    Invalidate();
}

void CMainPagesDlg::ShowProfileTabs() {
    const ProfileList list = model_.settings.ShownProfiles();
    // Width of the row of listed tabs: three tabs give 3 * kTabWidth + 2 * kTabGap, and an empty
    // list gives 0.
    const int rowWidth = list.count * kTabWidth + std::max(list.count - 1, 0) * kTabGap;
    // The row is centred on kStageCentreX.
    const int left = kStageCentreX - rowWidth / 2;
    for (int k = 0; k < kProfileCount; ++k) {
        auto* tab = Find<CTabControl>(kFirstProfileTab + static_cast<unsigned>(k));
        if (tab == nullptr) {
            continue;
        }
        // A tab's place is its index in list.order; a tab not among the first list.count entries
        // is hidden.
        const auto position = std::find(list.order.begin(), list.order.end(), k);
        const int at = static_cast<int>(position - list.order.begin());
        const bool shown = at < list.count;
        tab->SetVisible(shown ? 1 : 0);
        if (shown) {
            const Rect r = R(left + at * (kTabWidth + kTabGap), kTabTop, kTabWidth, kTabHeight);
            tab->SetBounds(r.left, r.top, r.right, r.bottom);
        }
        // Every tab, shown or not, takes its profile's name.
        tab->SetText(
            model_.settings.profiles[static_cast<std::size_t>(k)].OptionValue(Option::ProfileName));
    }
}

void CMainPagesDlg::RefreshDpiSection() {
    const ProfileSettings& profile = model_.settings.Current();
    const DpiTable& table = model_.dpiTable;
    // An out-of-range stored level falls back to level 0.
    currentDpiLevel_ =
        profile.CurrentDPILevelValue < kDpiLevelCount ? profile.CurrentDPILevelValue : 0;
    const auto* firstBar = Find<CDPIValueShowControl>(kLevelBar);
    // The sliders and bars are rebuilt when missing or when their step count differs from the
    // table's.
    if (firstBar == nullptr || firstBar->Steps() != table.StepCount()) {
        RebuildDpiBars(table.StepCount());
    }
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        // Bit k of DPIOffOnFlagValue enables level k; for example a value of 5 enables levels 0
        // and 2.
        const bool enabled = ((profile.DPIOffOnFlagValue >> k) & 1u) != 0;
        const int x = profile.XYSettingValueX[k];
        if (auto* box = Find<CCheckButton>(kLevelCheck + k)) {
            box->SetCheck(enabled ? 1 : 0);
        }
        if (auto* level = Find<CDPIRadioButton>(CDPIRadioButton::kFirstId + k)) {
            // The level button shows the table entry for the X index and is disabled along with
            // its level.
            level->SetEntry(table.Entry(x));
            level->SetDisabled(enabled ? 0 : 1);
            // The active level's text uses kCurrentLevel and the others kTextGrey.
            level->SetTextColour(static_cast<int>(k) == currentDpiLevel_ ? kCurrentLevel
                                                                         : kTextGrey);
        }
        if (auto* colour = Find<CColorSelectButton>(kLevelColour + k)) {
            colour->SetColor(Rgb::FromColorRef(profile.DPILevelIndication[k]));
        }
        if (auto* slider = Find<CVerticalSliderControl>(kLevelSlider + k)) {
            slider->SetValue(x);
        }
        if (auto* bar = Find<CDPIValueShowControl>(kLevelBar + k)) {
            // The bar takes both the X and Y index, while the slider takes only X.
            bar->SetXIndex(x);
            bar->SetYIndex(profile.XYSettingValueY[k]);
        }
    }
    Invalidate();
}

void CMainPagesDlg::ShowPollingPage() {
    const ProfileSettings& profile = model_.settings.Current();
    const unsigned index = profile.PollingRateValue[0];
    if (auto* combo = Find<CComboButton>(3110)) {
        combo->SetDisplayText(profile.PollingRateName);
    }
    // Picks the mask bit and the number of radios shown in the larger set from the rate class; any
    // class other than 8 or 4 shows none of them and uses the four-rate set instead.
    uint32_t bit = 0;
    unsigned sevenShown = 0; // how many of the seven radios show
    if (rateClass_ == 8) {
        // Class 8 shows seven radios; index 6 and above all select the seventh (bit 6).
        bit = index >= 6 ? 0x40u : 1u << index;
        sevenShown = 7;
    } else if (rateClass_ == 4) {
        // Class 4 shows six radios; index 5 and above all select the sixth (bit 5).
        bit = index <= 4 ? 1u << index : 0x20u;
        sevenShown = 6;
    } else {
        // For example, index 2 gives 0x40000, the third four-rate radio; index 3 and above select
        // the fourth.
        bit = index == 0 ? 0x10000u : index == 1 ? 0x20000u : index == 2 ? 0x40000u : 0x80000u;
    }
    // Clears every polling bit before setting the chosen one and leaves the other groups' bits
    // alone.
    RadioGroupMask = (RadioGroupMask & ~(kSevenRateBits | kFourRateBits)) | bit;
    for (unsigned i = 0; i < kPollingRateCount; ++i) {
        Show(FindControl(kSevenRateRadio + i), i < sevenShown);
        Show(FindControl(kSevenRateText + i), i < sevenShown);
    }
    for (unsigned i = 0; i < 4; ++i) {
        Show(FindControl(kFourRateRadio + i), sevenShown == 0);
        // With the four-rate set shown, only the caption of the selected rate is visible.
        Show(FindControl(kFourRateText + i), sevenShown == 0 && bit == (0x10000u << i));
    }
}

void CMainPagesDlg::ShowLightingPage(const ProfileControlState& state) {
    const ProfileSettings& profile = model_.settings.Current();
    const std::size_t effect = profile.Lighting1ModeValue[0];
    if (auto* combo = Find<CComboButton>(3120)) {
        combo->SetDisplayText(profile.Lighting1Name);
    }
    // Colour slots are filled only for an effect index within range; otherwise they keep their
    // previous colours and checks.
    if (effect < kLightingEffectCount) {
        for (unsigned i = 0; i < kColorSlotCount; ++i) {
            if (auto* slot = Find<CColorSelectCheckButton>(3180 + i)) {
                slot->SetColor(Rgb::FromColorRef(profile.Lighting1FixedColor[effect][i]));
                slot->SetCheck(profile.Lighting1ColorSelected[effect][i] != 0 ? 1 : 0);
            }
        }
    }
    if (auto* speed = Find<CSliderControl>(3200)) {
        speed->SetIndex(state.lightingSpeed);
    }
    if (auto* text = Find<CStaticText>(3210)) {
        text->SetDisplayText(PositionText(state.lightingSpeed));
    }
    if (auto* brightness = Find<CSliderControl>(3220)) {
        brightness->SetIndex(state.lightingBrightness);
    }
    if (auto* text = Find<CStaticText>(3230)) {
        // std::max turns a negative index into 0 and % 4 keeps it within the four labels; index 5
        // shows "50%".
        text->SetDisplayText(
            kBrightnessLabels[static_cast<std::size_t>(std::max(state.lightingBrightness, 0) % 4)]);
    }
    // The parameter controls are hidden again on every showing, as in BuildLightingPage.
    for (const unsigned id : kHiddenLightingIds) {
        Show(FindControl(id), false);
    }
}

void CMainPagesDlg::ShowOptions(const ProfileControlState& state) {
    const auto check = [&](unsigned id, bool on) {
        if (auto* box = Find<CCheckButton>(id)) {
            box->SetCheck(on ? 1 : 0);
        }
    };
    check(3501, state.moveLighting);
    check(3504, state.motionWakeup);
    check(3540, state.angleSnap);
    check(3541, state.motionSync);
    check(3542, state.rippleControl);
    check(2030, state.acceleration);

    // Values in kPointerSliders order: pointer speed for 2043, scroll speed for 2041 and
    // double-click speed for 2044.
    const std::array<int, 3> pointerValues{state.pointerSpeed, state.scrollWheelSpeed,
                                           state.doubleClickSpeed};
    for (std::size_t i = 0; i < kPointerSliders.size(); ++i) {
        if (auto* slider = Find<CSliderControl>(kPointerSliders[i].slider)) {
            slider->SetIndex(pointerValues[i]);
        }
    }
    if (auto* scroll = Find<CSliderControl>(2041)) {
        // The scroll-speed slider is disabled when the scroll-wheel radio group selects
        // kScrollWheelPage.
        scroll->SetDisabled((state.radioMask & ProfileRadio::kScrollWheelGroup) ==
                                    ProfileRadio::kScrollWheelPage
                                ? 1
                                : 0);
    }
    if (auto* debounce = Find<CSliderControl>(kDebounceSlider)) {
        // A state without a debounce value moves the slider to kKeyDebounceWithoutControl.
        debounce->SetIndex(state.keyDebounce.value_or(kKeyDebounceWithoutControl));
    }
    if (auto* text = Find<CStaticText>(kDebounceText)) {
        text->SetDisplayText(state.keyDebounceLabel);
    }
    if (auto* dial = Find<CPowerManageButton>(CPowerManageButton::kId)) {
        // Without a power-down time the dial keeps its current selection.
        dial->SetSelectedValue(state.powerDownTime.value_or(dial->SelectedValue()));
    }
    // The texts are refreshed last, from the controls just set.
    ShowPowerText();
    ShowSliderFeedback();
}

void CMainPagesDlg::ShowPowerText() {
    const auto* dial = Find<CPowerManageButton>(CPowerManageButton::kId);
    if (auto* text = Find<CStaticText>(3407); text != nullptr && dial != nullptr) {
        // The text is entry 266, then the dial's value, then entry 267.
        text->SetDisplayText(Text(266) + DecimalText(dial->SelectedValue()) + Text(267));
    }
}

// The value texts of the pointer sliders show the position + 1 both while dragging and when
// a profile is shown, so a released slider keeps the number it was dragged to.
void CMainPagesDlg::ShowSliderFeedback() {
    // Sets a text from its slider's index through format; nothing happens if either control is
    // missing.
    const auto follow = [&](unsigned sliderId, unsigned textId, auto format) {
        const auto* slider = Find<CSliderControl>(sliderId);
        auto* text = Find<CStaticText>(textId);
        if (slider != nullptr && text != nullptr) {
            text->SetDisplayText(format(slider->GetIndex()));
        }
    };
    for (const PointerSlider& s : kPointerSliders) {
        follow(s.slider, s.value, PositionText);
    }
    follow(3200, 3210, PositionText);
    follow(3220, 3230, [](int index) {
        return std::u16string(kBrightnessLabels[static_cast<std::size_t>(std::max(index, 0) % 4)]);
    });
    // For example, index 12 reads "12ms".
    follow(kDebounceSlider, kDebounceText, [](int index) { return DecimalText(index) + u"ms"; });
}

void CMainPagesDlg::CaptureProfile() {
    // Starts from the last shown state, so fields without a control here pass through unchanged.
    ProfileControlState state = shown_;
    // The radio mask comes from RadioGroupMask, which ShowPollingPage and the radios may have
    // changed since.
    state.radioMask = RadioGroupMask;
    const auto checked = [&](unsigned id) {
        const auto* box = Find<CCheckButton>(id);
        return box != nullptr && box->GetCheck() != 0;
    };
    // A missing slider keeps the fallback, which is the shown value for every slider here except
    // debounce.
    const auto position = [&](unsigned id, int fallback) {
        const auto* slider = Find<CSliderControl>(id);
        return slider != nullptr ? slider->GetIndex() : fallback;
    };
    state.moveLighting = checked(3501);
    state.motionWakeup = checked(3504);
    state.angleSnap = checked(3540);
    state.motionSync = checked(3541);
    state.rippleControl = checked(3542);
    state.acceleration = checked(2030);
    state.scrollWheelSpeed = position(2041, state.scrollWheelSpeed);
    state.pointerSpeed = position(2043, state.pointerSpeed);
    state.doubleClickSpeed = position(2044, state.doubleClickSpeed);
    // Debounce is captured only when its slider exists, so the fallback 0 is never stored.
    if (Find<CSliderControl>(kDebounceSlider) != nullptr) {
        state.keyDebounce = position(kDebounceSlider, 0);
    }
    if (const auto* dial = Find<CPowerManageButton>(CPowerManageButton::kId)) {
        state.powerDownTime = dial->SelectedValue();
    }
    for (unsigned k = 0; k < kDpiLevelCount; ++k) {
        state.dpiLevelEnabled[k] = checked(kLevelCheck + k);
    }
    // The current DPI level comes from the last RefreshDpiSection, not from any control.
    state.currentDpiLevel = currentDpiLevel_;
    state.lightingSpeed = position(3200, state.lightingSpeed);
    state.lightingBrightness = position(3220, state.lightingBrightness);
    model_.settings.CaptureProfile(state);
}

// --- Painting and input.

void CMainPagesDlg::DrawWindow(Canvas& dc, const Rect& client) {
    DrawBackground(dc, client);
    // Panels outside the clip bounds are skipped.
    const Rect clip = dc.ClipBounds();
    const auto frame = [&](const Rect& r) {
        if (r.Intersects(clip)) {
            panel_.Draw(dc, r);
        }
    };
    // One panel behind each left box, then one behind each visible, open page at its top from the
    // last LayoutColumn.
    for (const Box& box : kLeftBoxes) {
        frame(R(box.x, box.y, box.width, box.height));
    }
    for (std::size_t i = 0; i < kHeaderCount; ++i) {
        const CCheckButton* header = Header(i);
        if (header != nullptr && header->Visible() != 0 && header->GetCheck() != 0) {
            frame(R(kColumnX, pageTops_[i], kColumnWidth, kPageHeights[i]));
        }
    }
    // Controls are drawn over the panels.
    DrawControls(dc, client);
}

void CMainPagesDlg::OnNotify(unsigned id, int code, uintptr_t) {
    // Only clicks on header ids are handled; other notifications are ignored.
    if (code == NotifyClicked && HeaderIndex(id)) {
        OnHeaderClicked(id);
    }
}

void CMainPagesDlg::OnMouseMove(unsigned flags, Point p) {
    // While the left button is held, the pressed control is dragged if it is a slider; a true
    // return from DragTo counts as a change.
    if ((flags & mouse_keys::kLeft) != 0) {
        auto* slider = dynamic_cast<CSliderControl*>(PressedControl());
        if (slider != nullptr && slider->DragTo(p.x)) {
            const unsigned id = slider->Id();
            // Texts follow only for sliders on an open page: pointer sliders under header 3003,
            // lighting sliders under 3002 and debounce under 3012.
            const bool pointer = id == 2041 || id == 2043 || id == 2044;
            const bool lighting = id == 3200 || id == 3220;
            if ((pointer && IsHeaderOpen(3003)) || (lighting && IsHeaderOpen(3002)) ||
                (id == kDebounceSlider && IsHeaderOpen(3012))) {
                ShowSliderFeedback();
                sliderMoved_ = true;
            }
        }
    } else if (sliderMoved_) {
        // The first move without the left button after a followed drag ends it and calls
        // OnSliderSettled once.
        sliderMoved_ = false;
        OnSliderSettled();
    }
    // The base class still receives every move.
    CDlgBase::OnMouseMove(flags, p);
}

} // namespace zelkor9
