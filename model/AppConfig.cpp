/*
 * Keeps the 17 configuration pairs as UTF-16 key and value texts in a fixed array and moves them
 * between memory and a text file that starts with "[Setting]". The constructor fills the defaults.
 * The typed getters parse a pair's text on every call, and the setters format a number back into
 * text, so the strings stay the only state. A read fills a copy and commits it only after every
 * line has parsed, while a write builds the whole text before it opens the file.
 */
#include "model/AppConfig.h"

#include "model/TextNumbers.h"
#include "text/CStdioFileEx.h"
#include "text/TextTable.h"
#include "text/Utf.h"

namespace zelkor9 {
namespace {

constexpr std::u16string_view kHeader = u"[Setting]";

struct ConfigDefault {
    std::u16string_view key;
    std::u16string_view value; // the slots are formed from the data folder instead
};

constexpr std::array<ConfigDefault, AppConfig::kPairCount> kConfigDefaults{{
    {u"NeedPassword", u"1"},
    {u"Sensor", u"0x3311"},
    {u"PreST", u"0xCCEE"},
    {u"Mac_ID", u"0xFFFFFFFF"},
    {u"DataChange", u"0x1234"},
    {u"CurrentProfile", u"0"},
    {u"ProfileShowCount", u"3"},
    {u"ProfileShowList0", u"0"},
    {u"ProfileShowList1", u"1"},
    {u"ProfileShowList2", u"2"},
    {u"ProfileShowList3", u"3"},
    {u"ProfileShowList4", u"4"},
    {u"ProfileSlot0URL", u"config/default0.psf"},
    {u"ProfileSlot1URL", u"config/default1.psf"},
    {u"ProfileSlot2URL", u"config/default2.psf"},
    {u"ProfileSlot3URL", u"config/default3.psf"},
    {u"ProfileSlot4URL", u"config/default4.psf"},
}};

constexpr int kFirstSlot = static_cast<int>(ConfigItem::ProfileSlot0URL);
constexpr int kFirstListEntry = static_cast<int>(ConfigItem::ProfileShowList0);

bool IsBlank(char16_t c) {
    // Space or any character from tab to carriage return: tab, line feed, vertical tab, form feed
    // and carriage return.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Items are found by position, so the first entry plus an offset gives the pair: list position 2
// is 7 + 2, pair 9.
ConfigItem ItemAt(int i) {
    return static_cast<ConfigItem>(i);
}

} // namespace

AppConfig::AppConfig(const std::filesystem::path& dataDir) {
    std::u16string folder = ToUtf16(dataDir.string());
    // The separator is added only to a non-empty folder, so an empty data folder leaves the slot
    // paths relative, such as "config/default0.psf".
    if (!folder.empty() && folder.back() != u'/') {
        folder.push_back(u'/');
    }
    for (size_t i = 0; i < pairs_.size(); ++i) {
        pairs_[i].key = kConfigDefaults[i].key;
        pairs_[i].value = kConfigDefaults[i].value;
        // Only the pairs from ProfileSlot0URL on take the folder: with a data folder of "/data",
        // pair 12 becomes "/data/config/default0.psf".
        if (static_cast<int>(i) >= kFirstSlot) {
            pairs_[i].value.insert(0, folder);
        }
    }
}

std::u16string AppConfig::ConfigKey(int i) const {
    return i >= 0 && i < kPairCount ? pairs_[static_cast<size_t>(i)].key : std::u16string();
}

std::u16string AppConfig::ConfigValue(int i) const {
    return i >= 0 && i < kPairCount ? pairs_[static_cast<size_t>(i)].value : std::u16string();
}

const std::u16string& AppConfig::Value(ConfigItem item) const {
    return pairs_[static_cast<size_t>(item)].value;
}

void AppConfig::SetValue(ConfigItem item, std::u16string value) {
    pairs_[static_cast<size_t>(item)].value = std::move(value);
}

int AppConfig::NeedPassword() const {
    return ParseEntryNumber(Value(ConfigItem::NeedPassword));
}
int AppConfig::CurrentProfile() const {
    return ParseEntryNumber(Value(ConfigItem::CurrentProfile));
}
int AppConfig::ProfileShowCount() const {
    return ParseEntryNumber(Value(ConfigItem::ProfileShowCount));
}
int AppConfig::ProfileShowList(int position) const {
    // A position outside the range gives 0 without reading any pair.
    if (position < 0 || position >= kProfileCount) {
        return 0;
    }
    return ParseEntryNumber(Value(ItemAt(kFirstListEntry + position)));
}
uint16_t AppConfig::Sensor() const {
    return ParseSensorText(Value(ConfigItem::Sensor));
}
uint16_t AppConfig::PreST() const {
    return ParseSensorText(Value(ConfigItem::PreST));
}

std::filesystem::path AppConfig::ProfileSlotPath(int profile) const {
    if (profile < 0 || profile >= kProfileCount) {
        return {};
    }
    return std::filesystem::path(ToUtf8(Value(ItemAt(kFirstSlot + profile))));
}

void AppConfig::SetCurrentProfile(int profile) {
    SetValue(ConfigItem::CurrentProfile, DecimalText(profile));
}
void AppConfig::SetProfileShowCount(int count) {
    SetValue(ConfigItem::ProfileShowCount, DecimalText(count));
}
void AppConfig::SetProfileShowList(int position, int profile) {
    if (position >= 0 && position < kProfileCount) {
        SetValue(ItemAt(kFirstListEntry + position), DecimalText(profile));
    }
}
void AppConfig::SetSensor(uint16_t sensorId) {
    SetValue(ConfigItem::Sensor, SensorText(sensorId));
}
void AppConfig::SetPreST(uint16_t complement) {
    SetValue(ConfigItem::PreST, SensorText(complement));
}

bool AppConfig::ReadConfigFile(const std::filesystem::path& path) {
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Read)) {
        return false;
    }
    std::u16string line;
    if (!file.ReadString(line) || line != kHeader) {
        return false;
    }
    // Lines go into a copy, so a bad line or an 18th line returns false and leaves pairs_
    // untouched. Keys are taken from the file too, not only the values.
    auto read = pairs_;
    size_t count = 0;
    while (file.ReadString(line)) {
        const size_t equals = line.find(u'=');
        // An empty line, a line without "=", an empty key ("=1") or an empty value ("Sensor=")
        // fails the whole read.
        if (count == read.size() || equals == std::u16string::npos || equals == 0 ||
            equals + 1 == line.size()) {
            return false;
        }
        read[count].key = line.substr(0, equals);
        read[count].value = line.substr(equals + 1);
        ++count;
    }
    pairs_ = std::move(read);
    return true;
}

bool AppConfig::WriteConfigFile(const std::filesystem::path& path) const {
    // One "key=value" line per pair follows the header, and the text is complete before the file
    // is opened.
    std::u16string text(kHeader);
    text.push_back(u'\n');
    for (const OptionPair& pair : pairs_) {
        text += pair.key;
        text.push_back(u'=');
        text += pair.value;
        text.push_back(u'\n');
    }
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Replace)) {
        return false;
    }
    // Close is evaluated first in the return, so it runs even after a failed write.
    const bool written = file.WriteString(text);
    return file.Close() && written;
}

std::u16string SensorText(uint16_t value) {
    std::u16string digits;
    AppendHex(digits, value, 4);
    size_t lead = 0;
    // Leading zeros become spaces, but the last digit always stays: if AppendHex gives "0123", the
    // result is "0x 123", and 0 gives "0x   0".
    while (lead + 1 < digits.size() && digits[lead] == u'0') {
        digits[lead++] = u' ';
    }
    return u"0x" + digits;
}

uint16_t ParseSensorText(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        i += 2;
        // The writer pads the digits with spaces after the prefix.
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
    }
    uint16_t value = 0;
    for (; i < text.size() && IsHexDigit(text[i]); ++i) {
        // Shifting inside 16 bits drops the higher digits: "0x12345" ends as 0x2345.
        value = static_cast<uint16_t>((value << 4) | HexDigitValue(text[i]));
    }
    return value;
}

} // namespace zelkor9
