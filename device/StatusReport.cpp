/*
 * Decodes input report 4 into named fields and converts the rate, sensor and lighting codes it
 * carries to and from what the profiles and language texts use. Each lookup clamps or falls back
 * to a fixed answer instead of failing.
 */
#include "device/StatusReport.h"

#include "device/CommandReport.h"

#include <algorithm>

namespace zelkor9 {

std::optional<StatusReport> DecodeStatusReport(std::span<const uint8_t> report) {
    // Bytes past the eleventh are ignored; a short report or one with another id gives no status.
    if (report.size() < StatusReport::kLength || report[0] != kStatusReportId) {
        return std::nullopt;
    }
    StatusReport status;
    status.linked = report[1];
    status.dpiLevel = report[2];
    status.rateCode = report[3];
    status.batteryLevel = report[4];
    status.chargeState = report[5];
    status.lightingMode = report[6];
    status.launchButton = report[7];
    status.rateClass = report[8];
    status.sensorCode = report[9];
    status.profile = report[10];
    return status;
}

uint8_t PollingRateCode(unsigned index) {
    // An index beyond the table is clamped: index 9 becomes 6, giving code 0x14.
    return kPollingRateCodes[std::min<size_t>(index, kPollingRateCount - 1)];
}

std::u16string_view PollingRateName(unsigned index) {
    return kPollingRateNames[std::min<size_t>(index, kPollingRateCount - 1)];
}

unsigned RateIndexOfCode(uint8_t code, LinkKind kind, uint8_t rateClass) {
    const bool slowCable = kind == LinkKind::Wired && rateClass != 8;
    // The cable without the 8 kHz class knows the first three codes; anything else is 1000 Hz.
    const size_t known = slowCable ? 3 : kPollingRateCount - 1;
    for (size_t index = 0; index < known; ++index) {
        if (kPollingRateCodes[index] == code) {
            return static_cast<unsigned>(index);
        }
    }
    // Wired with class 4, code 0x11 is not among the first three and gives 3 (1000 Hz); on the
    // other links the loop skips the last code, so 0x14 and unknown codes both give 6.
    return slowCable ? 3u : static_cast<unsigned>(kPollingRateCount - 1);
}

bool IsRateClass(uint8_t value) {
    return value == 8 || value == 4 || value == 1;
}

std::optional<uint16_t> SensorModelOfCode(uint8_t code) {
    for (const SensorCode& entry : kSensorCodes) {
        if (entry.code == code) {
            return entry.model;
        }
    }
    return std::nullopt;
}

int LightingModeText(uint8_t mode) {
    // Mode 3 gives text 102; modes 0 and 11 both give 110.
    return mode >= 1 && mode <= kMaxLightingMode ? 99 + mode : 110;
}

} // namespace zelkor9
