#pragma once

#include "device/LinkKind.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zelkor9 {

// The live state the mouse reports of itself, as the program keeps it between reports.
struct StatusFields {
    uint8_t batteryLevel = 100; // percent, 0 to 100
    uint8_t chargeState = 0;    // 0 discharging, 1 charging, 2 full
    uint8_t rateClass = 1;      // fastest rate the wired link offers: 1, 4 or 8 (kHz)
    bool online = false;        // the mouse answers (on a receiver: it is on and linked)
    uint8_t lastDpiLevel = 2;   // the DPI level last reported, 0-based
    // The launch request last reported per link (1-based button, 0 none), so that a request
    // repeated in consecutive reports opens its target once.
    std::array<uint8_t, kLinkKindCount> lastLaunch{};
    int skipCounter = 0; // status reports still to be ignored after a profile switch

    friend bool operator==(const StatusFields&, const StatusFields&) = default;
};

// Input report 4 as the mouse sends it, byte by byte.
struct StatusReport {
    static constexpr size_t kLength = 11; // the bytes that carry fields

    uint8_t linked = 0;       // byte 1, receiver only: the mouse is on and linked
    uint8_t dpiLevel = 0;     // byte 2, 0-based
    uint8_t rateCode = 0;     // byte 3
    uint8_t batteryLevel = 0; // byte 4, percent
    uint8_t chargeState = 0;  // byte 5: 1 charging, 2 full
    uint8_t lightingMode = 0; // byte 6, 1 to 10
    uint8_t launchButton = 0; // byte 7: 1-based button asking to open its target, 0 none
    uint8_t rateClass = 0;    // byte 8: 8, 4 or 1; other values mean no class
    uint8_t sensorCode = 0;   // byte 9
    uint8_t profile = 0;      // byte 10, 0 to 4

    friend bool operator==(const StatusReport&, const StatusReport&) = default;
};

// The fields of an input report; empty unless it is report 4 and long enough to hold them.
std::optional<StatusReport> DecodeStatusReport(std::span<const uint8_t> report);

// Polling rates by the index the profiles keep (0 to 6: 125 to 8000 Hz).
inline constexpr size_t kPollingRateCount = 7;
inline constexpr std::array<uint8_t, kPollingRateCount> kPollingRateCodes{0x08, 0x04, 0x02, 0x01,
                                                                          0x11, 0x12, 0x14};
inline constexpr std::array<std::u16string_view, kPollingRateCount> kPollingRateNames{
    u"125Hz", u"250Hz", u"500Hz", u"1000Hz", u"2000Hz", u"4000Hz", u"8000Hz"};
// The code written for a rate index. An index beyond the table (possible from a profile
// file) is taken as the last rate, as the on-screen display names it.
uint8_t PollingRateCode(unsigned index);
// The name of a rate index, the last rate's beyond the table.
std::u16string_view PollingRateName(unsigned index);
// The rate index of a reported code. The cable's codes depend on the rate class: with
// class 8 they read as on the other links, with class 4 or 1 every code above 500 Hz is
// 1000 Hz. On the other links every unknown code is 8000 Hz.
unsigned RateIndexOfCode(uint8_t code, LinkKind kind, uint8_t rateClass);
// Whether a reported rate class is one (8, 4 or 1); other values leave the class unchanged.
bool IsRateClass(uint8_t value);

// Sensor codes of the status report and the sensor models they stand for.
struct SensorCode {
    uint8_t code;
    uint16_t model;
};
inline constexpr std::array<SensorCode, 12> kSensorCodes{{
    {0x04, 0x3104},
    {0x11, 0x3311},
    {0x12, 0x3212},
    {0x25, 0x3325},
    {0x27, 0x3327},
    {0x35, 0x3335},
    {0x50, 0x3950},
    {0x60, 0x3360},
    {0x70, 0x3370},
    {0x89, 0x3389},
    {0x95, 0x3395},
    {0x99, 0x3399},
}};
// The model of a sensor code; empty for 0 (no sensor information) and unknown codes.
std::optional<uint16_t> SensorModelOfCode(uint8_t code);

// Lighting modes the status report may name: 0 to 10, the effects a profile keeps.
inline constexpr uint8_t kMaxLightingMode = 10;
// Language text naming lighting mode `mode`: 100 to 109 for modes 1 to 10, else 110.
int LightingModeText(uint8_t mode);

} // namespace zelkor9
