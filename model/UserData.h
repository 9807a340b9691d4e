#pragma once

#include "macro/MacroLibrary.h"
#include "model/DpiTable.h"
#include "model/Settings.h"
#include "text/TextTable.h"

#include <filesystem>
#include <string_view>

namespace zelkor9 {

// Everything the program loads from the user's data folder at start-up, in one place, so
// the window and the command-line tool load it the same way.
struct UserData {
    // Both folders end with '/'. Nothing is read until LoadUserData.
    UserData(std::filesystem::path appFolder, std::filesystem::path dataFolder);
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    std::filesystem::path appDir;
    std::filesystem::path dataDir;
    TextTable texts;
    ControlFont font;
    LanguageLoad language;
    MacroLibrary library;
    Settings settings; // names reset profiles from `texts`, declared before it
    DpiTable dpiTable;
};

// The start-up load in the program's order: creates the data folder and its config folder,
// seeds the missing language files (a new language choice follows `localeCode`), loads the
// language with `screenScale`, the macro library, the configuration and the five profiles
// (repairing and writing back what is missing or broken), and builds the DPI table of the
// configured sensor. Never fails as a whole: whatever cannot be read is replaced by
// defaults and whatever cannot be written stays as it was.
void LoadUserData(UserData& data, double screenScale, std::u16string_view localeCode);

} // namespace zelkor9
