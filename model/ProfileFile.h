#pragma once

#include "model/ProfileSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zelkor9 {

class AppConfig;
class TextTable;

// What a failed read needs to put the profile back into a usable state: the profile's
// number and the language for the reset, the sensor for its DPI defaults, and the
// profile's slot file, which is rewritten (it need not be the file that was read).
struct ProfileReadContext {
    int profile = 0;
    const TextTable& texts;
    uint16_t sensorId = 0;
    std::filesystem::path slotPath;
};

// The text of the profile file of `record`, without the byte order mark: one line per
// value, each ended by a line feed.
std::u16string FormatProfileFile(const ProfileSettings& record);

// Writes `record` to `path` as a UTF-16LE file with byte order mark. The file is replaced
// as a whole once everything is written; on failure (folder missing, not writable, disk
// full) the old file stays and false is returned.
bool WriteProfileFile(const ProfileSettings& record, const std::filesystem::path& path);

// Reads the profile file at `path` into `record`. The record changes only when the whole
// file reads: on any failure it is reset instead (ResetProfile with the context), written
// to the context's slot path, and false is returned. The macro copies keep their loop
// settings, index and command count, which the file does not store; an action count above
// 250 is taken as 250.
bool ReadProfileFile(ProfileSettings& record, const std::filesystem::path& path,
                     const ProfileReadContext& context);

// Writes profiles 0 to 4 to the paths in their configuration slots. Failures are ignored.
void WriteAllProfileFiles(const ProfileTable& profiles, const AppConfig& config);

} // namespace zelkor9
