#include "model/UserData.h"

#include "macro/MacroLibraryFile.h"
#include "text/LanguageSeed.h"

#include <system_error>

namespace zelkor9 {

UserData::UserData(std::filesystem::path appFolder, std::filesystem::path dataFolder)
    : appDir(std::move(appFolder)), dataDir(std::move(dataFolder)), settings(dataDir, texts) {}

void LoadUserData(UserData& data, double screenScale, std::u16string_view localeCode) {
    std::error_code error;
    std::filesystem::create_directories(data.dataDir / "config", error);
    SeedLanguageFiles(data.appDir, data.dataDir, localeCode);
    data.language = LoadLanguage(data.dataDir, screenScale, data.texts, data.font);
    LoadMainLibrary(data.dataDir, data.library);
    data.settings.LoadConfiguration();
    BuildDpiTables(data.settings.sensorId, data.dpiTable);
}

} // namespace zelkor9
