/*
 * Turns the current profile into the exact payload bytes of each setting command, one function per
 * group, so a caller can compare a group's bytes with what it last sent. Each function starts from
 * a zero-initialised array, so any position it does not fill goes out as 0. Numeric options are
 * narrowed to their low byte. Only the DPI group also needs the DpiTable, which turns DPI values
 * into register codes.
 */
#include "device/CommandGroups.h"

#include "device/StatusReport.h"
#include "model/DpiTable.h"

namespace zelkor9 {
namespace {

// The cast keeps the low byte of the option's number: 300 would go out as 44.
uint8_t OptionByte(const ProfileSettings& profile, Option option) {
    return static_cast<uint8_t>(profile.OptionNumber(option));
}

// Writes the code low byte first: 0x1234 becomes 0x34 and then 0x12. out must have room for two
// bytes.
void PutCode(uint8_t* out, uint16_t code) {
    out[0] = static_cast<uint8_t>(code);
    out[1] = static_cast<uint8_t>(code >> 8);
}

} // namespace

std::array<uint8_t, kButtonBytes> ButtonGroupBytes(const ProfileSettings& profile) {
    std::array<uint8_t, kButtonBytes> bytes{};
    // Button i takes bytes 3i to 3i+2, so button 10 (i = 9) starts at byte 27, the first byte of
    // chunk 1. Buttons may hold at most kButtonCount entries; fewer leave trailing zero bytes.
    for (size_t i = 0; i < profile.Buttons.size(); ++i) {
        const KeyValue& value = profile.Buttons[i].Value;
        bytes[3 * i] = value.b0;
        bytes[3 * i + 1] = value.b1;
        bytes[3 * i + 2] = value.b2;
    }
    return bytes;
}

std::array<uint8_t, kDpiBytes> DpiGroupBytes(const ProfileSettings& profile,
                                             const DpiTable& table) {
    std::array<uint8_t, kDpiBytes> bytes{};
    // A level beyond the eight (possible from a profile file) is no level of the mouse's.
    bytes[0] = profile.CurrentDPILevelValue < kDpiLevelCount ? profile.CurrentDPILevelValue : 0;
    bytes[1] = profile.DPIOffOnFlagValue;
    // Only the first six levels are converted; the codes of levels 7 and 8 stay 0 from the
    // zero-initialised array. X codes start at byte 2 and Y codes at byte 18 (2 + 16), so level 3
    // (index 2) puts X at bytes 6–7 and Y at bytes 22–23.
    for (size_t level = 0; level < kDpiLevelsSent; ++level) {
        PutCode(&bytes[2 + 2 * level], table.RegisterCode(profile.XYSettingValueX[level]));
        PutCode(&bytes[2 + kDpiCodeBytes + 2 * level],
                table.RegisterCode(profile.XYSettingValueY[level]));
    }
    return bytes;
}

std::array<uint8_t, kDpiColorBytes> DpiColorGroupBytes(const ProfileSettings& profile) {
    std::array<uint8_t, kDpiColorBytes> bytes{};
    // Level n's colour takes bytes 3n to 3n+2, so level 8 ends at byte 23, the last of the 24.
    for (size_t level = 0; level < kDpiLevelCount; ++level) {
        const Color color = profile.DPILevelIndication[level];
        bytes[3 * level] = ColorRed(color);
        bytes[3 * level + 1] = ColorGreen(color);
        bytes[3 * level + 2] = ColorBlue(color);
    }
    return bytes;
}

std::array<uint8_t, 1> PollingGroupBytes(const ProfileSettings& profile) {
    return {PollingRateCode(profile.PollingRateValue[0])};
}

std::array<uint8_t, 1> LiftOffGroupBytes(const ProfileSettings& profile) {
    // Any number other than 1 maps to 2.
    return {static_cast<uint8_t>(profile.OptionNumber(Option::LiftDetectionHeight) == 1 ? 1 : 2)};
}

std::array<uint8_t, 1> DebounceGroupBytes(const ProfileSettings& profile) {
    return {OptionByte(profile, Option::KeyDebounce)};
}

std::array<uint8_t, 4> LightingGroupBytes(const ProfileSettings& profile) {
    const uint8_t mode = profile.Lighting1ModeValue[0];
    // An effect number beyond the table (possible from a profile file) has no speed and
    // brightness of its own: they count as 0.
    unsigned brightness = 0;
    unsigned speed = 0;
    if (mode < kLightingEffectCount) {
        brightness = profile.Lighting1Brightness[mode];
        speed = profile.Lighting1Speed[mode];
    }
    // The direction always comes from effect slot 2, whichever mode is selected.
    constexpr size_t kDirectionEffect = 2;
    // Both values are raised by 1 before packing: brightness 3 and speed 4 give (4 << 4) | 5 =
    // 0x45.
    return {0, mode, static_cast<uint8_t>(((brightness + 1) << 4) | ((speed + 1) & 0x0Fu)),
            profile.Lighting1Direction[kDirectionEffect]};
}

std::array<uint8_t, 3> PowerGroupBytes(const ProfileSettings& profile) {
    return {OptionByte(profile, Option::PowerDownTime), OptionByte(profile, Option::MotionWakeup),
            OptionByte(profile, Option::MoveLightingOnOffMode)};
}

std::array<uint8_t, 3> MotionGroupBytes(const ProfileSettings& profile) {
    return {OptionByte(profile, Option::AngleSnap), OptionByte(profile, Option::MotionSync),
            OptionByte(profile, Option::RippleControl)};
}

} // namespace zelkor9
