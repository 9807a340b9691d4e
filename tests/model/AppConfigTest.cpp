/*
 * Tests AppConfig, a fixed table of 17 key and value pairs under a [Setting] header, stored as
 * UTF-16 text. The cases check the exact default file written for a data folder, the typed
 * accessors over the table, and the space-padded hex form of the sensor values. They also cover
 * ReadConfigFile, which takes pairs by their line position and keeps the held table whenever a
 * file breaks its rules.
 */
#include "model/AppConfig.h"

#include "tests/model/SettingsTestSupport.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::JoinLines;
using test::TempDir;

// The header and the 17 default pairs for the folder /data/dir/. Pair k sits on line k + 1, which
// the read cases rely on when they edit lines by index.
const std::vector<std::u16string> kDefaultLines = {
    u"[Setting]",
    u"NeedPassword=1",
    u"Sensor=0x3311",
    u"PreST=0xCCEE",
    u"Mac_ID=0xFFFFFFFF",
    u"DataChange=0x1234",
    u"CurrentProfile=0",
    u"ProfileShowCount=3",
    u"ProfileShowList0=0",
    u"ProfileShowList1=1",
    u"ProfileShowList2=2",
    u"ProfileShowList3=3",
    u"ProfileShowList4=4",
    u"ProfileSlot0URL=/data/dir/config/default0.psf",
    u"ProfileSlot1URL=/data/dir/config/default1.psf",
    u"ProfileSlot2URL=/data/dir/config/default2.psf",
    u"ProfileSlot3URL=/data/dir/config/default3.psf",
    u"ProfileSlot4URL=/data/dir/config/default4.psf",
};

// ConfigKey and ConfigValue index the pairs from 0 to 16 and give an empty string outside that
// range. ProfileSlotPath gives an empty path past slot 4.
TEST(AppConfig, DefaultsWriteExactlyAndAccessorsStayInTheTable) {
    TempDir dir;
    const AppConfig config("/data/dir/");
    ASSERT_TRUE(config.WriteConfigFile(dir / "config.ini"));
    EXPECT_EQ(test::ReadBytes(dir / "config.ini"), test::Utf16Bytes(JoinLines(kDefaultLines)));
    EXPECT_EQ(AppConfig("/data/dir"), config) << "a folder without its '/' gets one";

    EXPECT_EQ(config.ConfigKey(16), u"ProfileSlot4URL");
    EXPECT_EQ(config.ConfigKey(17), u"");
    EXPECT_EQ(config.ConfigValue(-1), u"");
    EXPECT_EQ(config.NeedPassword(), 1);
    EXPECT_EQ(config.Sensor(), 0x3311);
    EXPECT_EQ(config.PreST(), 0xCCEE);
    EXPECT_EQ(config.ProfileShowCount(), 3);
    EXPECT_EQ(config.ProfileShowList(4), 4);
    EXPECT_EQ(config.ProfileSlotPath(2), std::filesystem::path("/data/dir/config/default2.psf"));
    EXPECT_EQ(config.ProfileSlotPath(5), std::filesystem::path());
}

TEST(AppConfig, SensorValuesAreHexPaddedWithSpaces) {
    // SensorText writes 0x and four uppercase hex digits, padded with spaces on the left, so 0x123
    // becomes "0x 123"; ParseSensorText reads that form back.
    const std::pair<uint16_t, std::u16string_view> written[] = {
        {0x123, u"0x 123"}, {0x3311, u"0x3311"}, {0xCC6A, u"0xCC6A"},
        {0xA, u"0x   A"},   {0, u"0x   0"},      {0xFFFF, u"0xFFFF"},
    };
    for (const auto& [value, text] : written) {
        EXPECT_EQ(SensorText(value), text);
        EXPECT_EQ(ParseSensorText(text), value) << "what is written reads back";
    }
    // Parsing skips leading spaces and an optional 0x in either case, and stops at the first
    // non-hex character, so 0x33G1 reads 0x33. It keeps only the low 16 bits, so 0x13311 reads
    // 0x3311, and gives 0 when no digit follows.
    const std::pair<std::u16string_view, uint16_t> read[] = {
        {u"3311", 0x3311},    {u"0X3395", 0x3395}, {u"0xcc6a", 0xCC6A},
        {u"0x13311", 0x3311}, {u"0x33G1", 0x33},   {u"", 0},
        {u"0x", 0},           {u"zz", 0},          {u" 0x3950", 0x3950},
    };
    for (const auto& [text, value] : read) {
        EXPECT_EQ(ParseSensorText(text), value) << std::string(text.begin(), text.end());
    }

    AppConfig config;
    config.SetSensor(0x123);
    config.SetPreST(0xCC6A);
    // SetCurrentProfile stores a negative number as plain decimal text.
    config.SetCurrentProfile(-2);
    EXPECT_EQ(config.ConfigValue(ConfigItem::Sensor), u"0x 123");
    EXPECT_EQ(config.Sensor(), 0x123);
    EXPECT_EQ(config.ConfigValue(ConfigItem::PreST), u"0xCC6A");
    EXPECT_EQ(config.ConfigValue(ConfigItem::CurrentProfile), u"-2");
}

// Each case edits the default lines, writes them, and reads them over a config holding /held/
// slots. A read succeeds only with the exact header, no blank line, and at most 17 key=value lines
// with both sides non-empty; on any failure the held table stays whole.
TEST(AppConfig, ReaderTakesPairsByPositionWithinItsRules) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::u16string>&)> edit;
        bool reads;
        std::function<void(const AppConfig&)> check = [](const AppConfig&) {};
    };
    const Case cases[] = {
        {"defaults", [](auto&) {}, true},
        {"an 18th line", [](auto& l) { l.push_back(u"Extra=1"); }, false},
        {"CurrentProfile without value", [](auto& l) { l[6] = u"CurrentProfile="; }, false},
        {"value without key", [](auto& l) { l[6] = u"=0"; }, false},
        {"line without =", [](auto& l) { l[6] = u"CurrentProfile"; }, false},
        {"blank line", [](auto& l) { l.insert(l.begin() + 3, u""); }, false},
        {"other header", [](auto& l) { l[0] = u"[Settings]"; }, false},
        {"header only", [](auto& l) { l.resize(1); }, true,
         [](const AppConfig& c) { EXPECT_EQ(c, AppConfig("/held/")); }},
        {"keys in another order",
         [](auto& l) {
             l[5] = u"CurrentProfile=4";
             l[6] = u"DataChange=0x9";
         },
         true,
         [](const AppConfig& c) {
             // Keys come from the file by position, and accessors also read by position, so
             // CurrentProfile() reads pair 5 whatever key the file put there.
             EXPECT_EQ(c.ConfigKey(4), u"CurrentProfile");
             EXPECT_EQ(c.ConfigKey(5), u"DataChange");
             EXPECT_EQ(c.CurrentProfile(), 0) << "position 5 means CurrentProfile: 0x9 reads 0";
             EXPECT_EQ(c.ConfigValue(4), u"4");
         }},
        {"fewer lines",
         [](auto& l) {
             l.resize(8);
             l[7] = u"Shown=2";
         },
         true,
         [](const AppConfig& c) {
             EXPECT_EQ(c.ConfigKey(6), u"Shown");
             EXPECT_EQ(c.ProfileShowCount(), 2);
             EXPECT_EQ(c.ConfigValue(ConfigItem::Sensor), u"0x3311");
             EXPECT_EQ(c.ProfileSlotPath(4), std::filesystem::path("/held/config/default4.psf"))
                 << "pairs the file does not reach are kept";
         }},
        {"second = belongs to the value", [](auto& l) { l[13] = u"ProfileSlot0URL=/a=b.psf"; },
         true,
         [](const AppConfig& c) {
             EXPECT_EQ(c.ProfileSlotPath(0), std::filesystem::path("/a=b.psf"));
         }},
    };
    TempDir dir;
    // Slots unlike the file's, so a pair the read leaves alone is visible.
    const AppConfig held("/held/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = kDefaultLines;
        c.edit(lines);
        test::WriteUtf16(dir / "config.ini", JoinLines(lines));
        AppConfig config = held;
        // A missing file fails without touching the table, so each case's real read still starts
        // from the held values.
        EXPECT_FALSE(config.ReadConfigFile(dir / "missing.ini"));
        const bool read = config.ReadConfigFile(dir / "config.ini");
        EXPECT_EQ(read, c.reads);
        if (read) {
            c.check(config);
        } else {
            EXPECT_EQ(config, held) << "a failed read changes nothing";
        }
    }
}

} // namespace
} // namespace zelkor9
