#pragma once

// Every image file of the skins folder, with its pixel size. The skin generator draws exactly
// these files; the windows load them by these names (AppDir + "skins/" + name).
//
// Sizes are design pixels (the windows multiply them by the screen scale). Dialog frames and
// backgrounds have the design size of the window they fill. Where a window fixes a control's
// rectangle, the image has that rectangle's size; where it does not (most of the main
// window), the size below is the control's size to lay it out with.

#include <array>
#include <cstddef>
#include <string_view>

namespace zelkor9::skins {

struct SkinEntry {
    std::string_view name; // relative to the skins folder, '/' between folders
    int width;
    int height;
};

enum class SkinFormat { Png, Bmp, Unknown };

constexpr SkinFormat FormatOf(std::string_view name) {
    if (name.ends_with(".png")) {
        return SkinFormat::Png;
    }
    if (name.ends_with(".bmp")) {
        return SkinFormat::Bmp;
    }
    return SkinFormat::Unknown;
}

inline constexpr auto kSkinManifest = std::to_array<SkinEntry>({
    // Window backgrounds and dialog frames (opaque bitmaps at their window's design size).
    {"Frame_main.bmp", 1127, 740},           // main window background
    {"Frame_palette.bmp", 500, 291},         // colour palette dialog: picked from by pixel
    {"Frame_Lighting_Setting.bmp", 230, 82}, // main window: every panel box, stretched
    {"Frame_common.bmp", 429, 140},          // add/edit profile, firmware reset, shortcut
    {"Frame_launch.bmp", 429, 140},          // program launch dialog
    {"Frame_pairing.bmp", 429, 200},         // pairing dialog
    {"Frame_progress_nr.bmp", 429, 140},     // progress dialog, empty bar
    {"Frame_progress_ov.bmp", 429, 140},     // progress dialog, its rows 66-78 are the bar
    {"Frame_warning.bmp", 319, 102},         // attention dialog and the five macro dialogs
    {"Frame_DPI.bmp", 429, 140},             // DPI value dialog
    {"Frame_DPI_Sync.bmp", 429, 200},        // DPI X/Y dialog
    {"Frame_Macro_Manager.bmp", 528, 365},   // macro manager and macro select dialog

    // Application icon: window icon and notification-area icon.
    {"app_icon.png", 64, 64},

    // Title-bar buttons: close of every dialog and of the main window, minimise.
    {"exit_nr.png", 15, 15},
    {"exit_ov.png", 15, 15},
    {"min_nr.png", 15, 15},
    {"min_ov.png", 15, 15},

    // Push buttons. button2: OK/Cancel of the dialogs, and on the main window apply, reset,
    // profile list and pairing. button1: the main window's macro manager button. add: the
    // main window's four profile operations (edit, export, import, add). Launch: browse in
    // the program launch dialog.
    {"button1_nr.png", 150, 28},
    {"button1_ov.png", 150, 28},
    {"button2_nr.png", 69, 20},
    {"button2_ov.png", 69, 20},
    {"add_nr.png", 52, 22},
    {"add_ov.png", 52, 22},
    {"Launch_nr.png", 28, 22},
    {"Launch_ov.png", 28, 22},

    // Combo buttons. combo2: the 16 button-function boxes, the profile menu and the polling
    // rate box of the main window. combo3: the lighting effect box, and the insert-action
    // button of the macro manager.
    {"combo2_nr.png", 190, 25},
    {"combo2_ov.png", 190, 25},
    {"combo3_nr.png", 189, 25},
    {"combo3_ov.png", 189, 25},

    // Popup menu items of every popup menu; menusub marks an item that opens a submenu.
    {"menu_nr.png", 160, 22},
    {"menu_ov.png", 160, 22},
    {"menusub_nr.png", 160, 22},
    {"menusub_ov.png", 160, 22},

    // Main window: page headers of the right-hand column (down = page open), and the
    // section labels of the left column (header2_nr is also the heading row of the profile
    // chooser popup).
    {"header_nr.png", 262, 25},
    {"header_ov.png", 262, 25},
    {"header_dn.png", 262, 25},
    {"header2_nr.png", 230, 25},
    {"header2_ov.png", 230, 25},
    {"header2_dn.png", 230, 25},

    // Main window: profile tabs (normal, pointer over, selected, selected with the pointer).
    {"profile_slot_nr.png", 110, 30},
    {"profile_slot_ov.png", 110, 30},
    {"profile_slot_check.png", 110, 30},
    {"profile_slot_check_ov.png", 110, 30},

    // Check boxes: DPI level switches, motion and power options, acceleration (main window),
    // record-delays box (macro manager), modifier boxes (shortcut dialog), XY Sync.
    {"check_nr.png", 11, 11},
    {"check_ov.png", 11, 11},
    {"check_dn.png", 11, 11},

    // Radio buttons: seven polling rates, lift-off distance, wheel mode (main window), loop
    // type (macro manager).
    {"radio_nr.png", 15, 15},
    {"radio_ov.png", 15, 15},
    {"radio_dn.png", 15, 15},

    // Main window, polling rate page: the four rate buttons (down = checked).
    {"125hz_nr.png", 56, 24},
    {"125hz_ov.png", 56, 24},
    {"125hz_dn.png", 56, 24},
    {"250hz_nr.png", 56, 24},
    {"250hz_ov.png", 56, 24},
    {"250hz_dn.png", 56, 24},
    {"500hz_nr.png", 56, 24},
    {"500hz_ov.png", 56, 24},
    {"500hz_dn.png", 56, 24},
    {"1000hz_nr.png", 56, 24},
    {"1000hz_ov.png", 56, 24},
    {"1000hz_dn.png", 56, 24},

    // Horizontal sliders. Slider_bar: track of the lighting speed and brightness sliders, the
    // key debounce slider and the DPI dialogs' sliders; Slider_bar2: track of the pointer
    // page's sliders; Slider_Circle: the thumb of all of them.
    {"Slider_bar.png", 145, 3},
    {"Slider_bar2.png", 200, 4},
    {"Slider_Circle.png", 13, 13},

    // Main window, lighting page: colour slots (frame around the swatch) and the two
    // direction buttons.
    {"color_select_nr.png", 21, 20},
    {"color_select_check.png", 21, 20},
    {"up_nr.png", 29, 18},
    {"up_ov.png", 29, 18},
    {"up_check.png", 29, 18},
    {"down_nr.png", 29, 18},
    {"down_ov.png", 29, 18},
    {"down_check.png", 29, 18},

    // Main window: link in use.
    {"Status_Wired.png", 24, 24},
    {"Status_Wireless.png", 24, 24},
    {"Status_BLE.png", 24, 24},

    // Main window: battery gauge (the fill runs from 7 px below the top over 50 rows) and
    // its charging bolt, and the three legend marks.
    {"battery_full.png", 28, 60},
    {"battery_empty.png", 28, 60},
    {"battery_charging.png", 28, 60},
    {"battery_lighting.png", 28, 60},
    {"battery_green.png", 24, 12},
    {"battery_orange.png", 24, 12},
    {"battery_red.png", 24, 12},

    // Main window: power-down dial, one image per selected sector; sector i (0 to 7, for
    // 1, 2, 3, 4, 5, 8, 10 and 20 minutes) is power_manage_<i + 3>min.png.
    {"power_manage_3min.png", 138, 76},
    {"power_manage_4min.png", 138, 76},
    {"power_manage_5min.png", 138, 76},
    {"power_manage_6min.png", 138, 76},
    {"power_manage_7min.png", 138, 76},
    {"power_manage_8min.png", 138, 76},
    {"power_manage_9min.png", 138, 76},
    {"power_manage_10min.png", 138, 76},

    // Main window: product name and logo.
    {"device name.png", 260, 44},
    {"Logo pic.png", 44, 44},

    // Main window: the mouse seen from above (buttons 1 to 7) and from its left side
    // (buttons 8 to 16), and the number marks of the 16 buttons placed on it.
    {"mouse/mouse_nr.png", 400, 400},
    {"mouse/mouse_nr2.png", 400, 400},
    {"mouse/serial_number1.png", 18, 18},
    {"mouse/serial_number2.png", 18, 18},
    {"mouse/serial_number3.png", 18, 18},
    {"mouse/serial_number4.png", 18, 18},
    {"mouse/serial_number5.png", 18, 18},
    {"mouse/serial_number6.png", 18, 18},
    {"mouse/serial_number7.png", 18, 18},
    {"mouse/serial_number8.png", 18, 18},
    {"mouse/serial_number9.png", 18, 18},
    {"mouse/serial_number10.png", 18, 18},
    {"mouse/serial_number11.png", 18, 18},
    {"mouse/serial_number12.png", 18, 18},
    {"mouse/serial_number13.png", 18, 18},
    {"mouse/serial_number14.png", 18, 18},
    {"mouse/serial_number15.png", 18, 18},
    {"mouse/serial_number16.png", 18, 18},

    // Main window, DPI page: background and fill of the level sliders and of the value bars
    // drawn over them (filled from the bottom), and the level buttons: three cells side by
    // side (normal, pointer over, highlighted), the DPI number drawn over their top 11 rows.
    {"mouse/dpi_bar_1.png", 12, 110},
    {"mouse/dpi_bar_2.png", 12, 110},
    {"mouse/dpi_level.png", 90, 24},

    // Macro manager: record button (normal and over / recording), the action icons of the
    // action list (drawn 3 px below the row top, 15 px left of the text), and the folder
    // icons of the macro tree (also in the macro select dialog).
    {"macro_record_nr.png", 90, 18},
    {"macro_record_dn.png", 90, 18},
    {"macro_time.png", 14, 14},
    {"macro_up.png", 14, 14},
    {"macro_down.png", 14, 14},
    {"foldr_open.png", 18, 18},
    {"foldr_close.png", 18, 18},

    // Scroll bars of the macro tree and action list: three frames of 18 x 18 side by side
    // (normal, pointer over, pressed).
    {"scroll_up.png", 54, 18},
    {"scroll_down.png", 54, 18},
});

constexpr const SkinEntry* FindSkin(std::string_view name) {
    for (const SkinEntry& entry : kSkinManifest) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

namespace detail {

constexpr bool ManifestIsSound() {
    for (std::size_t i = 0; i < kSkinManifest.size(); ++i) {
        const SkinEntry& entry = kSkinManifest[i];
        if (entry.width <= 0 || entry.height <= 0 || FormatOf(entry.name) == SkinFormat::Unknown) {
            return false;
        }
        for (std::size_t j = i + 1; j < kSkinManifest.size(); ++j) {
            if (kSkinManifest[j].name == entry.name) {
                return false;
            }
        }
    }
    return true;
}

} // namespace detail

static_assert(detail::ManifestIsSound(), "skin names must be unique .png/.bmp files with a size");

} // namespace zelkor9::skins
