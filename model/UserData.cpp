#include "model/UserData.h"

#include "macro/MacroLibraryFile.h"
#include "text/LanguageSeed.h"
#include "text/TextTable.h"

#include <system_error>

namespace zelkor9 {

UserData::UserData(std::filesystem::path appFolder, std::filesystem::path dataFolder)
    : appDir(std::move(appFolder)), dataDir(std::move(dataFolder)), settings(dataDir, texts) {}

void LoadUserData(UserData& data, double screenScale, std::u16string_view localeCode) {
    std::error_code error;
    std::filesystem::create_directories(data.dataDir / "config", error);
    const bool seeded = SeedLanguageFiles(data.appDir, data.dataDir, localeCode);
    data.language = LoadLanguage(data.dataDir, screenScale, data.texts, data.font);
    if (!data.language.loaded && !seeded) {
        // The user's folder could not take the language files (read-only, full, or no
        // folder at all): the shipped file of the user's language still gives the program
        // its words.
        std::u16string code = ReadLanguageCode(data.dataDir / "config" / "LanSetting.ini");
        if (code.empty()) {
            code = localeCode;
        }
        data.texts.Clear();
        data.language = LoadLanguageFile(data.appDir / LanguageFileForCode(code), screenScale,
                                         data.texts, data.font);
    }
    LoadMainLibrary(data.dataDir, data.library);
    data.settings.LoadConfiguration();
    BuildDpiTables(data.settings.sensorId, data.dpiTable);
}

} // namespace zelkor9
