/*
 * Builds a showcase window of the skinned toolkit controls, each fixed in a chosen look, laid out
 * in three columns of framed panels plus a column for the combo menu. InitControls creates every
 * control, records the panel rectangles for DrawWindow, and keeps pointers to the sliders, their
 * value labels and the showcase combo. OnMessage routes combo clicks to OpenMenu and menu results
 * and dismissals to CloseMenu. It also handles the exit and minimise buttons and refreshes the
 * slider values after any slider message. OpenMenu and CloseMenu share menuOwner_ and one popup
 * slot, so at most one combo shows as open at a time.
 */
#include "tools/gallery/GalleryDlg.h"

#include "platform/loop/EventLoop.h"
#include "text/Utf.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectButton.h"
#include "ui/toolkit/CColorSelectCheckButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CComboPopup.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CLinkButton.h"
#include "ui/toolkit/CPowerManageButton.h"
#include "ui/toolkit/CRadioButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/CVScrollBar.h"
#include "ui/toolkit/CVerticalSliderControl.h"
#include "ui/toolkit/UiState.h"

#include <string>

namespace zelkor9 {

namespace {

// These are message numbers that OnMessage switches on. kMenuResult is also passed to the popup's
// Create as the number its choice comes back under.
constexpr unsigned kComboGroup = 1028;
constexpr unsigned kMenuResult = 1027;
constexpr Rgb kLabel{140, 140, 140};
constexpr Rgb kHeading{53, 160, 222};
constexpr Rgb kText{180, 180, 180};
constexpr unsigned kLeft = TextFormat::Left;
constexpr unsigned kCentre = TextFormat::Center;
// Compared with the message number after the switch in OnMessage.
constexpr unsigned kExitId = 2001;
constexpr unsigned kMinimiseId = 2002;

// Design rectangle from a corner and a size, scaled.
Rect R(int x, int y, int width, int height) {
    return ScaledRect(x, y, x + width, y + height);
}

// The literals in this file are written as UTF-8, and the controls take UTF-16.
std::u16string U(std::string_view utf8) {
    return ToUtf16(utf8);
}

// The swatches use these colours in order; the check slots use them in reverse.
constexpr std::array<Rgb, 8> kLevelColours{{{255, 0, 0},
                                            {255, 140, 0},
                                            {255, 230, 0},
                                            {0, 220, 80},
                                            {0, 200, 255},
                                            {53, 160, 222},
                                            {150, 70, 255},
                                            {255, 255, 255}}};

} // namespace

GalleryDlg::GalleryDlg(WindowSystem& system, const TextTable& texts)
    : CDlgBase(system, kMainTemplate, nullptr), texts_(texts) {
    SetDesignSize(Scaled(kDesignWidth), Scaled(kDesignHeight));
}

CComboPopup* GalleryDlg::Menu() const {
    return dynamic_cast<CComboPopup*>(Popup(kMenuSlot));
}

void GalleryDlg::InitControls(const Rect&) {
    // The panel image is loaded once here and drawn into each panel rectangle by DrawWindow.
    SetBackground(Image::Load((SkinImage::Root() / "skins/Frame_main.bmp").string()));
    panel_.Load("skins/Frame_Lighting_Setting.bmp");
    // All fixed ids used below are under 4000, so these numbered ids never collide with them.
    unsigned next = 4000; // ids without a meaning of their own

    // The label is created empty and then given its converted text. Its pointer is returned so the
    // slider value labels can be kept.
    const auto label = [&](const Rect& r, std::string_view text, Rgb colour = kLabel,
                           unsigned format = kLeft) {
        auto* t = Add<CStaticText>(0, next++, r, colour, format, u"");
        t->SetDisplayText(U(text));
        return t;
    };
    // The rectangle is kept for DrawWindow, and the heading sits inset 10 by 6 design pixels
    // inside it.
    const auto panel = [&](int x, int y, int width, int height, std::string_view title) {
        panels_.push_back(R(x, y, width, height));
        label(R(x + 10, y + 6, width - 20, 22), title, kHeading);
    };

    // Title bar.
    label(R(20, 14, 600, 26), "ZELKOR9  \xC2\xB7  toolkit gallery", kText);
    Add<CImageButton>(0, kMinimiseId, R(1072, 20, 15, 15), u"", 0u)
        ->LoadImages("skins/min_nr.png", "skins/min_ov.png");
    Add<CImageButton>(0, kExitId, R(1097, 20, 15, 15), u"", 0u)
        ->LoadImages("skins/exit_nr.png", "skins/exit_ov.png");

    // --- Column 1.
    int x = 16;
    int y = 66;
    panel(x, y, 300, 200, "CCheckButton");
    const std::array<std::string_view, 3> headers{"Normal", "Pointer over", "Checked"};
    for (int i = 0; i < 3; ++i) {
        auto* header = Add<CCheckButton>(0, next++, R(x + 10, y + 34 + 30 * i, 262, 25),
                                         U(headers[static_cast<size_t>(i)]), kLeft);
        header->LoadImages("skins/header_nr.png", "skins/header_ov.png", "skins/header_dn.png");
        header->SetTextMargin(Scaled(10));
        // The three headers differ only in the forced mouse state and check, showing normal,
        // pointer over and checked side by side.
        header->SetMouseState(i == 1 ? kStateOver : kStateNormal);
        header->SetCheck(i == 2 ? 1 : 0);
    }
    const std::array<std::string_view, 4> boxes{"Off", "Over", "On", "Disabled"};
    for (int i = 0; i < 4; ++i) {
        // Boxes sit 68 design pixels apart; the Disabled caption gets a wider rectangle for its
        // longer word.
        const int bx = x + 10 + 68 * i;
        auto* box = Add<CCheckButton>(0, next++, R(bx, y + 134, 11, 11), u"", kLeft);
        box->LoadImages("skins/check_nr.png", "skins/check_ov.png", "skins/check_dn.png");
        box->SetMouseState(i == 1 ? kStateOver : kStateNormal);
        box->SetCheck(i >= 2 ? 1 : 0);
        box->SetDisabled(i == 3 ? 1 : 0);
        label(R(bx + 16, y + 130, i == 3 ? 70 : 50, 18), boxes[static_cast<size_t>(i)]);
    }
    // Two identical buttons that differ only in check, so both of the texts set by SetTexts are on
    // show.
    auto* texted = Add<CCheckButton>(0, next++, R(x + 10, y + 160, 130, 25), u"", kCentre);
    texted->LoadImages("skins/button2_nr.png", "skins/button2_ov.png", "skins/button2_ov.png");
    texted->SetTexts(u"Texts: off", u"Texts: on");
    auto* textedOn = Add<CCheckButton>(0, next++, R(x + 150, y + 160, 130, 25), u"", kCentre);
    textedOn->LoadImages("skins/button2_nr.png", "skins/button2_ov.png", "skins/button2_ov.png");
    textedOn->SetTexts(u"Texts: off", u"Texts: on");
    textedOn->SetCheck(1);

    y = 276;
    panel(x, y, 300, 120, "CRadioButton");
    const std::array<std::string_view, 4> rates{"125hz", "250hz", "500hz", "1000hz"};
    const std::array<std::string_view, 4> rateLooks{"Normal", "Over", "Selected", "Pressed"};
    // Each line clears one group's bits in the shared mask and sets a single bit, so one radio per
    // group shows as selected, as the trailing comments name.
    RadioGroupMask = (RadioGroupMask & ~0x7Fu) | 0x4u;          // 3036 selected
    RadioGroupMask = (RadioGroupMask & ~0x300000u) | 0x100000u; // 3510 selected
    for (int i = 0; i < 4; ++i) {
        const std::string base = "skins/" + std::string(rates[static_cast<size_t>(i)]);
        auto* rate = Add<CRadioButton>(0, 3034u + static_cast<unsigned>(i),
                                       R(x + 10 + 66 * i, y + 34, 56, 24), u"");
        rate->LoadImages(base + "_nr.png", base + "_ov.png", base + "_dn.png");
        // Index 1 is forced to Over and index 3 to Pressed; index 2 (id 3036) looks selected
        // through the mask set above.
        rate->SetMouseState(i == 1 ? kStateOver : i == 3 ? kStatePressed : kStateNormal);
        label(R(x + 4 + 66 * i, y + 60, 68, 18), rateLooks[static_cast<size_t>(i)], kLabel,
              kCentre);
    }
    // 3510 is the radio that the mask above marks selected.
    const std::array<unsigned, 3> rounds{3510, 3511, 2031};
    const std::array<std::string_view, 3> roundLooks{"Selected", "Over", "Normal"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = Add<CRadioButton>(0, rounds[static_cast<size_t>(i)],
                                        R(x + 10 + 90 * i, y + 90, 15, 15), u"");
        radio->LoadImages("skins/radio_nr.png", "skins/radio_ov.png", "skins/radio_dn.png");
        radio->SetMouseState(i == 1 ? kStateOver : kStateNormal);
        label(R(x + 30 + 90 * i, y + 88, 66, 18), roundLooks[static_cast<size_t>(i)]);
    }

    y = 406;
    panel(x, y, 300, 150, "CImageButton  \xC2\xB7  CLinkButton");
    for (int i = 0; i < 3; ++i) {
        auto* apply = Add<CImageButton>(0, next++, R(x + 10 + 79 * i, y + 34, 69, 20),
                                        texts_.Text(6), kCentre);
        apply->LoadImages("skins/button2_nr.png", "skins/button2_ov.png");
        // The loop index is passed as the mouse state, so states 0, 1 and 2 appear side by side.
        apply->SetMouseState(i);
    }
    auto* macro = Add<CImageButton>(0, next++, R(x + 10, y + 64, 150, 28), texts_.Text(8), kCentre);
    macro->LoadImages("skins/button1_nr.png", "skins/button1_ov.png");
    auto* edit = Add<CImageButton>(0, next++, R(x + 170, y + 67, 52, 22), u"Edit", kCentre);
    edit->LoadImages("skins/add_nr.png", "skins/add_ov.png");
    edit->SetMouseState(kStateOver);
    auto* browse = Add<CImageButton>(0, next++, R(x + 232, y + 67, 28, 22), u"", kCentre);
    browse->LoadImages("skins/Launch_nr.png", "skins/Launch_ov.png");
    auto* link = Add<CLinkButton>(0, 0, R(x + 10, y + 104, 170, 20), u"www.zelkor9.example", kLeft);
    // The cast only marks the unused pointer as used.
    static_cast<void>(link);
    auto* linkOver = Add<CLinkButton>(0, 0, R(x + 185, y + 104, 105, 20), u"Pointer over", kLeft);
    linkOver->SetMouseState(kStateOver);

    y = 566;
    panel(x, y, 300, 140, "CStaticImage  \xC2\xB7  CStaticText");
    Add<CStaticImage>(0, next++, R(x + 10, y + 34, 44, 44), u"")->LoadImage("skins/Logo pic.png");
    Add<CStaticImage>(0, next++, R(x + 60, y + 36, 230, 39), u"")
        ->LoadImage("skins/device name.png");
    label(R(x + 10, y + 84, 280, 48),
          "Static texts wrap over several lines and end in an ellipsis when the rectangle "
          "is too small for all of the words they hold, as this one does.",
          kText, TextFormat::WordBreak);

    // --- Column 2.
    x = 326;
    y = 66;
    panel(x, y, 300, 92, "CTabControl");
    // With the current tab set to 1, the second tab, also forced to Over, shows as selected and
    // over, matching the caption below.
    CurrentMainTab = 1;
    for (int i = 0; i < 5; ++i) {
        auto* tab =
            Add<CTabControl>(0, 2049u + static_cast<unsigned>(i),
                             R(x + 10 + 56 * i, y + 34, 54, 30), U(std::to_string(i + 1)), kCentre);
        tab->LoadImages("skins/profile_slot_nr.png", "skins/profile_slot_ov.png",
                        "skins/profile_slot_check.png", "skins/profile_slot_check_ov.png");
        tab->SetMouseState(i == 1 || i == 2 ? kStateOver : i == 3 ? kStatePressed : kStateNormal);
    }
    label(R(x + 10, y + 68, 280, 20),
          "normal \xC2\xB7 selected+over \xC2\xB7 over \xC2\xB7 pressed");

    y = 168;
    panel(x, y, 300, 150, "CSliderControl");
    struct SliderLayout {
        int top, width, steps, index;
        const char* track;
        int trackHeight;
    };
    // Each row holds the slider's top offset, width, step count, starting index, track image and
    // track height. The track is drawn 5 design pixels below the top of the 13-pixel slider.
    const std::array<SliderLayout, 3> sliders{{{34, 145, 4, 1, "skins/Slider_bar.png", 3},
                                               {74, 200, 11, 7, "skins/Slider_bar2.png", 4},
                                               {114, 145, 31, 30, "skins/Slider_bar.png", 3}}};
    for (size_t i = 0; i < sliders.size(); ++i) {
        const SliderLayout& s = sliders[i];
        Add<CStaticImage>(0, next++, R(x + 10, y + s.top + 5, s.width, s.trackHeight), u"")
            ->LoadImage(s.track);
        // The pointers are kept for ShowSliderValues and OnMouseMove; each value label sits to the
        // right of its slider.
        sliders_[i] = Add<CSliderControl>(0, next++, R(x + 10, y + s.top, s.width, 13), s.steps,
                                          Scaled(6), Scaled(7), u"");
        sliders_[i]->LoadThumbImage("skins/Slider_Circle.png");
        sliders_[i]->SetIndex(s.index);
        sliderValues_[i] = label(R(x + 20 + s.width, y + s.top - 3, 60, 20), "", kText);
    }
    sliders_[1]->SetMouseState(kStateOver);
    // Called once after all three sliders exist, to fill their value labels.
    ShowSliderValues();

    y = 328;
    panel(x, y, 300, 110, "CColorSelectButton  \xC2\xB7  ...CheckButton");
    for (int i = 0; i < 8; ++i) {
        const Rect swatch = R(x + 12 + 34 * i, y + 36, 22, 12);
        Add<CColorSelectButton>(0, next++, swatch, swatch, u"")
            ->SetColor(kLevelColours[static_cast<size_t>(i)]);
        auto* slot = Add<CColorSelectCheckButton>(0, 3180u + static_cast<unsigned>(i),
                                                  R(x + 12 + 34 * i, y + 62, 21, 20), Rect{}, u"");
        slot->LoadImages("skins/color_select_nr.png", "skins/color_select_check.png");
        // 7 - i reverses the colours; only the first three slots are checked.
        slot->SetColor(kLevelColours[static_cast<size_t>(7 - i)]);
        slot->SetCheck(i < 3 ? 1 : 0);
    }
    label(R(x + 10, y + 86, 280, 18), "checked slots  \xC2\xB7  unchecked slots");

    y = 448;
    panel(x, y, 300, 124, "CPowerManageButton");
    auto* dial = Add<CPowerManageButton>(0, 0, R(x + 10, y + 34, 138, 76), u"", 0u);
    dial->LoadImages({"skins/power_manage_3min.png", "skins/power_manage_4min.png",
                      "skins/power_manage_5min.png", "skins/power_manage_6min.png",
                      "skins/power_manage_7min.png", "skins/power_manage_8min.png",
                      "skins/power_manage_9min.png", "skins/power_manage_10min.png"});
    // Index 4 is the fifth sector, as the caption beside it counts.
    dial->SetSelectedSector(4);
    label(R(x + 160, y + 50, 130, 40), "Sector 5 selected: 5 minutes", kText,
          TextFormat::WordBreak);

    y = 582;
    panel(x, y, 300, 124, "CBattery");
    struct BatteryLook {
        int mode, level;
        const char* text;
    };
    // Level mode shows the given level; the charging and charged looks are given level 0, and the
    // text is only the caption under each.
    const std::array<BatteryLook, 5> batteries{{{CBattery::kModeLevel, 100, "100%"},
                                                {CBattery::kModeLevel, 45, "45%"},
                                                {CBattery::kModeLevel, 0, "0%"},
                                                {CBattery::kModeCharging, 0, "+25%"},
                                                {CBattery::kModeCharged, 0, "full"}}};
    for (int i = 0; i < 5; ++i) {
        const BatteryLook& b = batteries[static_cast<size_t>(i)];
        auto* battery = Add<CBattery>(0, 0, R(x + 24 + 56 * i, y + 30, 28, 60), u"");
        battery->LoadImages("skins/battery_full.png", "skins/battery_empty.png",
                            "skins/battery_charging.png", "skins/battery_lighting.png");
        battery->SetMode(b.mode);
        battery->SetLevel(b.level);
        label(R(x + 10 + 56 * i, y + 94, 56, 18), b.text, kLabel, kCentre);
    }

    // --- Column 3.
    x = 636;
    y = 66;
    panel(x, y, 300, 200, "CComboButton");
    const std::array<std::string_view, 4> comboLooks{"Normal", "Over", "Open", "Disabled"};
    for (int i = 0; i < 4; ++i) {
        // kComboGroup is the number a click arrives under in OnMessage, and 2013 + i is the id
        // that Find looks up there. The texts are entries 20 to 23.
        auto* combo = Add<CComboButton>(0, kComboGroup, 2013u + static_cast<unsigned>(i),
                                        R(x + 10, y + 34 + 30 * i, 190, 25), u"", kLeft, 1, 1, 0,
                                        texts_.Text(20 + i));
        combo->LoadImages("skins/combo2_nr.png", "skins/combo2_ov.png");
        combo->SetTextMargins(Scaled(10), Scaled(24));
        combo->SetMouseState(i == 1 ? kStateOver : kStateNormal);
        combo->SetDisabledLook(i == 3);
        if (i == 2) {
            // The Open combo is the one OpenShowcaseMenu attaches the menu to.
            showcaseCombo_ = combo;
        }
        label(R(x + 210, y + 37 + 30 * i, 84, 20), comboLooks[static_cast<size_t>(i)]);
    }
    // This combo uses 1144 as its message number, which OnMessage handles like kComboGroup.
    auto* effect = Add<CComboButton>(0, 1144u, 3120u, R(x + 10, y + 160, 189, 25), u"", kLeft, 1, 1,
                                     0, u"Breathing");
    effect->LoadImages("skins/combo3_nr.png", "skins/combo3_ov.png");
    effect->SetTextMargins(Scaled(10), Scaled(24));
    label(R(x + 210, y + 163, 84, 20), "combo3");

    y = 276;
    panel(x, y, 300, 190, "CVerticalSliderControl  \xC2\xB7  CVScrollBar");
    const std::array<int, 4> values{1, 4, 7, 9};
    for (int i = 0; i < 4; ++i) {
        auto* bar = Add<CVerticalSliderControl>(0, 3280u + static_cast<unsigned>(i),
                                                R(x + 16 + 36 * i, y + 36, 12, 110), 10, 0, 0, u"");
        bar->LoadImages("skins/mouse/dpi_bar_1.png", "skins/mouse/dpi_bar_2.png");
        bar->SetValue(values[static_cast<size_t>(i)]);
        // The label shows the value plus one, so 1, 4, 7 and 9 read 2, 5, 8 and 10.
        label(R(x + 4 + 36 * i, y + 152, 36, 18),
              std::to_string(values[static_cast<size_t>(i)] + 1), kLabel, kCentre);
    }
    for (int i = 0; i < 2; ++i) {
        auto* scroll = Add<CVScrollBar>(0, next++, R(x + 190 + 50 * i, y + 36, 18, 134), u"");
        scroll->LoadArrowImages();
        // The first bar is at position 0 and the second at 40; the other arguments are the same.
        scroll->SetScrollState(i == 0 ? 0 : 40, 30, 100);
        if (i == 1) {
            const Rect thumb = scroll->Thumb();
            // The thumb is read after the state is set, and a mouse move is simulated at its
            // corner so the bar shows the hover look.
            scroll->OnMouseMove(0, thumb.left + 2, thumb.top + 2); // pointer over the thumb
        }
    }

    y = 476;
    panel(x, y, 300, 230, "Disabled controls");
    auto* offHeader =
        Add<CCheckButton>(0, next++, R(x + 10, y + 34, 262, 25), u"Disabled header", kLeft);
    offHeader->LoadImages("skins/header_nr.png", "skins/header_ov.png", "skins/header_dn.png");
    offHeader->SetTextMargin(Scaled(10));
    offHeader->SetDisabled(1);
    auto* offButton =
        Add<CImageButton>(0, next++, R(x + 10, y + 70, 69, 20), texts_.Text(7), kCentre);
    offButton->LoadImages("skins/button2_nr.png", "skins/button2_ov.png");
    offButton->SetDisabled(1);
    auto* offCombo = Add<CComboButton>(0, kComboGroup, 2028u, R(x + 10, y + 100, 190, 25), u"",
                                       kLeft, 1, 1, 1, texts_.Text(34));
    offCombo->LoadImages("skins/combo2_nr.png", "skins/combo2_ov.png");
    offCombo->SetTextMargins(Scaled(10), Scaled(24));
    label(R(x + 10, y + 136, 280, 80),
          "Disabled controls are drawn as they are and ignore the mouse; pressing one does not "
          "drag the window.",
          kLabel, TextFormat::WordBreak);

    // --- The menu's column.
    panels_.push_back(R(941, 66, 172, 640));
    label(R(951, 72, 150, 22), "CComboPopup", kHeading);
    label(R(951, 500, 150, 120),
          "The button-function menu of the open combo button, pointer over a submenu item.", kLabel,
          TextFormat::WordBreak);
}

void GalleryDlg::ShowSliderValues() {
    for (size_t i = 0; i < sliders_.size(); ++i) {
        // The null checks make this harmless before InitControls has run.
        if (sliders_[i] != nullptr && sliderValues_[i] != nullptr) {
            const int index = sliders_[i]->GetIndex();
            const std::string text =
                i == 2 ? std::to_string(index) + "ms" : std::to_string(index + 1);
            sliderValues_[i]->SetDisplayText(U(text));
        }
    }
}

void GalleryDlg::DrawWindow(Canvas& dc, const Rect& client) {
    // Panels are painted over the background and under the controls. A panel outside the clip
    // bounds is skipped.
    DrawBackground(dc, client);
    for (const Rect& r : panels_) {
        if (r.Intersects(dc.ClipBounds())) {
            panel_.Draw(dc, r);
        }
    }
    DrawControls(dc, client);
}

void GalleryDlg::OpenMenu(CComboButton* combo, const Rect& screenRect) {
    // Any open menu is closed first, so the previous owner loses its open look before the slot is
    // replaced.
    CloseMenu();
    auto menu =
        std::make_unique<CComboPopup>(System(), texts_, "skins/menu_nr.png", "skins/menu_ov.png",
                                      "skins/menusub_nr.png", "skins/menusub_ov.png");
    // The raw pointer is taken before ownership moves into the popup slot, because Create is still
    // needed afterwards.
    CComboPopup* raw = menu.get();
    SetPopup(kMenuSlot, std::move(menu));
    menuOwner_ = combo;
    combo->SetOpen(true);
    InvalidateRect(combo->GetBounds());
    // The popup reports its choice as a kMenuResult message, carrying the owning combo's id.
    raw->Create(this, screenRect, kMenuResult, static_cast<int>(combo->Id()));
}

void GalleryDlg::CloseMenu() {
    // menuOwner_ is reset, so a repeated close is harmless; the popup slot is closed even when no
    // owner was set.
    if (menuOwner_ != nullptr) {
        menuOwner_->SetOpen(false);
        InvalidateRect(menuOwner_->GetBounds());
        menuOwner_ = nullptr;
    }
    ClosePopup(kMenuSlot);
}

void GalleryDlg::OpenShowcaseMenu() {
    // Both the combo from InitControls and a window for the screen conversion are required;
    // otherwise nothing opens.
    if (showcaseCombo_ == nullptr || GetWindow() == nullptr) {
        return;
    }
    const Point at = GetWindow()->ClientToScreen({Scaled(kMenuPlace.x), Scaled(kMenuPlace.y)});
    OpenMenu(showcaseCombo_, Rect::FromXywh(at.x, at.y, Scaled(300), Scaled(300)));
}

intptr_t GalleryDlg::OnMessage(const Message& m) {
    switch (m.number) {
    case kComboGroup:
    case 1144:
        // Only clicks open a menu, but every message of these numbers returns 0 and skips the base
        // handler.
        if (m.lParam == NotifyClicked) {
            auto* combo = Find<CComboButton>(static_cast<unsigned>(m.wParam));
            if (combo != nullptr && GetWindow() != nullptr) {
                // Beside the button, as the main window places its button menu.
                const Rect b = combo->GetBounds();
                // The menu opens 161 design pixels right of the button's left edge and 20 above
                // its bottom, converted to screen coordinates.
                const Point at =
                    GetWindow()->ClientToScreen({b.left + Scaled(161), b.bottom - Scaled(20)});
                OpenMenu(combo, Rect::FromXywh(at.x, at.y, Scaled(300), Scaled(300)));
            }
        }
        return 0;
    case kMenuResult:
        // The chosen item's name becomes the owning combo's text, and then the menu closes.
        if (m.choice != nullptr && menuOwner_ != nullptr) {
            menuOwner_->SetDisplayText(m.choice->name);
            CloseMenu();
        }
        return 0;
    // These numbers close the menu without changing the combo's text.
    case 1029: // dismissed
    case 1062:
    case 1065:
    case 1035: // items that would open a dialog
    case 1037:
        CloseMenu();
        return 0;
    default:
        break;
    }
    // Only messages not caught by the switch reach here; the exit button ends the dialog with
    // kIdCancel.
    if (m.number == kExitId && m.lParam == NotifyClicked) {
        EndDialog(kIdCancel);
    } else if (m.number == kMinimiseId && m.lParam == NotifyClicked && GetWindow() != nullptr) {
        GetWindow()->Minimize();
    }
    // A message from any slider refreshes all three value labels before the base handler runs.
    for (size_t i = 0; i < sliders_.size(); ++i) {
        if (sliders_[i] != nullptr && m.number == sliders_[i]->Id()) {
            ShowSliderValues();
        }
    }
    return CDlgBase::OnMessage(m);
}

void GalleryDlg::OnMouseMove(unsigned flags, Point p) {
    // Drags go on outside the slider while the button is held.
    if ((flags & mouse_keys::kLeft) != 0) {
        for (CSliderControl* slider : sliders_) {
            if (slider != nullptr && slider == PressedControl()) {
                slider->DragTo(p.x);
            }
        }
    }
    CDlgBase::OnMouseMove(flags, p);
}

} // namespace zelkor9
