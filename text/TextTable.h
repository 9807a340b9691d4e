#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelkor9 {

// The interface texts of one language, addressed by entry number. Reading an entry outside
// the table gives an empty text and writing one is ignored, so no caller can step outside it.
class TextTable {
public:
    static constexpr int kSize = 500;

    const std::u16string& Text(int entry) const;
    const std::u16string& operator[](int entry) const { return Text(entry); }
    void Set(int entry, std::u16string text);
    void Clear();

private:
    std::array<std::u16string, kSize> texts_;
};

// The font of every skinned control, decided by the language.
struct ControlFont {
    std::u16string face = u"宋体";
    int height = 12;
    int charset = 134;

    friend bool operator==(const ControlFont&, const ControlFont&) = default;
};

// Reads a decimal number the way entry numbers are read: leading white space, an optional
// sign, then digits up to the first non-digit; no digits give 0. Values beyond the range of
// int saturate instead of wrapping, so a huge number can never land inside the table.
int ParseEntryNumber(std::u16string_view text);

// The language code chosen by the LanSetting.ini at `settingFile`: the text after the first
// "=" of line 2 when line 1 is "[ChangeLanguage]" and that "=" is neither the first nor the
// last character; otherwise the last line read; empty when the file is missing or empty.
std::u16string ReadLanguageCode(const std::filesystem::path& settingFile);

// The language file of a code, relative to DataDir: "config/Lan_EN.txt" for "EN" and so on;
// "config/Lan.txt" for any code not in the table (the comparison is case-sensitive).
std::string LanguageFileForCode(std::u16string_view code);

struct LanguageLoad {
    std::filesystem::path file; // the language file that was chosen
    bool loaded = false;        // the success flag
};

// Reads `dataDir`/config/LanSetting.ini and the language file it chooses into `texts` and
// sets `font` on success. On failure the texts read before the failing line stay in the
// table and `font` is left untouched. Lines whose entry number lies outside the table are
// skipped. Never throws; any file, however broken, is normal input.
LanguageLoad LoadLanguage(const std::filesystem::path& dataDir, double screenScale,
                          TextTable& texts, ControlFont& font);
// The same for the language file at `path`.
LanguageLoad LoadLanguageFile(const std::filesystem::path& path, double screenScale,
                              TextTable& texts, ControlFont& font);

} // namespace zelkor9
