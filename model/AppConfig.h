#pragma once

#include "model/ProfileSettings.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelkor9 {

// Positions of the configuration pairs. Pairs are addressed by position only; the key
// texts are carried to and from the file as they are.
enum class ConfigItem : int {
    NeedPassword = 0,
    Sensor,
    PreST, // 16-bit complement of the sensor the profiles' DPI values were made for
    Mac_ID,
    DataChange,
    CurrentProfile,
    ProfileShowCount,
    ProfileShowList0,     // to ProfileShowList4 at 11
    ProfileSlot0URL = 12, // to ProfileSlot4URL at 16
};

// The installation's settings, mirrored from DataDir + "config/config.ini": 17 key/value
// pairs in a fixed order.
class AppConfig {
public:
    static constexpr int kPairCount = 17;

    // All pairs empty.
    AppConfig() = default;
    // The defaults, with the profile slots under `dataDir`.
    explicit AppConfig(const std::filesystem::path& dataDir);

    // Copies of the texts of pair i; empty for i outside 0..16.
    std::u16string ConfigKey(int i) const;
    std::u16string ConfigValue(int i) const;
    std::u16string ConfigValue(ConfigItem item) const {
        return ConfigValue(static_cast<int>(item));
    }

    // Decimal values: leading digits after blanks and a sign; 0 without digits.
    int NeedPassword() const;
    int CurrentProfile() const;
    int ProfileShowCount() const;
    int ProfileShowList(int position) const; // position 0 to 4
    // Hexadecimal values with an optional "0x", low 16 bits.
    uint16_t Sensor() const;
    uint16_t PreST() const;
    // The profile file of profile 0 to 4; empty for any other number.
    std::filesystem::path ProfileSlotPath(int profile) const;

    void SetCurrentProfile(int profile);
    void SetProfileShowCount(int count);
    void SetProfileShowList(int position, int profile);
    void SetSensor(uint16_t sensorId);
    void SetPreST(uint16_t complement);

    // Reads the configuration file. The first line must be "[Setting]"; every further line
    // fills the next pair by position and needs an "=" that is neither its first nor its last
    // character; more than 17 such lines fail the read. Pairs the file does not reach keep
    // their values. On failure nothing changes.
    bool ReadConfigFile(const std::filesystem::path& path);
    // Writes the table as it is, replacing the file as a whole; false when that fails.
    bool WriteConfigFile(const std::filesystem::path& path) const;

    friend bool operator==(const AppConfig&, const AppConfig&) = default;

private:
    const std::u16string& Value(ConfigItem item) const;
    void SetValue(ConfigItem item, std::u16string value);

    std::array<OptionPair, kPairCount> pairs_;
};

// A sensor value as stored: "0x%4X", upper-case digits padded with spaces to four
// ("0x 123").
std::u16string SensorText(uint16_t value);
// Reads a sensor value: optional blanks and "0x", blanks, then hex digits up to the first
// other character; the low 16 bits.
uint16_t ParseSensorText(std::u16string_view text);

} // namespace zelkor9
