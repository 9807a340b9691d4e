/*
 * Tests the language code: ParseEntryNumber's number reading, how the setting file picks a
 * language file, LoadLanguage's line rules and font choice, TextTable's bounds, and the seeding of
 * language files from an install folder into a data folder. Each case builds its files in its own
 * TempDir, so no case sees another's files.
 */
#include "tests/support/TempDir.h"
#include "text/LanguageSeed.h"
#include "text/TextTable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zelkor9 {
namespace {

using test::TempDir;

// The expected values follow the C conversion rules. Leading blanks and one sign are skipped,
// reading stops at the first non-digit, and no digits gives 0. Overflow clamps to INT_MAX or
// INT_MIN. In " - 1" the space after the sign ends the number, giving 0. Only ASCII digits count.
TEST(ParseEntryNumber, ReadsLikeTheCRuntime) {
    const struct {
        std::u16string_view text;
        int value;
    } cases[] = {
        {u"12", 12},
        {u"  7", 7},
        {u"\t+5", 5},
        {u"-3", -3},
        {u"x", 0},
        {u"", 0},
        {u"4a", 4},
        {u"0012", 12},
        {u" - 1", 0},
        {u"499", 499},
        {u"500", 500},
        {u"99999999999999999999", INT_MAX},
        {u"-99999999999999999999", INT_MIN},
        {u"２", 0}, // full-width digit: no digit
    };
    for (const auto& c : cases) {
        // Each char16_t is narrowed to a char only to label a failure.
        EXPECT_EQ(ParseEntryNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(LanguageSetting, ChoosesTheFileByItsCode) {
    const struct {
        const char* name;
        std::optional<std::u16string> setting; // nullopt: no file
        const char* file;
    } cases[] = {
        {"missing file", std::nullopt, "config/Lan.txt"},
        {"empty file", u"", "config/Lan.txt"},
        {"standard", u"[ChangeLanguage]\nLanguage=EN\n", "config/Lan_EN.txt"},
        {"every code", u"[ChangeLanguage]\nk=DE", "config/Lan_De.txt"},
        {"only the code", u"EN\n", "config/Lan_EN.txt"},
        {"lower case", u"[ChangeLanguage]\nLanguage=en\n", "config/Lan.txt"},
        {"text after first =", u"[ChangeLanguage]\na=b=FR\n", "config/Lan.txt"},
        {"= first: whole line", u"[ChangeLanguage]\n=ES\n", "config/Lan.txt"},
        {"= last: whole line", u"[ChangeLanguage]\nES=\n", "config/Lan.txt"},
        {"no =: whole line is the code", u"[ChangeLanguage]\nPL\n", "config/Lan_Pl.txt"},
        {"header only", u"[ChangeLanguage]\n", "config/Lan.txt"},
        {"carriage return kept", u"[ChangeLanguage]\r\nLanguage=IT\r\n", "config/Lan.txt"},
        {"header with CR: line 1 is the code", u"IT\r\n", "config/Lan.txt"},
        {"other header: line 1 is the code", u"NE\nLanguage=EN\n", "config/Lan_Ne.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.setting) {
            test::WriteUtf16(dir / "config/LanSetting.ini", *c.setting);
        }
        EXPECT_EQ(LanguageFileForCode(ReadLanguageCode(dir / "config/LanSetting.ini")), c.file);
    }
    // These two codes are not reached by the setting cases. Like DE and PL, their file names keep
    // the first letter upper and lower the second, unlike Lan_EN.txt.
    EXPECT_EQ(LanguageFileForCode(u"AR"), "config/Lan_Ar.txt");
    EXPECT_EQ(LanguageFileForCode(u"PO"), "config/Lan_Po.txt");
    // Without a byte order mark the first character is lost: "EN" reads as "N".
    TempDir dir;
    test::WriteUtf16(dir / "LanSetting.ini", u"EN\n", false);
    EXPECT_EQ(ReadLanguageCode(dir / "LanSetting.ini"), u"N");
}

// `texts` also lists entries expected to stay empty, which shows that lines after a stop were
// never read.
struct LoadCase {
    const char* name;
    std::optional<std::u16string> file; // Lan_EN.txt; nullopt: missing
    double scale;
    bool loaded;
    std::vector<std::pair<int, std::u16string>> texts; // entries expected afterwards
    ControlFont font;
};

// The header must be exactly "[Setting]". Each line splits at its first '='. A blank line, or a
// line with '=' first, '=' last or no '=', stops loading: loaded is false and the font is
// unchanged, but entries already read are kept. Numbers outside 0–499 are skipped (the 20-digit
// one clamps to INT_MAX). A later duplicate wins.
TEST(LoadLanguage, FollowsEveryLineRule) {
    const ControlFont initial;
    const ControlFont tahoma{u"Tahoma", 16, 1};
    // The font is {宋体, 12, 134} when entry 0 is exactly "中文", otherwise {Tahoma, 16, 1}, with the
    // size scaled and truncated: 12 × 2 = 24, 12 × 1.25 = 15, 16 × 1.5 = 24. "x=中文" parses as
    // entry 0 and counts as Chinese, while "中文\r" does not.
    const LoadCase cases[] = {
        {"missing file", std::nullopt, 1.0, false, {{0, u""}}, initial},
        {"empty file", u"", 1.0, false, {}, initial},
        {"wrong header", u"[Settings]\n1=a\n", 1.0, false, {{1, u""}}, initial},
        {"header only", u"[Setting]\n", 1.0, true, {}, tahoma},
        {"plain",
         u"[Setting]\n0=English\n4=OK\n5=Cancel",
         1.0,
         true,
         {{0, u"English"}, {4, u"OK"}, {5, u"Cancel"}},
         tahoma},
        {"text keeps later =", u"[Setting]\n12=a=b\n", 1.0, true, {{12, u"a=b"}}, tahoma},
        {"later line replaces", u"[Setting]\n3=x\n3=y\n", 1.0, true, {{3, u"y"}}, tahoma},
        {"non-number reads as 0",
         u"[Setting]\nx=中文\n",
         1.0,
         true,
         {{0, u"中文"}},
         {u"宋体", 12, 134}},
        {"chinese at scale 2", u"[Setting]\n0=中文\n", 2.0, true, {}, {u"宋体", 24, 134}},
        {"chinese truncates", u"[Setting]\n0=中文\n", 1.25, true, {}, {u"宋体", 15, 134}},
        {"tahoma scaled", u"[Setting]\n0=Deutsch\n", 1.5, true, {}, {u"Tahoma", 24, 1}},
        {"blank line stops, font kept",
         u"[Setting]\n1=a\n\n2=b\n",
         1.0,
         false,
         {{1, u"a"}, {2, u""}},
         initial},
        {"= first stops", u"[Setting]\n1=a\n=b\n2=c\n", 1.0, false, {{1, u"a"}, {2, u""}}, initial},
        {"= last stops", u"[Setting]\n1=a\n2=\n3=c\n", 1.0, false, {{1, u"a"}, {3, u""}}, initial},
        {"no = stops", u"[Setting]\n1=a\njunk\n", 1.0, false, {{1, u"a"}}, initial},
        {"out of range skipped",
         u"[Setting]\n500=x\n-1=y\n99999999999999999999=z\n499=w\n",
         1.0,
         true,
         {{499, u"w"}, {0, u""}},
         tahoma},
        {"CR stays in the text", u"[Setting]\r\n", 1.0, false, {}, initial},
        {"CR in a text line", u"[Setting]\n7=a\r\n", 1.0, true, {{7, u"a\r"}}, tahoma},
        {"entry 0 with CR is not chinese", u"[Setting]\n0=中文\r\n", 1.0, true, {}, tahoma},
        {"NUL inside a text",
         std::u16string(u"[Setting]\n8=a\0b\n", 16),
         1.0,
         true,
         {{8, std::u16string(u"a\0b", 3)}},
         tahoma},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Every case names EN, so load.file is always Lan_EN.txt, even when that file is missing.
        test::WriteUtf16(dir / "config/LanSetting.ini", u"[ChangeLanguage]\nLanguage=EN\n");
        if (c.file) {
            test::WriteUtf16(dir / "config/Lan_EN.txt", *c.file);
        }
        TextTable texts;
        ControlFont font;
        const LanguageLoad load = LoadLanguage(dir.path(), c.scale, texts, font);
        EXPECT_EQ(load.file, dir / "config/Lan_EN.txt");
        EXPECT_EQ(load.loaded, c.loaded);
        for (const auto& [entry, text] : c.texts) {
            EXPECT_EQ(texts[entry], text) << "entry " << entry;
        }
        EXPECT_EQ(font, c.font);
    }
}

// With no setting file the default Lan.txt is loaded. Its entry 0 is "中文", so the 宋体 font replaces
// the font passed in.
TEST(LoadLanguage, WithoutSettingFileLoadsDefaultLanguage) {
    TempDir dir;
    test::WriteUtf16(dir / "config/Lan.txt", u"[Setting]\n0=中文\n1=配置\n");
    TextTable texts;
    ControlFont font{u"x", 1, 1};
    const LanguageLoad load = LoadLanguage(dir.path(), 1.0, texts, font);
    EXPECT_EQ(load.file, dir / "config/Lan.txt");
    EXPECT_TRUE(load.loaded);
    EXPECT_EQ(texts[1], u"配置");
    EXPECT_EQ(font, (ControlFont{u"宋体", 12, 134}));
}

// Set ignores entries outside 0–499, and operator[] there gives an empty text.
TEST(TextTable, NeverReachesOutsideItsEntries) {
    TextTable texts;
    texts.Set(-1, u"a");
    texts.Set(500, u"b");
    texts.Set(499, u"c");
    EXPECT_EQ(texts[-1], u"");
    EXPECT_EQ(texts[500], u"");
    EXPECT_EQ(texts[499], u"c");
}

// A locale maps by its language part, before any '_', '.' or '@': pt maps to PO, nl to NE and zh
// to CN. Anything else falls back to EN, including C, POSIX, an empty locale and the three-letter
// "deu".
TEST(LanguageSeed, LocaleChoosesTheSeededLanguage) {
    const struct {
        const char* locale;
        std::u16string_view code;
    } cases[] = {
        {"de_DE.UTF-8", u"DE"}, {"pt_BR.UTF-8", u"PO"},
        {"nl_BE", u"NE"},       {"ar_EG.UTF-8", u"AR"},
        {"zh_CN.UTF-8", u"CN"}, {"es", u"ES"},
        {"fr_CA@euro", u"FR"},  {"pl_PL", u"PL"},
        {"it_IT", u"IT"},       {"en_GB.UTF-8", u"EN"},
        {"C", u"EN"},           {"POSIX", u"EN"},
        {"ja_JP.UTF-8", u"EN"}, {"", u"EN"},
        {"deu", u"EN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageCodeForLocale(c.locale), c.code) << c.locale;
    }
}

// The source files are made read-only as if installed. Seeding copies only missing names, keeps
// the existing Lan_De.txt, and writes LanSetting.ini with the given code only when none exists.
// Each copy must still come out owner-writable.
TEST(LanguageSeed, CopiesOnlyWhatIsMissing) {
    TempDir app;
    TempDir data;
    for (const auto name : kLanguageFileNames) {
        test::WriteUtf16(app / ("config/" + std::string(name)),
                         u"[Setting]\n0=" + std::u16string(name.begin(), name.end()) + u"\n");
        ::chmod((app / ("config/" + std::string(name))).c_str(), 0444); // as installed
    }
    test::WriteUtf16(data / "config/Lan_De.txt", u"[Setting]\n0=mine\n");

    EXPECT_TRUE(SeedLanguageFiles(app.path(), data.path(), u"DE"));
    for (const auto name : kLanguageFileNames) {
        SCOPED_TRACE(std::string(name));
        const auto copy = data / ("config/" + std::string(name));
        if (name == "Lan_De.txt") {
            EXPECT_EQ(test::ReadBytes(copy), test::Utf16Bytes(u"[Setting]\n0=mine\n"));
        } else {
            EXPECT_EQ(test::ReadBytes(copy),
                      test::ReadBytes(app / ("config/" + std::string(name))));
        }
        EXPECT_NE(std::filesystem::status(copy).permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none)
            << "a seeded copy must be readable, which means writable";
    }
    EXPECT_EQ(test::ReadBytes(data / "config/LanSetting.ini"),
              test::Utf16Bytes(u"[ChangeLanguage]\nLanguage=DE\n"));

    // The user's later choice survives the next start.
    test::WriteUtf16(data / "config/LanSetting.ini", u"[ChangeLanguage]\nLanguage=FR\n");
    EXPECT_TRUE(SeedLanguageFiles(app.path(), data.path(), u"EN"));
    EXPECT_EQ(test::ReadBytes(data / "config/LanSetting.ini"),
              test::Utf16Bytes(u"[ChangeLanguage]\nLanguage=FR\n"));
    // Eleven is the language files plus LanSetting.ini, with no other files left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "config"), {}), 11);
}

// With only Lan_EN.txt in the install folder, seeding reports false. It still creates the data
// folder, copies what exists and writes the setting, so the load that follows finds English.
TEST(LanguageSeed, MissingShippedFilesAreReportedAndSkipped) {
    TempDir app;
    TempDir data;
    test::WriteUtf16(app / "config/Lan_EN.txt", u"[Setting]\n0=English\n");
    EXPECT_FALSE(SeedLanguageFiles(app.path(), data / "new/folder", u"EN"));
    EXPECT_TRUE(std::filesystem::exists(data / "new/folder/config/Lan_EN.txt"));
    EXPECT_TRUE(std::filesystem::exists(data / "new/folder/config/LanSetting.ini"));
    EXPECT_FALSE(std::filesystem::exists(data / "new/folder/config/Lan_Ar.txt"));

    TextTable texts;
    ControlFont font;
    EXPECT_TRUE(LoadLanguage(data / "new/folder", 1.0, texts, font).loaded);
    EXPECT_EQ(texts[0], u"English");
}

} // namespace
} // namespace zelkor9
