/*
 * Holds the interface texts of one language and loads them from the language file chosen by
 * LanSetting.ini. LoadLanguage reads the code with ReadLanguageCode, maps it to a path with
 * LanguageFileForCode and passes it to LoadLanguageFile. LoadLanguageFile requires "[Setting]" as
 * the first line, then stores each "number=text" line through TextTable::Set, whose bounds check
 * drops entry numbers outside the table. The font is chosen only after every line has parsed, from
 * the text of entry 0.
 */
#include "text/TextTable.h"

#include "text/CStdioFileEx.h"

#include <climits>
#include <cmath>

namespace zelkor9 {
namespace {

struct LanguageFileEntry {
    std::u16string_view code;
    std::string_view file;
};

// Any code not listed here, "CN" included, falls back to kDefaultLanguageFile.
constexpr std::array<LanguageFileEntry, 9> kLanguageFiles{{
    {u"EN", "config/Lan_EN.txt"},
    {u"ES", "config/Lan_Es.txt"},
    {u"PO", "config/Lan_Po.txt"},
    {u"IT", "config/Lan_It.txt"},
    {u"FR", "config/Lan_Fr.txt"},
    {u"DE", "config/Lan_De.txt"},
    {u"PL", "config/Lan_Pl.txt"},
    {u"NE", "config/Lan_Ne.txt"},
    {u"AR", "config/Lan_Ar.txt"},
}};
constexpr std::string_view kDefaultLanguageFile = "config/Lan.txt";

bool IsSpace(char16_t c) {
    // The range \t to \r covers tab, line feed, vertical tab, form feed and carriage return.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Font height in pixels for a design height, truncated like the window's own scaling.
int ScaledHeight(double screenScale, int designHeight) {
    // Scale 1.3 at design height 12 gives 15.6, truncated to 15. NaN, infinity, zero or a negative
    // product gives 0.
    const double height = screenScale * designHeight;
    if (!std::isfinite(height) || height <= 0) {
        return 0;
    }
    return height >= INT_MAX ? INT_MAX : static_cast<int>(height);
}

} // namespace

const std::u16string& TextTable::Text(int entry) const {
    // The empty string is static, so the reference returned for a bad entry stays valid.
    static const std::u16string kEmpty;
    if (entry < 0 || entry >= kSize) {
        return kEmpty;
    }
    return texts_[static_cast<size_t>(entry)];
}

void TextTable::Set(int entry, std::u16string text) {
    if (entry >= 0 && entry < kSize) {
        texts_[static_cast<size_t>(entry)] = std::move(text);
    }
}

void TextTable::Clear() {
    for (auto& text : texts_) {
        text.clear();
    }
}

int ParseEntryNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // The value is capped at INT_MAX+1, so any number of digits cannot overflow. That cap lets
        // "-2147483648" give INT_MIN exactly, while "2147483648" saturates to INT_MAX. "  -12abc"
        // gives -12.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::u16string ReadLanguageCode(const std::filesystem::path& settingFile) {
    CStdioFileEx file;
    if (!file.Open(settingFile, CStdioFileEx::Mode::Read)) {
        return {};
    }
    std::u16string first;
    if (!file.ReadString(first)) {
        return {};
    }
    if (first != u"[ChangeLanguage]") {
        // A file whose first line is not the section header yields that line itself as the code;
        // for example, a lone "DE" selects DE.
        return first;
    }
    std::u16string second;
    if (!file.ReadString(second)) {
        return first;
    }
    const size_t equals = second.find(u'=');
    // "Language=DE" gives "DE". "=DE" or "Language=" return the whole line, which contains '=' and
    // therefore matches no code, so the default file is chosen.
    if (equals == std::u16string::npos || equals == 0 || equals + 1 == second.size()) {
        return second;
    }
    return second.substr(equals + 1);
}

std::string LanguageFileForCode(std::u16string_view code) {
    for (const auto& entry : kLanguageFiles) {
        if (entry.code == code) {
            return std::string(entry.file);
        }
    }
    return std::string(kDefaultLanguageFile);
}

LanguageLoad LoadLanguage(const std::filesystem::path& dataDir, double screenScale,
                          TextTable& texts, ControlFont& font) {
    const std::u16string code = ReadLanguageCode(dataDir / "config" / "LanSetting.ini");
    return LoadLanguageFile(dataDir / LanguageFileForCode(code), screenScale, texts, font);
}

LanguageLoad LoadLanguageFile(const std::filesystem::path& path, double screenScale,
                              TextTable& texts, ControlFont& font) {
    LanguageLoad result;
    result.file = path;
    CStdioFileEx file;
    if (!file.Open(result.file, CStdioFileEx::Mode::Read)) {
        return result;
    }
    std::u16string line;
    // ReadString removes the line feed, so the compare is exact; a carriage return left before it
    // makes this check fail.
    if (!file.ReadString(line) || line != u"[Setting]") {
        return result;
    }
    while (file.ReadString(line)) {
        const size_t equals = line.find(u'=');
        // A blank line reads as a lone line feed with no '=', so it ends the load as a failure,
        // like a line with nothing after '='.
        if (equals == std::u16string::npos || equals == 0 || equals + 1 == line.size()) {
            return result;
        }
        // "12=Apply" sets entry 12, and " 7 =x" sets entry 7. A repeated number keeps the text of
        // its last line.
        const int entry = ParseEntryNumber(std::u16string_view(line).substr(0, equals));
        texts.Set(entry, line.substr(equals + 1));
    }
    // The font is set only after every line has succeeded, so a failed load leaves `font`
    // unchanged.
    if (texts[0] == u"中文") {
        font = ControlFont{u"宋体", ScaledHeight(screenScale, 12), 134};
    } else {
        font = ControlFont{u"Tahoma", ScaledHeight(screenScale, 16), 1};
    }
    result.loaded = true;
    return result;
}

} // namespace zelkor9
