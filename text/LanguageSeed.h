#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelkor9 {

// Every language file the program ships, as named in its config folder.
inline constexpr std::array<std::string_view, 10> kLanguageFileNames{
    "Lan.txt",    "Lan_EN.txt", "Lan_Es.txt", "Lan_Po.txt", "Lan_It.txt",
    "Lan_Fr.txt", "Lan_De.txt", "Lan_Pl.txt", "Lan_Ne.txt", "Lan_Ar.txt",
};

// The language code for a POSIX locale name ("de_DE.UTF-8" gives "DE", "zh_CN" gives "CN",
// which selects the default Chinese file); English when no shipped language matches.
std::u16string LanguageCodeForLocale(std::string_view locale);

// The locale that decides the user's messages: LC_ALL, then LC_MESSAGES, then LANG.
std::string MessagesLocaleFromEnvironment();

// Brings `dataDir`/config up to the shipped set: each language file missing there is
// copied from `appDir`/config, and a missing LanSetting.ini is written choosing
// `languageCode`. Files that exist are never touched, whatever their contents; a file
// appears whole or not at all. Creates the folders it needs. Returns false if any missing
// file could not be put in place (the program then runs with what is there).
bool SeedLanguageFiles(const std::filesystem::path& appDir, const std::filesystem::path& dataDir,
                       std::u16string_view languageCode);

} // namespace zelkor9
