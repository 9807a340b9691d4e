#pragma once

#include "model/ProfileSettings.h"
#include "model/TextNumbers.h"
#include "text/CStdioFileEx.h"
#include "text/TextTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zelkor9::test {

// A language whose entry n reads "T<n>", so a test can tell which entry a text came from.
inline TextTable NumberedTexts() {
    TextTable texts;
    for (int n = 0; n < TextTable::kSize; ++n) {
        texts.Set(n, u"T" + DecimalText(n));
    }
    return texts;
}

// Every line of a file as the system's text file reads it.
inline std::vector<std::u16string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::u16string> lines;
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Read)) {
        return lines;
    }
    std::u16string line;
    while (file.ReadString(line)) {
        lines.push_back(line);
    }
    return lines;
}

// Lines joined as the writers join them: each ended by a line feed.
inline std::u16string JoinLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& line : lines) {
        text += line;
        text.push_back(u'\n');
    }
    return text;
}

inline ProfileSettings ResetRecord(int profile, const TextTable& texts, uint16_t sensor) {
    ProfileSettings record;
    ResetProfile(record, profile, texts, sensor);
    return record;
}

} // namespace zelkor9::test
