// The language files the program ships: every one must load completely, name the same
// entries as the English file, and choose the right font.
#include "tests/support/TempDir.h"
#include "text/LanguageSeed.h"
#include "text/TextTable.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

// Entries with non-empty text, in ascending order. An entry set to an empty text counts as unused.
std::vector<int> UsedEntries(const TextTable& texts) {
    std::vector<int> used;
    for (int entry = 0; entry < TextTable::kSize; ++entry) {
        if (!texts[entry].empty()) {
            used.push_back(entry);
        }
    }
    return used;
}

TEST(ShippedLanguages, EveryFileLoadsWholeWithTheSameEntries) {
    const struct {
        std::u16string_view code;
        std::string_view file;
        std::u16string_view name;
    } languages[] = {
        {u"EN", "Lan_EN.txt", u"English"},    {u"CN", "Lan.txt", u"中文"},
        {u"ES", "Lan_Es.txt", u"Español"},    {u"PO", "Lan_Po.txt", u"Português"},
        {u"IT", "Lan_It.txt", u"Italiano"},   {u"FR", "Lan_Fr.txt", u"Français"},
        {u"DE", "Lan_De.txt", u"Deutsch"},    {u"PL", "Lan_Pl.txt", u"Polski"},
        {u"NE", "Lan_Ne.txt", u"Nederlands"}, {u"AR", "Lan_Ar.txt", u"العربية"},
    };
    test::TempDir data;
    std::vector<int> english;
    for (const auto& language : languages) {
        SCOPED_TRACE(std::string(language.file));
        // Seeding keeps an existing LanSetting.ini, so it is removed first; otherwise every round
        // after the first would load the first language again.
        std::filesystem::remove(data / "config/LanSetting.ini");
        ASSERT_TRUE(SeedLanguageFiles(ZELKOR9_APP_DIR, data.path(), language.code));
        TextTable texts;
        ControlFont font;
        const LanguageLoad load = LoadLanguage(data.path(), 1.0, texts, font);
        EXPECT_EQ(load.file.filename(), language.file);
        ASSERT_TRUE(load.loaded);
        EXPECT_EQ(texts[0], language.name);
        if (language.code == u"CN") {
            EXPECT_EQ(font, (ControlFont{u"宋体", 12, 134}));
        } else {
            EXPECT_EQ(font, (ControlFont{u"Tahoma", 16, 1}));
        }
        const auto used = UsedEntries(texts);
        // EN comes first, so its used entries become the list every other language must match
        // exactly.
        if (english.empty()) {
            english = used;
            // The profile names and the defaults of every button name come from the table.
            for (const int entry : {20, 21, 22, 23, 24, 26, 40, 41, 75, 85, 86, 87, 88, 89, 100,
                                    101, 110, 150, 151}) {
                EXPECT_FALSE(texts[entry].empty()) << entry;
            }
        }
        EXPECT_EQ(used, english);
        for (const int entry : used) {
            const auto& text = texts[entry];
            // `used` holds only non-empty texts, so back() is valid. The loader keeps a \r, so a
            // file with CRLF line ends would show here.
            EXPECT_NE(text.back(), u'\r') << entry;
            EXPECT_NE(text.back(), u' ') << entry;
            EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos) << entry;
        }
    }
}

} // namespace
} // namespace zelkor9
