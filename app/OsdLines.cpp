/*
 * Turns a profile's DPI level, that level's X setting and its polling-rate index into the three
 * display texts. It also gives the left offsets for the value and rate lines, chosen by text
 * length and, for the value, by font face.
 */
#include "app/OsdLines.h"

#include "model/DpiTable.h"
#include "model/ProfileSettings.h"

#include <array>
#include <string>

namespace zelkor9 {

namespace {

constexpr auto kRates = std::to_array<std::u16string_view>({
    u"125Hz",
    u"250Hz",
    u"500Hz",
    u"1000Hz",
    u"2000Hz",
    u"4000Hz",
});
constexpr std::u16string_view kFastestRate = u"8000Hz";

constexpr std::u16string_view kSongTi = u"宋体";

// "%d" of `value`.
std::u16string Decimal(int value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

} // namespace

OsdLines MakeOsdLines(const ProfileSettings& profile, const DpiTable& table) {
    const int level = profile.CurrentDPILevelValue;
    // A level at or past kDpiLevelCount still prints as level + 1 but reads the X setting of entry
    // 0.
    const size_t entry = level < kDpiLevelCount ? static_cast<size_t>(level) : 0;
    const size_t rate = profile.PollingRateValue[0];

    OsdLines lines;
    lines.level = u"DPI-" + Decimal(level + 1);
    lines.value = Decimal(table.DpiNumber(profile.XYSettingValueX[entry]));
    // Indices 0 to 5 pick from kRates, so 3 gives "1000Hz"; any larger index gives "8000Hz".
    lines.rate = std::u16string(rate < kRates.size() ? kRates[rate] : kFastestRate);
    return lines;
}

int OsdValueX(size_t length, std::u16string_view face) {
    const bool songTi = face == kSongTi;
    switch (length) {
    case 5:
        return songTi ? 34 : 16;
    case 4:
        return songTi ? 44 : 34;
    default:
        return 50;
    }
}

int OsdRateX(size_t length) {
    // Six characters ("1000Hz") start at 50; the five-character rates start at 57.
    return length == 6 ? 50 : 57;
}

} // namespace zelkor9
