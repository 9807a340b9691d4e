/*
 * Keeps the configuration and the five profiles for one run, and checks every profile number with
 * ValidProfile before it indexes `profiles`. LoadConfiguration reads config.ini and each slot
 * file, or writes a default configuration and reset profiles. It then re-applies the DPI defaults
 * when PreST does not match the sensor. The add and delete operations take the repaired list from
 * ShownProfiles, change it, store it back into `config` through StoreProfileList and then call
 * SaveAll. SaveAll writes config.ini, with currentMainTab as the current profile, and then every
 * profile file.
 */
#include "model/Settings.h"

#include "text/TextTable.h"

#include <algorithm>
#include <system_error>

namespace zelkor9 {
namespace {

// Rejects, for example, -1 and 5, so no caller indexes outside the five-element `profiles`.
bool ValidProfile(int profile) {
    return profile >= 0 && profile < kProfileCount;
}

} // namespace

// `config` is built from the parameter before `dataDir_` moves it away. This only works because
// `config` is declared before `dataDir_`; reordering those members would hand `config` a
// moved-from path.
Settings::Settings(std::filesystem::path dataDir, const TextTable& texts)
    : config(dataDir), dataDir_(std::move(dataDir)), texts_(texts) {}

std::filesystem::path Settings::ConfigPath() const {
    return dataDir_ / "config" / "config.ini";
}

void Settings::ResetProfile(int profile) {
    if (ValidProfile(profile)) {
        // An out-of-range number is ignored without any report. The current sensorId chooses the
        // DPI defaults of the reset.
        zelkor9::ResetProfile(profiles[static_cast<size_t>(profile)], profile, texts_, sensorId);
    }
}

bool Settings::ReadProfile(int profile, const std::filesystem::path& path) {
    if (!ValidProfile(profile)) {
        return false;
    }
    // The context carries this profile's own slot path next to `path`, so the file read from and
    // the slot file can differ, as on import.
    const ProfileReadContext context{profile, texts_, sensorId, config.ProfileSlotPath(profile)};
    return ReadProfileFile(profiles[static_cast<size_t>(profile)], path, context);
}

void Settings::LoadConfiguration() {
    std::error_code error;
    // The error_code form keeps a failed create from throwing; the failure is ignored here.
    std::filesystem::create_directories(dataDir_ / "config", error);

    // Lines the file does not reach keep the defaults, so a short file still names the
    // profile slots.
    AppConfig read(dataDir_);
    // A failed read replaces `config` with a fresh default object rather than keeping a partly
    // read one.
    if (read.ReadConfigFile(ConfigPath())) {
        config = std::move(read);
        // A profile that fails to read is reset with this sensor's DPI defaults.
        sensorId = config.Sensor();
        for (int n = 0; n < kProfileCount; ++n) {
            ReadProfile(n, config.ProfileSlotPath(n));
        }
    } else {
        config = AppConfig(dataDir_);
        config.WriteConfigFile(ConfigPath());
        // Must come before the resets, which take their DPI defaults from sensorId.
        sensorId = config.Sensor();
        for (int n = 0; n < kProfileCount; ++n) {
            ResetProfile(n);
            WriteProfileFile(profiles[static_cast<size_t>(n)], config.ProfileSlotPath(n));
        }
    }

    // PreST records, as its complement, the sensor the profiles' DPI levels were made for.
    sensorId = config.Sensor();
    // The cast is needed because ~ works on an int. For example, PreST 0xFFFE gives ~ as
    // 0xFFFF0001, which truncates to 0x0001 and matches sensor 0x0001.
    const auto expected = static_cast<uint16_t>(~config.PreST());
    if (expected != sensorId) {
        // PreST is stored and saved first, then every profile's DPI block is overwritten and
        // written. The next start then finds them matching and skips this.
        config.SetPreST(static_cast<uint16_t>(~sensorId));
        SaveConfiguration();
        for (ProfileSettings& profile : profiles) {
            ApplySensorDpiDefaults(profile, sensorId);
        }
        WriteAllProfileFiles();
    }
}

bool Settings::SaveConfiguration() {
    // Whichever call last set currentMainTab decides the stored current profile.
    config.SetCurrentProfile(currentMainTab);
    return config.WriteConfigFile(ConfigPath());
}

void Settings::WriteAllProfileFiles() const {
    zelkor9::WriteAllProfileFiles(profiles, config);
}

void Settings::SaveAll() {
    SaveConfiguration();
    WriteAllProfileFiles();
}

int Settings::CurrentProfile() const {
    const int profile = config.CurrentProfile();
    // Falling back to 0 keeps Current() and the tab indexing in range.
    return ValidProfile(profile) ? profile : 0;
}

void Settings::CaptureProfile(const ProfileControlState& state) {
    currentMainTab = CurrentProfile();
    zelkor9::CaptureProfile(state, profiles[static_cast<size_t>(currentMainTab)]);
}

ProfileControlState Settings::ShowProfile(uint32_t radioMask) {
    currentMainTab = CurrentProfile();
    return ShowProfileControls(profiles[static_cast<size_t>(currentMainTab)], radioMask);
}

ProfileList Settings::ShownProfiles() const {
    ProfileList list;
    // For example, a stored count of 7 becomes 5 and -2 becomes 0.
    list.count = std::clamp(config.ProfileShowCount(), 0, kProfileCount);
    std::array<bool, kProfileCount> seen{};
    bool valid = true;
    for (int position = 0; position < kProfileCount; ++position) {
        const int profile = config.ProfileShowList(position);
        // All five positions must hold distinct numbers 0..4. With 0 1 1 3 4 the check stops at
        // position 2 and the whole order becomes 0 1 2 3 4, while the clamped count is kept.
        if (!ValidProfile(profile) || seen[static_cast<size_t>(profile)]) {
            valid = false;
            break;
        }
        seen[static_cast<size_t>(profile)] = true;
        list.order[static_cast<size_t>(position)] = profile;
    }
    if (!valid) {
        list.order = {0, 1, 2, 3, 4};
    }
    return list;
}

void Settings::StoreProfileList(const ProfileList& list) {
    // The hidden positions are stored too, so the order in which Add brings profiles back
    // persists.
    config.SetProfileShowCount(list.count);
    for (int position = 0; position < kProfileCount; ++position) {
        config.SetProfileShowList(position, list.order[static_cast<size_t>(position)]);
    }
}

bool Settings::SelectProfile(int profile) {
    if (!ValidProfile(profile)) {
        return false;
    }
    config.SetCurrentProfile(profile);
    currentMainTab = profile;
    return true;
}

AddProfileResult Settings::BeginAddProfile() const {
    const ProfileList list = ShownProfiles();
    if (list.count >= kProfileCount) {
        return {ProfileOpResult::RefusedFull, -1};
    }
    // The first hidden entry follows the shown ones. With count 3 and order 2 0 4 1 3, profile 1
    // is added.
    return {ProfileOpResult::Done, list.order[static_cast<size_t>(list.count)]};
}

AddProfileResult Settings::ConfirmAddProfile(std::u16string name) {
    AddProfileResult add = BeginAddProfile();
    if (add.result != ProfileOpResult::Done) {
        return add;
    }
    if (name.empty()) {
        return {ProfileOpResult::RefusedEmptyName, add.profile};
    }
    ProfileList list = ShownProfiles();
    // The profile is reset before it is named, because the reset writes the default name.
    ++list.count;
    StoreProfileList(list);
    ResetProfile(add.profile);
    profiles[static_cast<size_t>(add.profile)].SetOptionValue(Option::ProfileName, std::move(name));
    SaveAll();
    return add;
}

ProfileOpResult Settings::EditProfileName(int profile, std::u16string name) {
    if (!ValidProfile(profile)) {
        return ProfileOpResult::InvalidProfile;
    }
    if (name.empty()) {
        return ProfileOpResult::RefusedEmptyName;
    }
    profiles[static_cast<size_t>(profile)].SetOptionValue(Option::ProfileName, std::move(name));
    SaveAll();
    return ProfileOpResult::Done;
}

ProfileOpResult Settings::DeleteProfile(int profile) {
    if (!ValidProfile(profile)) {
        return ProfileOpResult::InvalidProfile;
    }
    if (profile == CurrentProfile()) {
        return ProfileOpResult::RefusedCurrent;
    }
    ProfileList list = ShownProfiles();
    const auto shownEnd = list.order.begin() + list.count;
    // Only the shown entries are searched, so a hidden profile gives RefusedNotShown.
    const auto entry = std::find(list.order.begin(), shownEnd, profile);
    if (entry == shownEnd) {
        return ProfileOpResult::RefusedNotShown;
    }
    // The rotate runs over the whole array. With order 0 1 2 3 4 and count 4, deleting 1 gives 0 2
    // 3 4 1 with count 3. Profile 4 is then the next to return and profile 1 the last.
    std::rotate(entry, entry + 1, list.order.end());
    --list.count;
    StoreProfileList(list);
    SaveAll();
    return ProfileOpResult::Done;
}

ProfileOpResult Settings::ImportProfile(int profile, const std::filesystem::path& path) {
    if (!ValidProfile(profile)) {
        return ProfileOpResult::InvalidProfile;
    }
    const bool read = ReadProfile(profile, path);
    // Everything is saved whether the read succeeded or not.
    SaveAll();
    return read ? ProfileOpResult::Done : ProfileOpResult::ReadFailed;
}

ProfileOpResult Settings::ExportProfile(int profile, const std::filesystem::path& path) const {
    if (!ValidProfile(profile)) {
        return ProfileOpResult::InvalidProfile;
    }
    // Only the chosen profile is written; `config` and the slot files are left unchanged.
    return WriteProfileFile(profiles[static_cast<size_t>(profile)], path)
               ? ProfileOpResult::Done
               : ProfileOpResult::WriteFailed;
}

} // namespace zelkor9
