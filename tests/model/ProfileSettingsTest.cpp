/*
 * Tests the in-memory profile record and its link to the controls. ResetProfile and
 * ApplySensorDpiDefaults are checked for every default they set and every field they leave alone.
 * The setters and OptionNumber are checked for how numbers become option text and back.
 * ShowProfileControls turns a record and an incoming radio mask into a ProfileControlState,
 * CaptureProfile writes such a state back into a record, and a show followed by a capture must
 * leave the option texts unchanged. ButtonAt and CopyMacroInto are checked for index bounds and
 * macro copies.
 */
#include "model/ProfileSettings.h"

#include "model/ProfileControls.h"
#include "tests/model/SettingsTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::NumberedTexts;

struct OptionCase {
    std::u16string_view key;
    std::u16string_view value;
};

// Reset options in record order. ProfileName is T88 because the reset below is profile 3, and 85
// plus 3 is 88.
constexpr OptionCase kDefaultOptions[kOptionCount] = {
    {u"ProfileName", u"T88"},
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
};

struct ButtonCase {
    std::u16string_view name;
    KeyValue value;
};

// Reset names and values of the 16 buttons, in order. The digit buttons hold keyboard values whose
// usage matches the digit keys in KeyCodes, so '1' holds 0x1E, the usage given for VK 0x31.
constexpr ButtonCase kDefaultButtons[kButtonCount] = {
    {u"T20", {0x10, 0x01, 0x00}}, {u"T21", {0x10, 0x02, 0x00}},   {u"T22", {0x10, 0x04, 0x00}},
    {u"T40", {0x40, 0x02, 0x00}}, {u"T41", {0x40, 0x03, 0x00}},   {u"T26", {0x30, 0x10, 0x02}},
    {u"T75", {0x80, 0x94, 0x01}}, {u"WIN+D", {0x70, 0x08, 0x07}}, {u"2", {0x70, 0x00, 0x1F}},
    {u"1", {0x70, 0x00, 0x1E}},   {u"T23", {0x10, 0x10, 0x00}},   {u"4", {0x70, 0x00, 0x21}},
    {u"3", {0x70, 0x00, 0x20}},   {u"T24", {0x10, 0x08, 0x00}},   {u"6", {0x70, 0x00, 0x23}},
    {u"5", {0x70, 0x00, 0x22}},
};

TEST(ResetProfile, PutsEveryFieldIntoItsDefault) {
    const TextTable texts = NumberedTexts();
    ProfileSettings record;
    // Effect 10 and stale macro state must be handled as the reset defines.
    record.Lighting1Speed[10] = 9;
    record.Lighting1Brightness[10] = 8;
    record.Lighting1Direction[10] = 1;
    record.Lighting1ColorSelected[10][3] = 1;
    record.Lighting1FixedColor[10][3] = 0x123456;
    record.Buttons[4].URL = u"http://x";
    record.Buttons[4].MacroKeyIndex = 9;
    record.Buttons[4].Macro.name = u"old";
    record.Buttons[4].Macro.MacroActionNum = 3;

    // Profile 3 on sensor 0x3311, applied over a record dirtied above, so every reset field has to
    // be written.
    ResetProfile(record, 3, texts, 0x3311);

    for (int i = 0; i < kOptionCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.OptionKey(i), kDefaultOptions[i].key);
        EXPECT_EQ(record.OptionValue(i), kDefaultOptions[i].value);
    }
    for (int i = 0; i < kButtonCount; ++i) {
        SCOPED_TRACE(i);
        const ButtonAssignment& button = record.Buttons[static_cast<size_t>(i)];
        EXPECT_EQ(button.Name, kDefaultButtons[i].name);
        EXPECT_EQ(button.Value, kDefaultButtons[i].value);
        EXPECT_EQ(button.URL, u"");
        EXPECT_EQ(button.MacroKeyIndex, 0u);
        EXPECT_EQ(button.Macro.name, u"");
        EXPECT_EQ(button.Macro.MacroActionNum, 0u);
    }
    EXPECT_EQ(record.PollingRateName, u"500HZ");
    EXPECT_EQ(record.PollingRateValue, (std::array<uint8_t, 3>{2, 0, 0}));
    EXPECT_EQ(record.Lighting1OffOn, 1);
    EXPECT_EQ(record.Lighting1Name, u"T101");
    EXPECT_EQ(record.Lighting1ModeValue, (std::array<uint8_t, 3>{2, 0, 0}));

    struct EffectCase {
        int effect;
        uint8_t direction;
        std::vector<uint32_t> colors; // slots in use, RRGGBB
    };
    // Per effect of the reset: direction is 1 only on effect 2, and the listed colours fill the
    // selected slots from slot 0. So effect 4 selects slots 0 and 1 and leaves slots 2 to 9
    // unselected and black.
    const EffectCase effects[] = {
        {0, 0, {}},
        {1, 0, {}},
        {2, 1, {}},
        {3, 0, {}},
        {4, 0, {0x00FF00, 0xFA006A}},
        {5, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF}},
        {6, 0, {0xFF00FF}},
        {7, 0, {}},
        {8, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFA00FA, 0xFFFFFF, 0xFA46FF}},
        {9, 0, {}},
    };
    for (const auto& c : effects) {
        SCOPED_TRACE(c.effect);
        const auto e = static_cast<size_t>(c.effect);
        // Every reset effect gets speed 1 and brightness 3.
        EXPECT_EQ(record.Lighting1Speed[e], 1);
        EXPECT_EQ(record.Lighting1Brightness[e], 3);
        EXPECT_EQ(record.Lighting1Direction[e], c.direction);
        for (size_t slot = 0; slot < kColorSlotCount; ++slot) {
            const bool used = slot < c.colors.size();
            EXPECT_EQ(record.Lighting1ColorSelected[e][slot], used ? 1 : 0) << slot;
            EXPECT_EQ(record.Lighting1FixedColor[e][slot], used ? RgbHex(c.colors[slot]) : 0u)
                << slot;
        }
    }
    // Effect 10 keeps the values set before the reset, since only effects 0 to 9 are reset.
    EXPECT_EQ(record.Lighting1Speed[10], 9);
    EXPECT_EQ(record.Lighting1Brightness[10], 8);
    EXPECT_EQ(record.Lighting1Direction[10], 1);
    EXPECT_EQ(record.Lighting1ColorSelected[10][3], 1);
    EXPECT_EQ(record.Lighting1FixedColor[10][3], 0x123456u);

    EXPECT_EQ(record.Lighting2OffOn, 0);
    EXPECT_EQ(record.Lighting2Name, u"T100");
    EXPECT_EQ(record.Lighting2ModeValue, (std::array<uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ(record.Lighting2Speed, 0);
    EXPECT_EQ(record.Lighting2Brightness, 0);
    EXPECT_EQ(record.Lighting2FixedColor, 0u);
    // X levels take the sensor's default row; the Y axis is covered in the ApplySensorDpiDefaults
    // test below.
    EXPECT_EQ(record.XYSettingValueX, *SensorDefaultLevels(0x3311));
    EXPECT_EQ(record.DPIOffOnFlagValue, 0x3F);
}

TEST(ResetProfile, WithoutLanguageTheNamesAreEmpty) {
    const TextTable none;
    ProfileSettings record;
    ResetProfile(record, 3, none, 0x3311);
    EXPECT_EQ(record.OptionValue(Option::ProfileName), u"");
    EXPECT_EQ(record.Buttons[0].Name, u"");
    EXPECT_EQ(record.Buttons[7].Name, u"WIN+D") << "literal names need no language";
    EXPECT_EQ(record.Lighting1Name, u"");
}

// Known sensors get the same row on both axes. For an unknown id, here 0x1234 and 0, both axes
// keep their previous levels. In every case, the flag byte, current level, level colours, angle
// snap and lift detection are reset.
TEST(ApplySensorDpiDefaults, SetsTheSensorsRowOrKeepsLevelsOfAnUnknownSensor) {
    using Levels = std::array<uint16_t, kDpiLevelCount>;
    const Levels previousX{1, 2, 3, 4, 5, 6, 7, 8};
    const Levels previousY{11, 12, 13, 14, 15, 16, 17, 18};
    struct Case {
        uint16_t sensor;
        Levels x;
        Levels y;
    };
    const Case cases[] = {
        {0x3104, {0x04, 0x0F, 0x17, 0x1F, 0x27, 0x29, 0x3A, 0x32}, {}},
        {0x3212, {0x06, 0x0A, 0x0E, 0x16, 0x21, 0x0C, 0x0C, 0x0C}, {}},
        {0x3311, {0x0B, 0x0F, 0x17, 0x1F, 0x3F, 0x7F, 0x7F, 0xE3}, {}},
        {0x3395, {0x0F, 0x17, 0x1F, 0x2F, 0x3F, 0x7F, 0x207, 0x207}, {}},
        {0x3399, {0x07, 0x0F, 0x1F, 0x3F, 0x63, 0x63, 0x63, 0x63}, {}},
        {0x3950, {0x0F, 0x17, 0x1F, 0x2F, 0x3F, 0x7F, 0x257, 0x257}, {}},
        {0x1234, previousX, previousY},
        {0x0000, previousX, previousY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensor);
        ProfileSettings record;
        record.XYSettingValueX = previousX;
        record.XYSettingValueY = previousY;
        record.DPIOffOnFlagValue = 0xFF;
        record.CurrentDPILevelValue = 7;
        record.AngleSnapValue = 5;
        record.LiftDetectionValue = 6;
        ApplySensorDpiDefaults(record, c.sensor);
        // A non-null SensorDefaultLevels marks a known sensor, which decides the expected Y row.
        const bool known = SensorDefaultLevels(c.sensor) != nullptr;
        EXPECT_EQ(record.XYSettingValueX, c.x);
        EXPECT_EQ(record.XYSettingValueY, known ? c.x : c.y);
        EXPECT_EQ(record.DPIOffOnFlagValue, 0x3F);
        EXPECT_EQ(record.CurrentDPILevelValue, 1);
        EXPECT_EQ(record.DPILevelIndication,
                  (std::array<Color, kDpiLevelCount>{
                      RgbHex(0xFF0000), RgbHex(0x0000FF), RgbHex(0x00FF00), RgbHex(0xFFFF00),
                      RgbHex(0x00FFFF), RgbHex(0xFF00FF), RgbHex(0xE26B0A), RgbHex(0xFFFFFF)}));
        EXPECT_EQ(record.AngleSnapValue, 0);
        EXPECT_EQ(record.LiftDetectionValue, 1);
    }
    // RgbHex turns 0xRRGGBB into the stored order by swapping the outer bytes, so E2 and 0A change
    // places.
    EXPECT_EQ(RgbHex(0xE26B0A), 0x0A6BE2u) << "red sits in the low byte";
}

TEST(ProfileSettings, SettersStoreDecimalsAndFlagsByTheirRules) {
    using Setter = void (ProfileSettings::*)(int);
    struct Case {
        Setter set;
        Option option;
        int value;
        std::u16string_view text;
    };
    const Case cases[] = {
        // Flags sent to the mouse: only a positive value switches them on.
        {&ProfileSettings::SetAngleSnap, Option::AngleSnap, -1, u"0"},
        {&ProfileSettings::SetAngleSnap, Option::AngleSnap, 2, u"1"},
        {&ProfileSettings::SetMoveLightingOnOffMode, Option::MoveLightingOnOffMode, INT_MIN, u"0"},
        {&ProfileSettings::SetMotionWakeup, Option::MotionWakeup, 0, u"0"},
        {&ProfileSettings::SetMotionSync, Option::MotionSync, 1, u"1"},
        {&ProfileSettings::SetRippleControl, Option::RippleControl, -7, u"0"},
        // Flags of the window: any non-zero value.
        {&ProfileSettings::SetAccelerationEnable, Option::AccelerationEnable, -1, u"1"},
        {&ProfileSettings::SetAccelerationEnable, Option::AccelerationEnable, 0, u"0"},
        {&ProfileSettings::SetScrollWheelPageEnable, Option::ScrollWheelPageEnable, -3, u"1"},
        // Integers as "%d".
        {&ProfileSettings::SetPowerDownTime, Option::PowerDownTime, -5, u"-5"},
        {&ProfileSettings::SetKeyDebounce, Option::KeyDebounce, INT_MIN, u"-2147483648"},
        {&ProfileSettings::SetLiftDetectionHeight, Option::LiftDetectionHeight, 1, u"1"},
        {&ProfileSettings::SetScrollWheelSpeed, Option::ScrollWheelSpeed, 10, u"10"},
        {&ProfileSettings::SetTiltSpeed, Option::TiltSpeed, INT_MAX, u"2147483647"},
        {&ProfileSettings::SetPointerSpeed, Option::PointerSpeed, 0, u"0"},
        {&ProfileSettings::SetDoubleClickSpeed, Option::DoubleClickSpeed, 11, u"11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.option));
        ProfileSettings record;
        (record.*c.set)(c.value);
        EXPECT_EQ(record.OptionValue(c.option), c.text);
        // A fresh record has every option value empty, so any other non-empty value would mean the
        // setter wrote outside its own pair.
        for (int i = 0; i < kOptionCount; ++i) {
            if (i != static_cast<int>(c.option)) {
                EXPECT_EQ(record.OptionValue(i), u"") << "only its own pair changes: " << i;
            }
        }
    }
}

// OptionNumber reads a leading decimal integer: 12ms gives 12, abc and the empty text give 0, and
// -4 keeps its sign.
TEST(ProfileSettings, NumericReaderAndAccessorsOutsideTheTable) {
    struct Case {
        std::u16string_view text;
        int number;
    };
    const Case cases[] = {{u"20", 20}, {u"12ms", 12}, {u"abc", 0}, {u"", 0}, {u"-4", -4}};
    ProfileSettings record;
    for (const auto& c : cases) {
        record.SetOptionValue(Option::KeyDebounce, std::u16string(c.text));
        EXPECT_EQ(record.OptionNumber(Option::KeyDebounce), c.number)
            << std::string(c.text.begin(), c.text.end());
    }
    // Index 22 is the last of the 23 options.
    record.OptionPairs[22] = {u"k", u"v"};
    EXPECT_EQ(record.OptionKey(22), u"k");
    // Indexes -1 and 23 fall outside the options and read as empty text.
    EXPECT_EQ(record.OptionValue(-1), u"");
    EXPECT_EQ(record.OptionKey(23), u"");
    EXPECT_EQ(record.OptionValue(23), u"");
}

ProfileControlState SampleState() {
    // Each radio group gets one bit: page scrolling, low lift detection and direction 1.
    // dpiLevelEnabled turns on levels 0, 2 and 7.
    ProfileControlState state;
    state.radioMask = ProfileRadio::kScrollWheelPage | ProfileRadio::kLiftDetectionLow |
                      ProfileRadio::kDirection1;
    state.moveLighting = false;
    state.motionWakeup = true;
    state.angleSnap = true;
    state.motionSync = false;
    state.rippleControl = true;
    state.acceleration = false;
    state.dpiLevelEnabled = {true, false, true, false, false, false, false, true};
    state.scrollWheelSpeed = 7;
    state.tiltSpeed = 8;
    state.pointerSpeed = 9;
    state.doubleClickSpeed = 10;
    state.keyDebounce = 4;
    state.powerDownTime = 30;
    state.currentDpiLevel = 5;
    state.lightingSpeed = 2;
    state.lightingBrightness = 0;
    return state;
}

TEST(CaptureProfile, StoresTheControlsIntoTheOptionsAndDpiBlock) {
    const TextTable texts = NumberedTexts();
    ProfileSettings record = test::ResetRecord(0, texts, 0x3311);
    // Capture writes into a reset record, and the expected texts below are the values the state
    // carries.
    CaptureProfile(SampleState(), record);
    const std::pair<Option, std::u16string_view> expected[] = {
        {Option::ScrollWheelPageEnable, u"1"},
        {Option::MoveLightingOnOffMode, u"0"},
        {Option::MotionWakeup, u"1"},
        {Option::AngleSnap, u"1"},
        {Option::MotionSync, u"0"},
        {Option::RippleControl, u"1"},
        {Option::PowerDownTime, u"30"},
        {Option::ScrollWheelSpeed, u"7"},
        {Option::TiltSpeed, u"8"},
        {Option::PointerSpeed, u"9"},
        {Option::DoubleClickSpeed, u"10"},
        {Option::AccelerationEnable, u"0"},
        {Option::LiftDetectionHeight, u"1"},
        {Option::KeyDebounce, u"4"},
    };
    for (const auto& [option, text] : expected) {
        EXPECT_EQ(record.OptionValue(option), text) << static_cast<int>(option);
    }
    // Enabling level i sets bit i of the flag byte: levels 0, 2 and 7 give 0x01 + 0x04 + 0x80 =
    // 0x85.
    EXPECT_EQ(record.DPIOffOnFlagValue, 0x85);
    EXPECT_EQ(record.CurrentDPILevelValue, 5);
    EXPECT_EQ(record.AngleSnapValue, 0) << "the check box changes only the option";

    // Both radio bits of a group, no debounce slider and no power dial.
    ProfileControlState partial = SampleState();
    // Setting both bits of a group gives the values that the Lines and High buttons show for: page
    // scrolling 0 and lift detection 2.
    partial.radioMask = ProfileRadio::kScrollWheelGroup | ProfileRadio::kLiftDetectionGroup;
    partial.keyDebounce.reset();
    partial.powerDownTime.reset();
    CaptureProfile(partial, record);
    EXPECT_EQ(record.OptionValue(Option::ScrollWheelPageEnable), u"0");
    EXPECT_EQ(record.OptionValue(Option::LiftDetectionHeight), u"2");
    // Without a debounce value the option becomes 12, while without a power-down value the earlier
    // 30 stays.
    EXPECT_EQ(record.OptionValue(Option::KeyDebounce), u"12");
    EXPECT_EQ(record.OptionValue(Option::PowerDownTime), u"30") << "kept without the dial";
}

TEST(CaptureProfile, LightingGoesToTheCurrentAndTheSharedEffects) {
    struct Case {
        uint8_t effect;
        std::vector<size_t> untouched;
    };
    // Speed 2, brightness 0 and direction 1 from SampleState go to the current effect, named by
    // Lighting1ModeValue[0], and to every effect not listed. Effects 1, 4 and 10 keep their values
    // unless current, and with effect number 200, past the 11 effects, all three keep theirs.
    const Case cases[] = {
        {4, {1, 10}},
        {1, {4, 10}},
        {10, {1, 4}},
        {200, {1, 4, 10}}, // an effect number from a file beyond the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        ProfileSettings record;
        for (size_t e = 0; e < kLightingEffectCount; ++e) {
            record.Lighting1Speed[e] = static_cast<uint8_t>(100 + e);
            record.Lighting1Brightness[e] = static_cast<uint8_t>(120 + e);
            record.Lighting1Direction[e] = 0;
        }
        record.Lighting1ModeValue[0] = c.effect;
        CaptureProfile(SampleState(), record);
        for (size_t e = 0; e < kLightingEffectCount; ++e) {
            const bool kept =
                std::find(c.untouched.begin(), c.untouched.end(), e) != c.untouched.end();
            EXPECT_EQ(record.Lighting1Speed[e], kept ? 100 + e : 2) << e;
            EXPECT_EQ(record.Lighting1Brightness[e], kept ? 120 + e : 0) << e;
            EXPECT_EQ(record.Lighting1Direction[e], kept ? 0 : 1) << e;
        }
    }
}

TEST(ShowProfileControls, SetsControlsFromTheProfile) {
    const TextTable texts = NumberedTexts();
    ProfileSettings record = test::ResetRecord(0, texts, 0x3311);
    record.SetKeyDebounce(8);
    record.SetScrollWheelSpeed(3);
    record.SetPointerSpeed(6);
    record.SetDoubleClickSpeed(9);
    record.SetAngleSnap(1);
    record.DPIOffOnFlagValue = 0x81;
    record.Lighting1Speed[2] = 2;

    const uint32_t otherBits = 0x4000'0001;
    const ProfileControlState state = ShowProfileControls(record, 0xFFFF'FFFFu);
    // All ones coming in show that bits outside ProfileRadio::kAll pass through, while the bits
    // inside are rebuilt from the record, one per group.
    EXPECT_EQ(state.radioMask & ~ProfileRadio::kAll, 0xFFFF'FFFFu & ~ProfileRadio::kAll)
        << "other groups keep their bits";
    EXPECT_EQ(state.radioMask & ProfileRadio::kAll, ProfileRadio::kScrollWheelLines |
                                                        ProfileRadio::kLiftDetectionHigh |
                                                        ProfileRadio::kDirection1);
    EXPECT_EQ(state.keyDebounce, 8);
    EXPECT_EQ(state.keyDebounceLabel, u"8ms");
    EXPECT_EQ(state.scrollWheelSpeed, 3);
    EXPECT_EQ(state.scrollWheelLabel, u"3");
    EXPECT_EQ(state.tiltSpeed, 2);
    EXPECT_EQ(state.pointerSpeedLabel, u"6");
    EXPECT_EQ(state.doubleClickLabel, u"9");
    // Tilt speed 2 and power-down time 20 are the reset values, untouched above.
    EXPECT_EQ(state.powerDownTime, 20);
    EXPECT_TRUE(state.angleSnap);
    EXPECT_FALSE(state.rippleControl);
    EXPECT_TRUE(state.acceleration);
    // DPIOffOnFlagValue 0x81 enables levels 0 and 7.
    EXPECT_EQ(state.dpiLevelEnabled,
              (std::array<bool, 8>{true, false, false, false, false, false, false, true}));
    EXPECT_EQ(state.currentDpiLevel, 1);
    EXPECT_EQ(state.lightingSpeed, 2);
    // Lighting comes from the current effect. The reset sets Lighting1ModeValue[0] to 2; effect
    // 2's speed was set to 2 above, its brightness keeps the reset 3, and its reset direction 1
    // selects kDirection1.
    EXPECT_EQ(state.lightingBrightness, 3);

    record.SetScrollWheelPageEnable(1);
    record.SetLiftDetectionHeight(1);
    record.Lighting1ModeValue[0] = 0;
    record.CurrentDPILevelValue = 9; // out of range: shown as the first level
    const ProfileControlState other = ShowProfileControls(record, otherBits);
    // Effect 0 is now current, and its reset direction 0 selects kDirection0; the page and low
    // bits follow the two setters.
    EXPECT_EQ(other.radioMask, otherBits | ProfileRadio::kScrollWheelPage |
                                   ProfileRadio::kLiftDetectionLow | ProfileRadio::kDirection0);
    EXPECT_EQ(other.currentDpiLevel, 0);

    // What is shown is what a capture stores back.
    ProfileSettings captured = record;
    // Showing with an empty mask, then capturing, must give back every option text unchanged.
    CaptureProfile(ShowProfileControls(record, 0), captured);
    for (int i = 0; i < kOptionCount; ++i) {
        EXPECT_EQ(captured.OptionValue(i), record.OptionValue(i)) << i;
    }
}

TEST(ProfileSettings, ButtonAtStaysInsideTheTable) {
    ProfileSettings record;
    const std::pair<int, bool> cases[] = {{-1, false}, {0, true}, {15, true}, {16, false}};
    for (const auto& [i, exists] : cases) {
        // ButtonAt returns the element's address for indexes 0 to 15 and nullptr outside that
        // range.
        ButtonAssignment* button = ButtonAt(record, i);
        EXPECT_EQ(button != nullptr, exists) << i;
        if (exists) {
            EXPECT_EQ(button, &record.Buttons[static_cast<size_t>(i)]);
        }
    }
}

TEST(CopyMacroInto, CopiesByInsertingTheSourcesActions) {
    MacroKey source(u"Combo");
    source.MacroKeyIndex = 7;
    source.MacroKeyLoopType = 4;
    source.MacroKeyLoopNum = 9;
    source.MacroCommandActionNum = 2;
    // Appending at index MacroActionNum builds the source up to three actions.
    for (MacroAction a : {MakeAction(0x41, 0, 0, 0), MakeDelay(50), MakeAction(0x41, 0x80, 0, 0)}) {
        source.InsertAction(static_cast<int>(source.MacroActionNum), a);
    }

    ButtonAssignment button;
    button.Macro.name = u"old";
    // The target starts with another name, count 2 and every slot set to 0xAAAAAAAA, so leftovers
    // would show.
    button.Macro.MacroActionNum = 2;
    button.Macro.actions.fill(0xAAAAAAAA);
    // Copies the name, macro index, loop type and count, command count, and the used actions.
    CopyMacroInto(button, &source);
    EXPECT_EQ(button.Macro.name, u"Combo");
    EXPECT_EQ(button.Macro.MacroKeyIndex, 7u);
    EXPECT_EQ(button.Macro.MacroKeyLoopType, 4);
    EXPECT_EQ(button.Macro.MacroKeyLoopNum, 9);
    EXPECT_EQ(button.Macro.MacroCommandActionNum, 2);
    EXPECT_EQ(button.Macro.MacroActionNum, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(button.Macro.GetAction(i), source.GetAction(i)) << i;
    }
    EXPECT_EQ(button.MacroKeyIndex, 0u) << "the assignment's own index is the caller's";

    // Copying a macro onto itself keeps its name, count and used actions.
    const MacroKey before = button.Macro;
    // Source and target are the same object here.
    CopyMacroInto(button, &button.Macro);
    EXPECT_EQ(button.Macro.name, before.name);
    EXPECT_EQ(button.Macro.MacroActionNum, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(button.Macro.GetAction(i), before.GetAction(i)) << i;
    }

    // Without a source only the count goes.
    CopyMacroInto(button, nullptr);
    EXPECT_EQ(button.Macro.MacroActionNum, 0u);
    EXPECT_EQ(button.Macro.name, u"Combo");
}

} // namespace
} // namespace zelkor9
