/*
 * Defines the default values of a profile and the accessors of ProfileSettings. Options live as
 * key/value text pairs in a fixed order that the Option enum indexes. The setters turn numbers and
 * flags into decimal text, and OptionNumber parses that text back. ResetProfile refills options,
 * buttons, polling rate and both lightings from constant tables and language texts. It then hands
 * the DPI part to ApplySensorDpiDefaults, whose XY values depend on the sensor. CopyMacroInto
 * rebuilds a button's macro from another macro through InsertAction.
 */
#include "model/ProfileSettings.h"

#include "model/TextNumbers.h"
#include "text/TextTable.h"

#include <algorithm>
#include <string_view>

namespace zelkor9 {
namespace {

struct OptionDefault {
    std::u16string_view key;
    std::u16string_view value; // ProfileName takes a language text instead
};

// Row i must be option i of the Option enum, because OptionNumber and the setters index
// OptionPairs by the enum value. The rows also give the order of the option lines in the profile
// file.
constexpr std::array<OptionDefault, kOptionCount> kOptionDefaults{{
    {u"ProfileName", u""},
    {u"GameFile0", u""},
    {u"GameFile1", u""},
    {u"GameFile2", u""},
    {u"DoubleClickSpeed", u"6"},
    {u"PointerSpeed", u"5"},
    {u"AccelerationEnable", u"1"},
    {u"ScrollWheelSpeed", u"2"},
    {u"ScrollWheelPageEnable", u"0"},
    {u"TiltSpeed", u"2"},
    {u"Sensitivity_X", u"4"},
    {u"Sensitivity_Y", u"4"},
    {u"XYSynchronous", u"1"},
    {u"X_DPI", u"1"},
    {u"Y_DPI", u"1"},
    {u"MoveLightingOnOffMode", u"1"},
    {u"PowerDownTime", u"20"},
    {u"LiftDetectionHeight", u"2"},
    {u"KeyDebounce", u"2"},
    {u"MotionWakeup", u"1"},
    {u"AngleSnap", u"0"},
    {u"MotionSync", u"1"},
    {u"RippleControl", u"0"},
}};

// Profile n's default name is language text 85 + n, so profile 2 takes text 87.
constexpr int kProfileNameText = 85;

struct ButtonDefault {
    int text;                 // language text of the name, or -1 for the literal
    std::u16string_view name; // the literal name
    KeyValue value;
};

// Row i is the default of button i. The name comes from a language text when `text` is 0 or more,
// and from the literal otherwise; the three-byte code goes to the mouse unchanged.
constexpr std::array<ButtonDefault, kButtonCount> kButtonDefaults{{
    {20, u"", {0x10, 0x01, 0x00}},
    {21, u"", {0x10, 0x02, 0x00}},
    {22, u"", {0x10, 0x04, 0x00}},
    {40, u"", {0x40, 0x02, 0x00}},
    {41, u"", {0x40, 0x03, 0x00}},
    {26, u"", {0x30, 0x10, 0x02}},
    {75, u"", {0x80, 0x94, 0x01}},
    {-1, u"WIN+D", {0x70, 0x08, 0x07}},
    {-1, u"2", {0x70, 0x00, 0x1F}},
    {-1, u"1", {0x70, 0x00, 0x1E}},
    {23, u"", {0x10, 0x10, 0x00}},
    {-1, u"4", {0x70, 0x00, 0x21}},
    {-1, u"3", {0x70, 0x00, 0x20}},
    {24, u"", {0x10, 0x08, 0x00}},
    {-1, u"6", {0x70, 0x00, 0x23}},
    {-1, u"5", {0x70, 0x00, 0x22}},
}};

// Effects 0 to 9; the reset leaves effect 10 alone.
struct EffectDefault {
    uint8_t direction;
    int colorCount;                               // leading slots in use
    std::array<uint32_t, kColorSlotCount> colors; // RRGGBB
};

constexpr int kResetEffectCount = 10;
constexpr uint8_t kDefaultEffectSpeed = 1;
constexpr uint8_t kDefaultEffectBrightness = 3;

// Row e is effect e. Slots below colorCount are marked selected, and colours past the listed ones
// are 0. Effect 4 therefore has slots 0 and 1 selected with two colours, and every other slot
// unselected with colour 0.
constexpr std::array<EffectDefault, kResetEffectCount> kEffectDefaults{{
    {0, 0, {}},
    {0, 0, {}},
    {1, 0, {}},
    {0, 0, {}},
    {0, 2, {0x00FF00, 0xFA006A}},
    {0, 7, {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF}},
    {0, 1, {0xFF00FF}},
    {0, 0, {}},
    {0, 8, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFA00FA, 0xFFFFFF, 0xFA46FF}},
    {0, 0, {}},
}};

struct SensorLevels {
    uint16_t sensor;
    std::array<uint16_t, kDpiLevelCount> levels;
};

// XY defaults per sensor id, used for both axes. Each value is the raw 16-bit field that the
// profile file writes as four hex digits.
constexpr std::array<SensorLevels, 12> kSensorLevels{{
    {0x3104, {0x04, 0x0F, 0x17, 0x1F, 0x27, 0x29, 0x3A, 0x32}},
    {0x3212, {0x06, 0x0A, 0x0E, 0x16, 0x21, 0x0C, 0x0C, 0x0C}},
    {0x3311, {0x0B, 0x0F, 0x17, 0x1F, 0x3F, 0x7F, 0x7F, 0xE3}},
    {0x3325, {0x0B, 0x0F, 0x17, 0x1F, 0x3F, 0x7F, 0x47, 0x7F}},
    {0x3327, {0x02, 0x06, 0x0E, 0x1E, 0x30, 0x3A, 0x3A, 0x3A}},
    {0x3335, {0x0B, 0x17, 0x1F, 0x3F, 0x63, 0x9F, 0x3B, 0x3B}},
    {0x3360, {0x03, 0x07, 0x0F, 0x1F, 0x31, 0x3B, 0x3B, 0x3B}},
    {0x3389, {0x03, 0x07, 0x0F, 0x1F, 0x31, 0x3B, 0x3B, 0x3B}},
    {0x3370, {0x07, 0x0F, 0x1F, 0x3F, 0x63, 0x77, 0x77, 0x77}},
    {0x3395, {0x0F, 0x17, 0x1F, 0x2F, 0x3F, 0x7F, 0x207, 0x207}},
    {0x3399, {0x07, 0x0F, 0x1F, 0x3F, 0x63, 0x63, 0x63, 0x63}},
    {0x3950, {0x0F, 0x17, 0x1F, 0x2F, 0x3F, 0x7F, 0x257, 0x257}},
}};

constexpr uint8_t kDefaultDpiLevelsEnabled = 0x3F; // levels 1 to 6
constexpr uint8_t kDefaultDpiLevel = 1;            // the second level
// RRGGBB indication colour of each level, in level order.
constexpr std::array<uint32_t, kDpiLevelCount> kDpiLevelColors{
    0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xE26B0A, 0xFFFFFF};

// Bounds check for the int-indexed accessors, which return an empty string outside 0 to
// kOptionCount - 1.
bool ValidOption(int i) {
    return i >= 0 && i < kOptionCount;
}

size_t Index(Option option) {
    return static_cast<size_t>(option);
}

} // namespace

std::u16string ProfileSettings::OptionKey(int i) const {
    return ValidOption(i) ? OptionPairs[static_cast<size_t>(i)].key : std::u16string();
}

std::u16string ProfileSettings::OptionValue(int i) const {
    return ValidOption(i) ? OptionPairs[static_cast<size_t>(i)].value : std::u16string();
}

// The stored text is the only copy of the number, so it is parsed again on each call; the enum
// index is used without a check.
int ProfileSettings::OptionNumber(Option option) const {
    return ParseEntryNumber(OptionPairs[Index(option)].value);
}

void ProfileSettings::SetOptionValue(Option option, std::u16string value) {
    OptionPairs[Index(option)].value = std::move(value);
}

// Numeric options store their decimal text, so 20 becomes "20".
void ProfileSettings::SetPowerDownTime(int value) {
    SetOptionValue(Option::PowerDownTime, DecimalText(value));
}
void ProfileSettings::SetLiftDetectionHeight(int value) {
    SetOptionValue(Option::LiftDetectionHeight, DecimalText(value));
}
void ProfileSettings::SetKeyDebounce(int value) {
    SetOptionValue(Option::KeyDebounce, DecimalText(value));
}
void ProfileSettings::SetScrollWheelSpeed(int value) {
    SetOptionValue(Option::ScrollWheelSpeed, DecimalText(value));
}
void ProfileSettings::SetTiltSpeed(int value) {
    SetOptionValue(Option::TiltSpeed, DecimalText(value));
}
void ProfileSettings::SetPointerSpeed(int value) {
    SetOptionValue(Option::PointerSpeed, DecimalText(value));
}
void ProfileSettings::SetDoubleClickSpeed(int value) {
    SetOptionValue(Option::DoubleClickSpeed, DecimalText(value));
}

// These flag setters test > 0, so they store "1" only for positive values and -1 stores "0".
void ProfileSettings::SetMoveLightingOnOffMode(int value) {
    SetOptionValue(Option::MoveLightingOnOffMode, value > 0 ? u"1" : u"0");
}
void ProfileSettings::SetMotionWakeup(int value) {
    SetOptionValue(Option::MotionWakeup, value > 0 ? u"1" : u"0");
}
void ProfileSettings::SetAngleSnap(int value) {
    SetOptionValue(Option::AngleSnap, value > 0 ? u"1" : u"0");
}
void ProfileSettings::SetMotionSync(int value) {
    SetOptionValue(Option::MotionSync, value > 0 ? u"1" : u"0");
}
void ProfileSettings::SetRippleControl(int value) {
    SetOptionValue(Option::RippleControl, value > 0 ? u"1" : u"0");
}
// This setter and the acceleration setter test != 0 instead, so -1 stores "1" here.
void ProfileSettings::SetScrollWheelPageEnable(int value) {
    SetOptionValue(Option::ScrollWheelPageEnable, value != 0 ? u"1" : u"0");
}
void ProfileSettings::SetAccelerationEnable(int value) {
    SetOptionValue(Option::AccelerationEnable, value != 0 ? u"1" : u"0");
}

// Keys are rewritten as well as values, so a record with wrong keys comes out with the standard
// key of each option.
void ResetProfile(ProfileSettings& record, int profile, const TextTable& texts, uint16_t sensorId) {
    for (size_t i = 0; i < kOptionDefaults.size(); ++i) {
        record.OptionPairs[i].key = kOptionDefaults[i].key;
        record.OptionPairs[i].value = kOptionDefaults[i].value;
    }
    record.OptionPairs[Index(Option::ProfileName)].value = texts[kProfileNameText + profile];

    // A default MacroKey used to clear each button's macro: the count goes to 0, and the name and
    // loop settings take the defaults.
    const MacroKey empty;
    for (size_t i = 0; i < kButtonDefaults.size(); ++i) {
        const ButtonDefault& defaults = kButtonDefaults[i];
        ButtonAssignment& button = record.Buttons[i];
        button.Name = defaults.text >= 0 ? texts[defaults.text] : std::u16string(defaults.name);
        button.URL.clear();
        button.Value = defaults.value;
        button.MacroKeyIndex = 0;
        CopyMacroInto(button, &empty);
    }

    // The polling rate text and its three-byte code are set together, since the file stores both.
    record.PollingRateName = u"500HZ";
    record.PollingRateValue = {2, 0, 0};

    record.Lighting1OffOn = 1;
    record.Lighting1Name = texts[101];
    record.Lighting1ModeValue = {2, 0, 0};
    // Only effects 0 to 9 come from the table; effect 10 keeps its speed, brightness, direction
    // and colours.
    for (size_t e = 0; e < kEffectDefaults.size(); ++e) {
        const EffectDefault& defaults = kEffectDefaults[e];
        record.Lighting1Speed[e] = kDefaultEffectSpeed;
        record.Lighting1Brightness[e] = kDefaultEffectBrightness;
        record.Lighting1Direction[e] = defaults.direction;
        for (size_t slot = 0; slot < kColorSlotCount; ++slot) {
            const bool used = static_cast<int>(slot) < defaults.colorCount;
            record.Lighting1ColorSelected[e][slot] = used ? 1 : 0;
            // Colours past colorCount are still written, as 0 from the table.
            record.Lighting1FixedColor[e][slot] = RgbHex(defaults.colors[slot]);
        }
    }

    // The second lighting starts switched off, with zero speed, brightness and colour.
    record.Lighting2OffOn = 0;
    record.Lighting2Name = texts[100];
    record.Lighting2ModeValue = {1, 0, 0};
    record.Lighting2Speed = 0;
    record.Lighting2Brightness = 0;
    record.Lighting2FixedColor = 0;

    // The DPI fields come last, from the sensor table.
    ApplySensorDpiDefaults(record, sensorId);
}

// Linear search in which the first match wins. The pointer refers to the static table, so it stays
// valid; nullptr means the sensor has no row.
const std::array<uint16_t, kDpiLevelCount>* SensorDefaultLevels(uint16_t sensorId) {
    for (const SensorLevels& row : kSensorLevels) {
        if (row.sensor == sensorId) {
            return &row.levels;
        }
    }
    return nullptr;
}

// Enable bits, current level, colours, angle snap and lift detection are always reset. The XY
// values are reset only for a known sensor, so an unknown sensor keeps the record's current XY
// values.
void ApplySensorDpiDefaults(ProfileSettings& record, uint16_t sensorId) {
    record.DPIOffOnFlagValue = kDefaultDpiLevelsEnabled;
    if (const auto* levels = SensorDefaultLevels(sensorId)) {
        record.XYSettingValueX = *levels;
        record.XYSettingValueY = *levels;
    }
    record.CurrentDPILevelValue = kDefaultDpiLevel;
    for (size_t level = 0; level < kDpiLevelColors.size(); ++level) {
        record.DPILevelIndication[level] = RgbHex(kDpiLevelColors[level]);
    }
    record.AngleSnapValue = 0;
    record.LiftDetectionValue = 1;
}

// Returns nullptr for an index outside 0 to kButtonCount - 1.
ButtonAssignment* ButtonAt(ProfileSettings& record, int i) {
    return i >= 0 && i < kButtonCount ? &record.Buttons[static_cast<size_t>(i)] : nullptr;
}

const ButtonAssignment* ButtonAt(const ProfileSettings& record, int i) {
    return i >= 0 && i < kButtonCount ? &record.Buttons[static_cast<size_t>(i)] : nullptr;
}

// A null source only clears the count and leaves the name and loop settings as they were.
// Otherwise the fields are copied and the actions are added again one by one with InsertAction at
// positions 0, 1, 2 and on, starting from a count of 0.
void CopyMacroInto(ButtonAssignment& assignment, const MacroKey* source) {
    MacroKey& macro = assignment.Macro;
    // A source that is this very macro must survive its count being cleared.
    const MacroKey aliased = source == &macro ? macro : MacroKey();
    const MacroKey* from = source == &macro ? &aliased : source;
    macro.MacroActionNum = 0;
    if (from == nullptr) {
        return;
    }
    macro.name = from->name;
    macro.MacroKeyIndex = from->MacroKeyIndex;
    macro.MacroKeyLoopType = from->MacroKeyLoopType;
    macro.MacroKeyLoopNum = from->MacroKeyLoopNum;
    macro.MacroCommandActionNum = from->MacroCommandActionNum;
    // At most kMaxActions actions are copied, so a source claiming 300 copies 250.
    const uint32_t count = std::min<uint32_t>(from->MacroActionNum, MacroKey::kMaxActions);
    for (uint32_t i = 0; i < count; ++i) {
        macro.InsertAction(static_cast<int>(i), from->actions[i]);
    }
}

} // namespace zelkor9
