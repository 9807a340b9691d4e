#pragma once

#include "macro/MacroKey.h"
#include "model/KeyCodes.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelkor9 {

class TextTable;

inline constexpr int kProfileCount = 5;
inline constexpr int kButtonCount = 16;
inline constexpr int kOptionCount = 23;
inline constexpr int kLightingEffectCount = 11;
inline constexpr int kColorSlotCount = 10;
inline constexpr int kDpiLevelCount = 8;

// A colour in the layout the mouse and the files use: red in bits 0-7, green in 8-15, blue
// in 16-23, bits 24-31 zero.
using Color = uint32_t;

constexpr Color MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<Color>(red) | (static_cast<Color>(green) << 8) |
           (static_cast<Color>(blue) << 16);
}
// The colour written as RRGGBB in the files and tables, e.g. RgbHex(0xFA006A).
constexpr Color RgbHex(uint32_t rrggbb) {
    return MakeColor(static_cast<uint8_t>(rrggbb >> 16), static_cast<uint8_t>(rrggbb >> 8),
                     static_cast<uint8_t>(rrggbb));
}
constexpr uint8_t ColorRed(Color color) {
    return static_cast<uint8_t>(color);
}
constexpr uint8_t ColorGreen(Color color) {
    return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t ColorBlue(Color color) {
    return static_cast<uint8_t>(color >> 16);
}

// Positions of the option pairs. Every consumer addresses a pair by its position; the key
// text stored beside the value is only carried to and from the profile file.
enum class Option : int {
    ProfileName = 0,
    GameFile0,
    GameFile1,
    GameFile2,
    DoubleClickSpeed,
    PointerSpeed,
    AccelerationEnable,
    ScrollWheelSpeed,
    ScrollWheelPageEnable,
    TiltSpeed,
    Sensitivity_X,
    Sensitivity_Y,
    XYSynchronous,
    X_DPI,
    Y_DPI,
    MoveLightingOnOffMode,
    PowerDownTime,
    LiftDetectionHeight,
    KeyDebounce,
    MotionWakeup,
    AngleSnap,
    MotionSync,
    RippleControl = 22,
};

struct OptionPair {
    std::u16string key;
    std::u16string value;

    friend bool operator==(const OptionPair&, const OptionPair&) = default;
};

// The function of one button and, for a macro, the button's own copy of the macro. Only the
// copy's name, action count and action slots belong to the profile.
struct ButtonAssignment {
    std::u16string Name;
    std::u16string URL;
    KeyValue Value;
    uint32_t MacroKeyIndex = 0;
    MacroKey Macro;

    friend bool operator==(const ButtonAssignment&, const ButtonAssignment&) = default;
};

// Everything the program keeps of one profile. A new record is all zero and empty; it gets
// its defaults from ResetProfile.
struct ProfileSettings {
    std::array<OptionPair, kOptionCount> OptionPairs;
    std::array<ButtonAssignment, kButtonCount> Buttons;

    std::u16string PollingRateName;
    std::array<uint8_t, 3> PollingRateValue{}; // byte 0: rate index 0 to 6

    uint8_t Lighting1OffOn = 0;
    std::u16string Lighting1Name;
    std::array<uint8_t, 3> Lighting1ModeValue{}; // byte 0: effect number 0 to 10
    std::array<uint8_t, kLightingEffectCount> Lighting1Speed{};
    std::array<uint8_t, kLightingEffectCount> Lighting1Brightness{};
    std::array<std::array<uint8_t, kColorSlotCount>, kLightingEffectCount> Lighting1ColorSelected{};
    std::array<std::array<Color, kColorSlotCount>, kLightingEffectCount> Lighting1FixedColor{};
    std::array<uint8_t, kLightingEffectCount> Lighting1Direction{};

    // A second lighting zone: reset, stored and loaded, never shown nor sent.
    uint8_t Lighting2OffOn = 0;
    std::u16string Lighting2Name;
    std::array<uint8_t, 3> Lighting2ModeValue{};
    uint8_t Lighting2Speed = 0;
    uint8_t Lighting2Brightness = 0;
    Color Lighting2FixedColor = 0;

    uint8_t DPIOffOnFlagValue = 0;                          // bit k: level k+1 enabled
    std::array<uint16_t, kDpiLevelCount> XYSettingValueX{}; // indices into the sensor's DPI table
    std::array<uint16_t, kDpiLevelCount> XYSettingValueY{};
    uint8_t CurrentDPILevelValue = 0; // 0-based
    std::array<Color, kDpiLevelCount> DPILevelIndication{};
    // Carried in the profile file only; the mouse gets the options AngleSnap and
    // LiftDetectionHeight.
    uint8_t AngleSnapValue = 0;
    uint8_t LiftDetectionValue = 0;

    // Copies of the texts of pair i; empty for i outside 0..22.
    std::u16string OptionKey(int i) const;
    std::u16string OptionValue(int i) const;
    std::u16string OptionValue(Option option) const {
        return OptionValue(static_cast<int>(option));
    }
    // The value read as a decimal number: leading digits (after blanks and a sign), 0 when
    // there are none.
    int OptionNumber(Option option) const;

    // Integer options, stored as "%d".
    void SetPowerDownTime(int value);
    void SetLiftDetectionHeight(int value);
    void SetKeyDebounce(int value);
    void SetScrollWheelSpeed(int value);
    void SetTiltSpeed(int value);
    void SetPointerSpeed(int value);
    void SetDoubleClickSpeed(int value);

    // Options sent to the mouse as flags: "1" for a value above 0, else "0".
    void SetMoveLightingOnOffMode(int value);
    void SetMotionWakeup(int value);
    void SetAngleSnap(int value);
    void SetMotionSync(int value);
    void SetRippleControl(int value);
    // Options shown as check box or radio state: "1" for any non-zero value, else "0".
    void SetScrollWheelPageEnable(int value);
    void SetAccelerationEnable(int value);

    void SetOptionValue(Option option, std::u16string value);

    friend bool operator==(const ProfileSettings&, const ProfileSettings&) = default;
};

// The five profiles, indexed by profile number 0 to 4.
using ProfileTable = std::array<ProfileSettings, kProfileCount>;

// Puts `record` into the default state of profile `profile`, naming it with language text
// 85 + profile of `texts`, and ends with ApplySensorDpiDefaults. Effect 10 of lighting
// block 1 is left as it is.
void ResetProfile(ProfileSettings& record, int profile, const TextTable& texts, uint16_t sensorId);

// Sets the DPI block to the defaults of `sensorId`. The X and Y levels come from the
// sensor's row; for a sensor without a row they keep their values.
void ApplySensorDpiDefaults(ProfileSettings& record, uint16_t sensorId);

// The default X/Y table indices of levels 1 to 8 for `sensorId`, or nullptr.
const std::array<uint16_t, kDpiLevelCount>* SensorDefaultLevels(uint16_t sensorId);

// The assignment of button i, or nullptr for i outside 0..15.
ButtonAssignment* ButtonAt(ProfileSettings& record, int i);
const ButtonAssignment* ButtonAt(const ProfileSettings& record, int i);

// Makes the assignment's macro a copy of `source`: the action count drops to 0; without a
// source nothing else changes. Otherwise name, index, loop settings and command count are
// copied and the source's actions inserted one by one, so the count ends equal to the
// source's. Slots beyond the count are not cleared.
void CopyMacroInto(ButtonAssignment& assignment, const MacroKey* source);

} // namespace zelkor9
