/*
 * Links every skin file name to the painter that draws it and the arguments it gets, and lets
 * callers look a name up. One painter often draws several images, told apart by a look (normal,
 * over, down, checked) and an int value or rate text; for example, PaintCaptionButton draws the
 * exit images with 0 and the minimise images with 1. The table is a constexpr array, so a
 * static_assert checks while compiling that it covers the manifest exactly. RenderSkin in the
 * generator finds a job through FindSkinJob and calls its paint with the image's size and the
 * job's args.
 */
#include "tools/skingen/SkinPainters.h"

#include "tools/skingen/Painters.h"
#include "tools/skingen/SkinManifest.h"

#include <array>

namespace zelkor9::skins {

namespace {

// Shorthands for argument sets that carry only a look. kNr is the value-initialised PaintArgs.
constexpr PaintArgs kNr{};
constexpr PaintArgs kOv{Look::Over};
constexpr PaintArgs kDn{Look::Down};

// Aggregate initialisation: look is the first member of PaintArgs and the int value the second.
// Value(5) therefore gives look Normal and value 5.
constexpr PaintArgs Value(int value, Look look = Look::Normal) {
    return {look, value};
}

// The value is left at 0, and the rate text goes into the third member for the painter to letter
// on the button.
constexpr PaintArgs Rate(std::string_view hz, Look look) {
    return {look, 0, hz};
}

// The order of the rows does not matter: lookups go by name, and the check below compares names,
// not positions. Frame_common, Frame_launch and Frame_DPI use the same painter, value and size, as
// do the combo2 and combo3 pairs, which differ only in width (190 against 189 px).
constexpr auto kJobs = std::to_array<SkinJob>({
    {"Frame_main.bmp", PaintMainBackground, kNr},
    {"Frame_palette.bmp", PaintPalette, kNr},
    {"Frame_Lighting_Setting.bmp", PaintPanelFrame, kNr},
    {"Frame_common.bmp", PaintDialogFrame, Value(101)},
    {"Frame_launch.bmp", PaintDialogFrame, Value(101)},
    {"Frame_pairing.bmp", PaintDialogFrame, Value(0)},
    {"Frame_progress_nr.bmp", PaintProgressFrame, kNr},
    {"Frame_progress_ov.bmp", PaintProgressFrame, kOv},
    {"Frame_warning.bmp", PaintDialogFrame, Value(65)},
    {"Frame_DPI.bmp", PaintDialogFrame, Value(101)},
    {"Frame_DPI_Sync.bmp", PaintDialogFrame, Value(161)},
    {"Frame_Macro_Manager.bmp", PaintDialogFrame, Value(326)},

    {"app_icon.png", PaintAppIcon, kNr},

    {"exit_nr.png", PaintCaptionButton, Value(0)},
    {"exit_ov.png", PaintCaptionButton, Value(0, Look::Over)},
    {"min_nr.png", PaintCaptionButton, Value(1)},
    {"min_ov.png", PaintCaptionButton, Value(1, Look::Over)},

    {"button1_nr.png", PaintPrimaryButton, kNr},
    {"button1_ov.png", PaintPrimaryButton, kOv},
    {"button2_nr.png", PaintButton, kNr},
    {"button2_ov.png", PaintButton, kOv},
    {"add_nr.png", PaintGhostButton, kNr},
    {"add_ov.png", PaintGhostButton, kOv},
    {"Launch_nr.png", PaintLaunchButton, kNr},
    {"Launch_ov.png", PaintLaunchButton, kOv},

    {"combo2_nr.png", PaintCombo, kNr},
    {"combo2_ov.png", PaintCombo, kOv},
    {"combo3_nr.png", PaintCombo, kNr},
    {"combo3_ov.png", PaintCombo, kOv},

    {"menu_nr.png", PaintMenuItem, Value(0)},
    {"menu_ov.png", PaintMenuItem, Value(0, Look::Over)},
    {"menusub_nr.png", PaintMenuItem, Value(1)},
    {"menusub_ov.png", PaintMenuItem, Value(1, Look::Over)},

    {"header_nr.png", PaintPageHeader, kNr},
    {"header_ov.png", PaintPageHeader, kOv},
    {"header_dn.png", PaintPageHeader, kDn},
    {"header2_nr.png", PaintSectionLabel, kNr},
    {"header2_ov.png", PaintSectionLabel, kOv},
    // A label never means a state, so its down image looks like the normal one.
    {"header2_dn.png", PaintSectionLabel, kNr},

    {"profile_slot_nr.png", PaintProfileTab, kNr},
    {"profile_slot_ov.png", PaintProfileTab, kOv},
    {"profile_slot_check.png", PaintProfileTab, {Look::Checked}},
    {"profile_slot_check_ov.png", PaintProfileTab, {Look::CheckedOver}},

    {"check_nr.png", PaintCheckBox, kNr},
    {"check_ov.png", PaintCheckBox, kOv},
    {"check_dn.png", PaintCheckBox, kDn},
    {"radio_nr.png", PaintRadio, kNr},
    {"radio_ov.png", PaintRadio, kOv},
    {"radio_dn.png", PaintRadio, kDn},

    {"125hz_nr.png", PaintRateButton, Rate("125", Look::Normal)},
    {"125hz_ov.png", PaintRateButton, Rate("125", Look::Over)},
    {"125hz_dn.png", PaintRateButton, Rate("125", Look::Down)},
    {"250hz_nr.png", PaintRateButton, Rate("250", Look::Normal)},
    {"250hz_ov.png", PaintRateButton, Rate("250", Look::Over)},
    {"250hz_dn.png", PaintRateButton, Rate("250", Look::Down)},
    {"500hz_nr.png", PaintRateButton, Rate("500", Look::Normal)},
    {"500hz_ov.png", PaintRateButton, Rate("500", Look::Over)},
    {"500hz_dn.png", PaintRateButton, Rate("500", Look::Down)},
    {"1000hz_nr.png", PaintRateButton, Rate("1000", Look::Normal)},
    {"1000hz_ov.png", PaintRateButton, Rate("1000", Look::Over)},
    {"1000hz_dn.png", PaintRateButton, Rate("1000", Look::Down)},

    {"Slider_bar.png", PaintSliderTrack, Value(0)},
    {"Slider_bar2.png", PaintSliderTrack, Value(1)},
    {"Slider_Circle.png", PaintSliderThumb, kNr},

    {"color_select_nr.png", PaintColorSlot, kNr},
    {"color_select_check.png", PaintColorSlot, {Look::Checked}},
    {"up_nr.png", PaintDirection, Value(0)},
    {"up_ov.png", PaintDirection, Value(0, Look::Over)},
    {"up_check.png", PaintDirection, Value(0, Look::Checked)},
    {"down_nr.png", PaintDirection, Value(1)},
    {"down_ov.png", PaintDirection, Value(1, Look::Over)},
    {"down_check.png", PaintDirection, Value(1, Look::Checked)},

    {"Status_Wired.png", PaintLinkStatus, Value(0)},
    {"Status_Wireless.png", PaintLinkStatus, Value(1)},
    {"Status_BLE.png", PaintLinkStatus, Value(2)},

    {"battery_full.png", PaintBattery, Value(1)},
    {"battery_empty.png", PaintBattery, Value(0)},
    {"battery_charging.png", PaintBattery, Value(2)},
    {"battery_lighting.png", PaintBattery, Value(3)},
    {"battery_green.png", PaintBatteryLegend, Value(0)},
    {"battery_orange.png", PaintBatteryLegend, Value(1)},
    {"battery_red.png", PaintBatteryLegend, Value(2)},

    {"power_manage_3min.png", PaintPowerDial, Value(0)},
    {"power_manage_4min.png", PaintPowerDial, Value(1)},
    {"power_manage_5min.png", PaintPowerDial, Value(2)},
    {"power_manage_6min.png", PaintPowerDial, Value(3)},
    {"power_manage_7min.png", PaintPowerDial, Value(4)},
    {"power_manage_8min.png", PaintPowerDial, Value(5)},
    {"power_manage_9min.png", PaintPowerDial, Value(6)},
    {"power_manage_10min.png", PaintPowerDial, Value(7)},

    {"device name.png", PaintDeviceName, kNr},
    {"Logo pic.png", PaintLogo, kNr},

    {"mouse/mouse_nr.png", PaintMouseTop, kNr},
    {"mouse/mouse_nr2.png", PaintMouseSide, kNr},
    {"mouse/serial_number1.png", PaintButtonNumber, Value(1)},
    {"mouse/serial_number2.png", PaintButtonNumber, Value(2)},
    {"mouse/serial_number3.png", PaintButtonNumber, Value(3)},
    {"mouse/serial_number4.png", PaintButtonNumber, Value(4)},
    {"mouse/serial_number5.png", PaintButtonNumber, Value(5)},
    {"mouse/serial_number6.png", PaintButtonNumber, Value(6)},
    {"mouse/serial_number7.png", PaintButtonNumber, Value(7)},
    {"mouse/serial_number8.png", PaintButtonNumber, Value(8)},
    {"mouse/serial_number9.png", PaintButtonNumber, Value(9)},
    {"mouse/serial_number10.png", PaintButtonNumber, Value(10)},
    {"mouse/serial_number11.png", PaintButtonNumber, Value(11)},
    {"mouse/serial_number12.png", PaintButtonNumber, Value(12)},
    {"mouse/serial_number13.png", PaintButtonNumber, Value(13)},
    {"mouse/serial_number14.png", PaintButtonNumber, Value(14)},
    {"mouse/serial_number15.png", PaintButtonNumber, Value(15)},
    {"mouse/serial_number16.png", PaintButtonNumber, Value(16)},

    {"mouse/dpi_bar_1.png", PaintDpiBar, Value(0)},
    {"mouse/dpi_bar_2.png", PaintDpiBar, Value(1)},
    {"mouse/dpi_level.png", PaintDpiLevel, kNr},

    {"macro_record_nr.png", PaintRecordButton, kNr},
    {"macro_record_dn.png", PaintRecordButton, kDn},
    {"macro_time.png", PaintActionIcon, Value(0)},
    {"macro_up.png", PaintActionIcon, Value(1)},
    {"macro_down.png", PaintActionIcon, Value(2)},
    {"foldr_open.png", PaintFolder, Value(1)},
    {"foldr_close.png", PaintFolder, Value(0)},

    {"scroll_up.png", PaintScrollArrows, Value(0)},
    {"scroll_down.png", PaintScrollArrows, Value(1)},
});

// Together with the manifest's own check that its names are unique, this proves a one-to-one
// match. If the counts are equal, a duplicated job name would leave some manifest name without a
// job, and the inner search would then return false. For that reason, the count test must stay
// alongside the name search.
constexpr bool EveryManifestEntryIsPainted() {
    if (kJobs.size() != kSkinManifest.size()) {
        return false;
    }
    for (const SkinEntry& entry : kSkinManifest) {
        bool found = false;
        for (const SkinJob& job : kJobs) {
            found = found || job.name == entry.name;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}
static_assert(EveryManifestEntryIsPainted(), "every skin file needs exactly one painter");

} // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const SkinJob> SkinJobs() {
    return kJobs;
}

// A linear search that returns the first job with this name. It returns null for any name that is
// not in the table, and RenderSkin turns that null into a failed image.
const SkinJob* FindSkinJob(std::string_view name) {
    for (const SkinJob& job : kJobs) {
        if (job.name == name) {
            return &job;
        }
    }
    return nullptr;
}

} // namespace zelkor9::skins
