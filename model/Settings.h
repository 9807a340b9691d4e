#pragma once

#include "model/AppConfig.h"
#include "model/ProfileControls.h"
#include "model/ProfileFile.h"
#include "model/ProfileSettings.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace zelkor9 {

class TextTable;

// The shown-profile list: the first `count` entries of `order` are shown as tabs, the rest
// are hidden in the order in which Add brings them back.
struct ProfileList {
    int count = 0;
    std::array<int, kProfileCount> order{0, 1, 2, 3, 4};

    friend bool operator==(const ProfileList&, const ProfileList&) = default;
};

// What a profile operation did; the refusals name the warning the window shows.
enum class ProfileOpResult {
    Done,
    RefusedFull,      // five profiles are shown already (language text 145)
    RefusedCurrent,   // the current profile cannot be deleted (language text 152)
    RefusedEmptyName, // a profile needs a name (language text 147)
    RefusedNotShown,  // the profile has no tab to delete
    InvalidProfile,   // no profile with that number
    ReadFailed,       // import: the file did not read; the profile was reset into its slot
    WriteFailed,      // export: the file could not be written
};

struct AddProfileResult {
    ProfileOpResult result = ProfileOpResult::Done;
    int profile = -1; // the profile being added
};

// The program's settings for the whole run: the configuration, the five profiles and the
// values derived from them. The window owns one and drives it; nothing here knows windows.
class Settings {
public:
    // `dataDir` is the user's data folder (ending with '/'); `texts` is the language the
    // resets name profiles and buttons in, and must outlive this object.
    Settings(std::filesystem::path dataDir, const TextTable& texts);

    AppConfig config;
    ProfileTable profiles;
    uint16_t sensorId = 0;  // the parsed Sensor of the configuration
    int currentMainTab = 0; // the selected profile tab

    const std::filesystem::path& DataDir() const { return dataDir_; }
    std::filesystem::path ConfigPath() const;

    // Start-up: reads config.ini and the five profile files, replacing what is missing or
    // broken by defaults and writing it back, then re-applies the DPI defaults when the
    // configured sensor is not the one the profiles were made for.
    void LoadConfiguration();
    // Stores CurrentProfile from currentMainTab and writes config.ini.
    bool SaveConfiguration();
    void WriteAllProfileFiles() const;

    void ResetProfile(int profile);
    // Reads profile `profile` from `path`; a failed read resets it into its slot file.
    bool ReadProfile(int profile, const std::filesystem::path& path);

    // The configured current profile; 0 when the configuration holds no valid number.
    int CurrentProfile() const;
    ProfileSettings& Current() { return profiles[static_cast<size_t>(CurrentProfile())]; }

    // Stores the window's control states into the current profile, which also becomes the
    // selected tab.
    void CaptureProfile(const ProfileControlState& state);
    // Selects the current profile's tab and returns the control states that show it.
    ProfileControlState ShowProfile(uint32_t radioMask);

    // The configured list, repaired where it is unusable: the count is kept within 0..5 and
    // a list that is no arrangement of the five profile numbers becomes 0 1 2 3 4.
    ProfileList ShownProfiles() const;

    // Tab click: makes `profile` current (nothing is saved; the apply that follows saves).
    bool SelectProfile(int profile);
    // The add button: refused while five profiles are shown, else names the first hidden
    // profile, which the add dialog then fills.
    AddProfileResult BeginAddProfile() const;
    // The add dialog confirmed: the first hidden profile is shown, reset and named, and
    // everything is saved.
    AddProfileResult ConfirmAddProfile(std::u16string name);
    ProfileOpResult EditProfileName(int profile, std::u16string name);
    // Hides a shown profile other than the current one: its entry moves to the end of the
    // list. Its settings and file are kept.
    ProfileOpResult DeleteProfile(int profile);
    // Reads `path` into the profile, then saves everything. On a failed read the profile
    // is reset and written to its own slot, never to `path`.
    ProfileOpResult ImportProfile(int profile, const std::filesystem::path& path);
    ProfileOpResult ExportProfile(int profile, const std::filesystem::path& path) const;

private:
    void StoreProfileList(const ProfileList& list);
    void SaveAll();

    std::filesystem::path dataDir_;
    const TextTable& texts_;
};

} // namespace zelkor9
