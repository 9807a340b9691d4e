/*
 * Tests the Settings model against a temporary data folder, treating the on-disk bytes of
 * config.ini and the per-profile .psf slot files as the observable result. Each test builds
 * configuration lines from AppConfig's defaults, edits some of them by index and writes them as
 * UTF-16 with line-feed endings. It then constructs Settings, loads, and compares records with
 * freshly reset ones and files with their expected bytes. Load() makes a new Settings each time,
 * so two calls act like two program starts that share the same files. Editing profiles first
 * through PrepareEditedProfiles makes a later reset show up as a difference.
 */
#include "model/Settings.h"

#include "tests/model/SettingsTestSupport.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace zelkor9 {
namespace {

using test::JoinLines;
using test::NumberedTexts;
using test::TempDir;

class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path Data() const { return dir_.path() / "data/"; }
    std::filesystem::path ConfigFile() const { return Data() / "config" / "config.ini"; }
    // Profile n lives in "default<n>.psf" beside config.ini, e.g. Slot(3) is
    // data/config/default3.psf; the slot path test below expects ProfileSlotPath to agree with
    // this.
    std::filesystem::path Slot(int n) const {
        return Data() / "config" / ("default" + std::to_string(n) + ".psf");
    }

    // A fresh data folder makes this a first run, which writes the defaults and five profile
    // files; a prepared folder is read instead.
    std::unique_ptr<Settings> Load() {
        auto settings = std::make_unique<Settings>(Data(), texts_);
        settings->LoadConfiguration();
        return settings;
    }

    // The header comes first, so pair i sits at lines[i + 1]; tests replace lines[2] (Sensor),
    // lines[3] (PreST), lines[6] (CurrentProfile), lines[7] (ProfileShowCount) and lines[8..12]
    // (ProfileShowList0..4), as their replacement strings show.
    std::vector<std::u16string> ConfigLines() const {
        std::vector<std::u16string> lines{u"[Setting]"};
        // A freshly constructed AppConfig holds the default pairs, the same value the first-run
        // test expects in settings->config.
        const AppConfig defaults(Data());
        for (int i = 0; i < AppConfig::kPairCount; ++i) {
            lines.push_back(defaults.ConfigKey(i) + u"=" + defaults.ConfigValue(i));
        }
        return lines;
    }
    void WriteConfig(const std::vector<std::u16string>& lines) const {
        test::WriteUtf16(ConfigFile(), JoinLines(lines));
    }

    // The default sensor 0x3311 matches the sensorId a first run reports, so Reset(n) is the
    // record a first run should produce for profile n.
    ProfileSettings Reset(int profile, uint16_t sensor = 0x3311) const {
        return test::ResetRecord(profile, texts_, sensor);
    }
    // Expected slot bytes: the record formatted as a profile file, then encoded as UTF-16 like the
    // files Settings writes.
    static std::vector<uint8_t> FileOf(const ProfileSettings& record) {
        return test::Utf16Bytes(FormatProfileFile(record));
    }

    // A first run followed by an edit of every profile's name and DPI levels, all saved.
    void PrepareEditedProfiles() {
        // The names "Mine<n>" and the levels 0x42 and 0x43 are markers: a profile that still shows
        // them was read from its file rather than reset.
        auto settings = Load();
        for (int n = 0; n < kProfileCount; ++n) {
            ProfileSettings& profile = settings->profiles[static_cast<size_t>(n)];
            profile.SetOptionValue(Option::ProfileName, u"Mine" + DecimalText(n));
            profile.XYSettingValueX.fill(0x42);
            profile.XYSettingValueY.fill(0x43);
        }
        settings->WriteAllProfileFiles();
    }

    TempDir dir_;
    TextTable texts_ = NumberedTexts();
};

TEST_F(SettingsTest, FirstRunWritesTheDefaultsAndFiveProfiles) {
    const auto settings = Load();
    EXPECT_EQ(settings->sensorId, 0x3311);
    EXPECT_EQ(settings->config, AppConfig(Data()));
    // The whole file must match byte for byte, including the header and the final line feed added
    // by JoinLines.
    EXPECT_EQ(test::ReadBytes(ConfigFile()), test::Utf16Bytes(JoinLines(ConfigLines())));
    for (int n = 0; n < kProfileCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(settings->profiles[static_cast<size_t>(n)] == Reset(n));
        EXPECT_EQ(test::ReadBytes(Slot(n)), FileOf(Reset(n)));
    }
}

// Profiles 0 to 3 keep their saved names, slot 4 is reset and rewritten alone, and config.ini is
// left as written.
TEST_F(SettingsTest, GoodFilesAreReadAndABrokenProfileAloneIsReset) {
    PrepareEditedProfiles();
    auto lines = ConfigLines();
    lines[6] = u"CurrentProfile=3";
    WriteConfig(lines);
    // A slot holding only the header lacks every key, which counts as broken.
    test::WriteUtf16(Slot(4), u"[Setting]\n");

    const auto settings = Load();
    EXPECT_EQ(settings->CurrentProfile(), 3);
    EXPECT_EQ(settings->currentMainTab, 0) << "the tab follows at ShowProfile";
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(settings->profiles[static_cast<size_t>(n)].OptionValue(Option::ProfileName),
                  u"Mine" + DecimalText(n));
    }
    EXPECT_TRUE(settings->profiles[4] == Reset(4));
    EXPECT_EQ(test::ReadBytes(Slot(4)), FileOf(Reset(4)));
    EXPECT_EQ(test::ReadBytes(ConfigFile()), test::Utf16Bytes(JoinLines(lines)))
        << "a good configuration is not rewritten";
}

// Each case repeats the edited setup so that a reset of every profile is visible. It also sets
// CurrentProfile=2, and the expected rewrite to plain defaults shows that this value is discarded.
TEST_F(SettingsTest, MalformedConfigurationResetsEveryProfile) {
    const std::pair<const char*, std::function<void(std::vector<std::u16string>&)>> cases[] = {
        {"an 18th line", [](auto& l) { l.push_back(u"NeedPassword=1"); }},
        {"CurrentProfile without value", [](auto& l) { l[6] = u"CurrentProfile="; }},
        {"no header", [](auto& l) { l.erase(l.begin()); }},
        {"empty", [](auto& l) { l.clear(); }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        PrepareEditedProfiles();
        auto lines = ConfigLines();
        lines[6] = u"CurrentProfile=2";
        edit(lines);
        WriteConfig(lines);

        const auto settings = Load();
        EXPECT_EQ(settings->config, AppConfig(Data()));
        EXPECT_EQ(test::ReadBytes(ConfigFile()), test::Utf16Bytes(JoinLines(ConfigLines())));
        for (int n = 0; n < kProfileCount; ++n) {
            EXPECT_TRUE(settings->profiles[static_cast<size_t>(n)] == Reset(n)) << n;
            EXPECT_EQ(test::ReadBytes(Slot(n)), FileOf(Reset(n))) << n;
        }
    }
}

// Each case names the sensor text written to config.ini, the id Settings should report, the PreST
// value saved back, and the expected X level at index 7.
TEST_F(SettingsTest, ChangedSensorGetsItsDpiDefaultsInEveryProfile) {
    struct Case {
        std::u16string_view sensor;
        uint16_t id;
        std::u16string_view preST;
        uint16_t expectedX;
    };
    const Case cases[] = {
        {u"0x3395", 0x3395, u"0xCC6A", 0x207}, // level 8 of the 3395's row
        {u"0x1234", 0x1234, u"0xEDCB", 0x42},  // unknown: levels kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sensor.begin(), c.sensor.end()));
        PrepareEditedProfiles();
        auto lines = ConfigLines();
        // Only the Sensor line changes while PreST keeps its default, and the file rewritten after
        // loading differs in PreST and CurrentProfile alone.
        lines[2] = u"Sensor=" + std::u16string(c.sensor);
        lines[6] = u"CurrentProfile=3";
        WriteConfig(lines);

        const auto settings = Load();
        EXPECT_EQ(settings->sensorId, c.id);
        EXPECT_EQ(settings->config.ConfigValue(ConfigItem::PreST), c.preST);
        auto saved = lines;
        saved[3] = u"PreST=" + std::u16string(c.preST);
        // CurrentProfile=3 is saved back as 0 after the sensor change.
        saved[6] = u"CurrentProfile=0";
        EXPECT_EQ(test::ReadBytes(ConfigFile()), test::Utf16Bytes(JoinLines(saved)));
        for (int n = 0; n < kProfileCount; ++n) {
            SCOPED_TRACE(n);
            const ProfileSettings& profile = settings->profiles[static_cast<size_t>(n)];
            EXPECT_EQ(profile.OptionValue(Option::ProfileName), u"Mine" + DecimalText(n));
            // Index 7 is DPI level 8: for 0x3395 it becomes 0x207 from that sensor's row, while
            // the unknown 0x1234 keeps the 0x42 that PrepareEditedProfiles wrote.
            EXPECT_EQ(profile.XYSettingValueX[7], c.expectedX);
            EXPECT_EQ(profile.DPIOffOnFlagValue, 0x3F);
            EXPECT_EQ(test::ReadBytes(Slot(n)), FileOf(profile));
        }
        // The next start finds the sensor recorded and leaves the files alone.
        std::filesystem::remove(ConfigFile());
        WriteConfig(saved);
        const auto again = Load();
        // The second load keeps CurrentProfile at "0" and rewrites nothing, so the recorded sensor
        // no longer counts as a change.
        EXPECT_EQ(again->config.ConfigValue(ConfigItem::CurrentProfile), u"0");
        EXPECT_EQ(test::ReadBytes(ConfigFile()), test::Utf16Bytes(JoinLines(saved)));
    }
}

// order and count seed ProfileShowList0..4 and ProfileShowCount; current is selected before
// profile is deleted; orderAfter and countAfter are the expected shown list.
struct DeleteCase {
    const char* name;
    std::array<int, 5> order;
    int count;
    int current;
    int profile;
    ProfileOpResult result;
    std::array<int, 5> orderAfter;
    int countAfter;
};

TEST_F(SettingsTest, DeleteMovesTheProfileBehindTheShownOnes) {
    // In "second of three", order {0,1,2,3,4} with count 3 shows 0, 1 and 2; deleting 1 moves it
    // to the end, giving {0,2,3,4,1} with count 2, while refused cases leave the list unchanged.
    const DeleteCase cases[] = {
        {"second of three", {0, 1, 2, 3, 4}, 3, 0, 1, ProfileOpResult::Done, {0, 2, 3, 4, 1}, 2},
        {"first of five", {2, 0, 4, 1, 3}, 5, 4, 2, ProfileOpResult::Done, {0, 4, 1, 3, 2}, 4},
        {"last shown", {3, 1, 0, 2, 4}, 3, 3, 0, ProfileOpResult::Done, {3, 1, 2, 4, 0}, 2},
        {"the current one",
         {0, 1, 2, 3, 4},
         3,
         1,
         1,
         ProfileOpResult::RefusedCurrent,
         {0, 1, 2, 3, 4},
         3},
        {"a hidden one",
         {0, 1, 2, 3, 4},
         3,
         0,
         4,
         ProfileOpResult::RefusedNotShown,
         {0, 1, 2, 3, 4},
         3},
        {"no such profile",
         {0, 1, 2, 3, 4},
         3,
         0,
         5,
         ProfileOpResult::InvalidProfile,
         {0, 1, 2, 3, 4},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Load();
        for (int position = 0; position < 5; ++position) {
            settings->config.SetProfileShowList(position, c.order[static_cast<size_t>(position)]);
        }
        settings->config.SetProfileShowCount(c.count);
        settings->SelectProfile(c.current);
        // Profile 5 does not exist, so it is clamped to 4 to give the invalid case a real record
        // to check for changes.
        const auto touched = static_cast<size_t>(std::min(c.profile, 4));
        // Tilt speed 9 marks the record, so a reset during deletion would break the equality at
        // the check below.
        settings->profiles[touched].SetTiltSpeed(9);
        const ProfileSettings kept = settings->profiles[touched];

        EXPECT_EQ(settings->DeleteProfile(c.profile), c.result);
        EXPECT_EQ(settings->ShownProfiles(), (ProfileList{c.countAfter, c.orderAfter}));
        EXPECT_TRUE(settings->profiles[touched] == kept) << "deleting keeps the profile's settings";
        if (c.result == ProfileOpResult::Done) {
            // A fresh AppConfig read from disk proves the new shown list was saved, not only held
            // in memory.
            AppConfig saved(Data());
            ASSERT_TRUE(saved.ReadConfigFile(ConfigFile()));
            EXPECT_EQ(saved, settings->config);
            EXPECT_EQ(test::ReadBytes(Slot(c.profile)), FileOf(kept));
        }
    }
}

// A first run shows three profiles, so the first hidden one is profile 3.
TEST_F(SettingsTest, AddShowsTheFirstHiddenProfileUntilFiveAreShown) {
    auto settings = Load();
    // Tilt speed 9 on profile 3 is there to show that confirming the add resets the profile before
    // naming it.
    settings->profiles[3].SetTiltSpeed(9);
    const AddProfileResult begin = settings->BeginAddProfile();
    EXPECT_EQ(begin.result, ProfileOpResult::Done);
    EXPECT_EQ(begin.profile, 3);
    EXPECT_EQ(settings->ConfirmAddProfile(u"").result, ProfileOpResult::RefusedEmptyName);
    EXPECT_EQ(settings->config.ProfileShowCount(), 3);

    // The name is stored exactly as typed, surrounding spaces included.
    const AddProfileResult added = settings->ConfirmAddProfile(u" New ");
    EXPECT_EQ(added.result, ProfileOpResult::Done);
    EXPECT_EQ(added.profile, 3);
    EXPECT_EQ(settings->config.ProfileShowCount(), 4);
    ProfileSettings expected = Reset(3);
    expected.SetOptionValue(Option::ProfileName, u" New ");
    EXPECT_TRUE(settings->profiles[3] == expected) << "reset and named as typed";
    EXPECT_EQ(test::ReadBytes(Slot(3)), FileOf(expected));
    // Confirm works without a new Begin call and takes the next hidden profile, 4, after which all
    // five are shown.
    EXPECT_EQ(settings->ConfirmAddProfile(u"Five").profile, 4);

    EXPECT_EQ(settings->BeginAddProfile().result, ProfileOpResult::RefusedFull);
    EXPECT_EQ(settings->ConfirmAddProfile(u"Six").result, ProfileOpResult::RefusedFull);
    EXPECT_EQ(settings->config.ProfileShowCount(), 5);
}

TEST_F(SettingsTest, EditExportAndImport) {
    auto settings = Load();
    EXPECT_EQ(settings->EditProfileName(1, u""), ProfileOpResult::RefusedEmptyName);
    EXPECT_EQ(settings->EditProfileName(1, u"Work"), ProfileOpResult::Done);
    EXPECT_EQ(test::ReadBytes(Slot(1)), FileOf(settings->profiles[1]));

    settings->profiles[1].SetPointerSpeed(8);
    EXPECT_EQ(settings->ExportProfile(1, dir_ / "work.psf"), ProfileOpResult::Done);
    EXPECT_EQ(test::ReadBytes(dir_ / "work.psf"), FileOf(settings->profiles[1]));
    // The folder "none" does not exist, so the export fails instead of creating it.
    EXPECT_EQ(settings->ExportProfile(1, dir_ / "none" / "x.psf"), ProfileOpResult::WriteFailed);

    // A good import takes the file and saves it into the profile's own slot.
    EXPECT_EQ(settings->ImportProfile(2, dir_ / "work.psf"), ProfileOpResult::Done);
    EXPECT_EQ(settings->profiles[2].OptionValue(Option::PointerSpeed), u"8");
    // Slot 2 now holds the same bytes as profile 1, name included, since the import copies the
    // whole file.
    EXPECT_EQ(test::ReadBytes(Slot(2)), FileOf(settings->profiles[1]));

    // A malformed one resets the profile into its slot and leaves the chosen file alone.
    test::WriteUtf16(dir_ / "bad.psf", u"[Setting]\nProfileName=Bad\n");
    const auto badBytes = test::ReadBytes(dir_ / "bad.psf");
    EXPECT_EQ(settings->ImportProfile(2, dir_ / "bad.psf"), ProfileOpResult::ReadFailed);
    EXPECT_TRUE(settings->profiles[2] == Reset(2));
    EXPECT_EQ(test::ReadBytes(Slot(2)), FileOf(Reset(2)));
    EXPECT_EQ(test::ReadBytes(dir_ / "bad.psf"), badBytes);
    // Importing reads from a chosen file but never rebinds the slot; profile 2 still saves to
    // default2.psf.
    EXPECT_EQ(settings->config.ProfileSlotPath(2), Slot(2)) << "slots never follow a file";
}

TEST_F(SettingsTest, CaptureAndShowWorkOnTheConfiguredProfile) {
    auto settings = Load();
    ProfileControlState state = ShowProfileControls(settings->profiles[0], 0);
    state.tiltSpeed = 7;
    // CurrentProfile "4" selects profile 4, while the out-of-range "9" and the non-numeric "x"
    // both fall back to profile 0.
    const std::pair<std::u16string_view, int> cases[] = {{u"4", 4}, {u"9", 0}, {u"x", 0}};
    for (const auto& [value, profile] : cases) {
        auto lines = ConfigLines();
        lines[6] = u"CurrentProfile=" + std::u16string(value);
        WriteConfig(lines);
        // Only the configuration is reread, so the profiles captured in earlier cases stay in
        // memory.
        ASSERT_TRUE(settings->config.ReadConfigFile(ConfigFile()));
        settings->CaptureProfile(state);
        EXPECT_EQ(settings->currentMainTab, profile);
        EXPECT_EQ(settings->profiles[static_cast<size_t>(profile)].OptionValue(Option::TiltSpeed),
                  u"7");
        // -1 cannot be a profile, so the check below proves ShowProfile set the tab again from the
        // configuration.
        settings->currentMainTab = -1;
        EXPECT_EQ(settings->ShowProfile(0).tiltSpeed, 7);
        EXPECT_EQ(settings->currentMainTab, profile);
        // Setting tilt speed to 2 undoes the capture, so the next case that lands on profile 0
        // must capture 7 again to pass.
        settings->profiles[static_cast<size_t>(profile)].SetTiltSpeed(2);
    }
    // SaveConfiguration writes currentMainTab into the CurrentProfile line.
    settings->currentMainTab = 3;
    ASSERT_TRUE(settings->SaveConfiguration());
    EXPECT_EQ(test::ReadLines(ConfigFile())[6], u"CurrentProfile=3");
}

// A count above 5 is clamped to 5 and a negative one to 0; a duplicate entry or a profile above 4
// replaces the list with 0 to 4 but keeps a valid count.
TEST_F(SettingsTest, UnusableShownListIsRepaired) {
    struct Case {
        std::u16string_view count;
        std::array<std::u16string_view, 5> order;
        ProfileList expected;
    };
    const Case cases[] = {
        {u"2", {u"4", u"3", u"2", u"1", u"0"}, {2, {4, 3, 2, 1, 0}}},
        {u"7", {u"0", u"1", u"2", u"3", u"4"}, {5, {0, 1, 2, 3, 4}}},
        {u"-1", {u"1", u"0", u"2", u"3", u"4"}, {0, {1, 0, 2, 3, 4}}},
        {u"3", {u"0", u"0", u"2", u"3", u"4"}, {3, {0, 1, 2, 3, 4}}},
        {u"3", {u"0", u"1", u"2", u"3", u"5"}, {3, {0, 1, 2, 3, 4}}},
    };
    // A single Settings serves every case without LoadConfiguration; each case only rereads
    // config.ini.
    Settings settings(Data(), texts_);
    for (const auto& c : cases) {
        auto lines = ConfigLines();
        lines[7] = u"ProfileShowCount=" + std::u16string(c.count);
        for (size_t i = 0; i < 5; ++i) {
            lines[8 + i] = u"ProfileShowList" + DecimalText(static_cast<long long>(i)) + u"=" +
                           std::u16string(c.order[i]);
        }
        WriteConfig(lines);
        ASSERT_TRUE(settings.config.ReadConfigFile(ConfigFile()));
        EXPECT_EQ(settings.ShownProfiles(), c.expected);
    }
}

TEST_F(SettingsTest, UnwritableDataFolderDoesNotStopTheProgram) {
    // A plain file named "blocked" sits where a folder is needed, so nothing can be created under
    // blocked/data.
    test::WriteUtf16(dir_ / "blocked", u"a file where the folder should be\n");
    Settings settings(dir_ / "blocked" / "data/", texts_);
    settings.LoadConfiguration();
    for (int n = 0; n < kProfileCount; ++n) {
        EXPECT_TRUE(settings.profiles[static_cast<size_t>(n)] == Reset(n)) << n;
    }
    // Only SaveConfiguration reports the failure; the profile operations below still give their
    // in-memory results.
    EXPECT_FALSE(settings.SaveConfiguration());
    settings.WriteAllProfileFiles();
    EXPECT_EQ(settings.DeleteProfile(2), ProfileOpResult::Done);
    EXPECT_EQ(settings.ImportProfile(1, dir_ / "missing.psf"), ProfileOpResult::ReadFailed);
    EXPECT_EQ(settings.ConfirmAddProfile(u"New").profile, 3);
    // The temporary folder still holds only the "blocked" file, so no failed write created
    // anything elsewhere.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

} // namespace
} // namespace zelkor9
