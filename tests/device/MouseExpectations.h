#pragma once

// What the emulated mouse must hold once the host has written a profile to it, worked out from
// the profile's own fields: the expected bytes never come from the host's encoders.

#include "model/DpiTable.h"
#include "model/ProfileSettings.h"
#include "tools/virtual-mouse/MouseFirmware.h"

#include <gtest/gtest.h>

namespace zelkor9::test {

// The profile as the mouse should hold it, worked out from the profile's fields and the
// sensor's DPI table.
inline void ExpectMouseHolds(const vmouse::ProfileState& held, const ProfileSettings& p,
                             const DpiTable& table) {
    for (size_t i = 0; i < kButtonCount; ++i) {
        const KeyValue& value = p.Buttons[i].Value;
        EXPECT_EQ(held.buttons[i], (vmouse::KeyCode{value.b0, value.b1, value.b2}))
            << "button " << i;
    }
    EXPECT_EQ(held.dpiLevel, p.CurrentDPILevelValue);
    EXPECT_EQ(held.dpiEnabled, p.DPIOffOnFlagValue);
    for (size_t level = 0; level < kDpiLevelCount; ++level) {
        // The mouse has six levels; seven and eight go as 0.
        const bool sent = level < 6;
        EXPECT_EQ(held.dpiX[level], sent ? table.RegisterCode(p.XYSettingValueX[level]) : 0)
            << "X of level " << level;
        EXPECT_EQ(held.dpiY[level], sent ? table.RegisterCode(p.XYSettingValueY[level]) : 0)
            << "Y of level " << level;
        const Color color = p.DPILevelIndication[level];
        EXPECT_EQ(held.dpiColours[level],
                  (vmouse::Rgb{ColorRed(color), ColorGreen(color), ColorBlue(color)}))
            << "colour of level " << level;
    }
    EXPECT_EQ(held.pollingCode, vmouse::kPollingRates.at(p.PollingRateValue[0]).code);
    EXPECT_EQ(held.liftOff, p.OptionNumber(Option::LiftDetectionHeight) == 1 ? 1 : 2);
    EXPECT_EQ(held.debounce, p.OptionNumber(Option::KeyDebounce));
    const uint8_t mode = p.Lighting1ModeValue[0];
    const auto levels = static_cast<uint8_t>(((p.Lighting1Brightness.at(mode) + 1) << 4) |
                                             (p.Lighting1Speed.at(mode) + 1));
    EXPECT_EQ(held.lighting, (std::array<uint8_t, 4>{0, mode, levels, p.Lighting1Direction[2]}));
    const auto option = [&p](Option o) { return static_cast<uint8_t>(p.OptionNumber(o)); };
    EXPECT_EQ(held.power,
              (std::array<uint8_t, 3>{option(Option::PowerDownTime), option(Option::MotionWakeup),
                                      option(Option::MoveLightingOnOffMode)}));
    EXPECT_EQ(held.motion,
              (std::array<uint8_t, 3>{option(Option::AngleSnap), option(Option::MotionSync),
                                      option(Option::RippleControl)}));
}

} // namespace zelkor9::test
