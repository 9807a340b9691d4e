// Any bytes as LanSetting.ini and language file: the first byte chooses where the input is
// split between the two; the loader must return and leave a consistent table and font.
#include "fuzz/FuzzFiles.h"
#include "text/LanguageSeed.h"
#include "text/TextTable.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t split = std::min<size_t>(size - 1, data[0]);
    const auto dir = zelkor9::fuzz::ScratchDir();
    std::filesystem::create_directories(dir / "config");
    zelkor9::fuzz::WriteFile(dir / "config/LanSetting.ini", data + 1, split);
    const uint8_t* language = data + 1 + split;
    const size_t languageSize = size - 1 - split;
    for (const auto name : zelkor9::kLanguageFileNames) {
        zelkor9::fuzz::WriteFile(dir / "config" / name, language, languageSize);
    }
    zelkor9::TextTable texts;
    zelkor9::ControlFont font;
    const zelkor9::ControlFont initial;
    const auto load = zelkor9::LoadLanguage(dir, 1.5, texts, font);
    if (!load.loaded && !(font == initial)) {
        std::abort();
    }
    if (load.loaded && font.height != 18 && font.height != 24) {
        std::abort();
    }
    return 0;
}
