/*
 * Drives the command-line tool in-process through RunCtl and checks its lang, load, dump, profile
 * and macro commands against temporary application and data directories. Each call captures the
 * exit code and both output streams. The CtlLang fixture writes UTF-16 language tables into the
 * application directory and forces an English UTF-8 locale, and CtlData builds on it for the data
 * commands. In every test, exit code 0 is success, 1 a runtime failure such as an unreadable or
 * colliding file, and 2 a usage error.
 */
#include "tools/zelkor9ctl/Ctl.h"

#include "macro/MacroLibraryFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zelkor9 {
namespace {

using test::TempDir;

struct CtlResult {
    int code;
    std::string out;
    std::string err;
};

// Runs the tool on string streams rather than the process's own, so a test can compare its exact
// output. The vector is taken by value so braced lists can be passed straight in.
CtlResult Ctl(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCtl(args, out, err);
    return {code, out.str(), err.str()};
}

class CtlLang : public ::testing::Test {
protected:
    // Only the application directory is written here, so the data directory starts empty and each
    // test sees a fresh installation unless it writes data files itself. Entry 7 holds a quote
    // pair, a backslash and a tab so the JSON escaping can be checked.
    void SetUp() override {
        test::WriteUtf16(app / "config/Lan_EN.txt",
                         u"[Setting]\n0=English\n4=OK\n7=Say \"hi\"\\\t\n");
        test::WriteUtf16(app / "config/Lan.txt", u"[Setting]\n0=中文\n4=确定\n");
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    // Removes the forced locale so it does not carry over into tests that run after this fixture.
    void TearDown() override { ::unsetenv("LC_ALL"); }

    // Puts both directory options in front of the subcommand and its own arguments, the order
    // every call in these tests uses.
    std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> args{"--data-dir", data.path().string(), "--app-dir",
                                      app.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    TempDir app;
    TempDir data;
};

TEST_F(CtlLang, SeedsAFreshDataDirAndPrintsTheTable) {
    const CtlResult run = Ctl(Args({"lang"}));
    EXPECT_EQ(run.code, 0);
    // The reported file lies in the data directory although only the application directory was
    // written, so the command must have placed the table there before reading it.
    const std::string file = (data / "config/Lan_EN.txt").string();
    EXPECT_EQ(run.out, "{\n"
                       "  \"file\": \"" +
                           file +
                           "\",\n"
                           "  \"loaded\": true,\n"
                           "  \"font\": {\n"
                           "    \"face\": \"Tahoma\",\n"
                           "    \"height\": 16,\n"
                           "    \"charset\": 1\n"
                           "  },\n"
                           "  \"texts\": {\n"
                           "    \"0\": \"English\",\n"
                           "    \"4\": \"OK\",\n"
                           "    \"7\": \"Say \\\"hi\\\"\\\\\\t\"\n"
                           "  }\n"
                           "}\n");
    // The missing shipped files are reported, not fatal.
    EXPECT_NE(run.err.find("warning"), std::string::npos);
}

TEST_F(CtlLang, BrokenFilesStillExitZero) {
    // Both files are unreadable: the setting file has no section at all, and the table is a
    // hand-written byte sequence that the loader must reject.
    test::WriteUtf16(data / "config/LanSetting.ini", u"zz\n");
    test::WriteBytes(data / "config/Lan.txt", {0xFF, 0xFE, '[', 0, 0x00, 0xD8, '\n', 0});
    // Despite both broken files the command succeeds; the table reports as not loaded with no
    // texts, while a font is still chosen and printed.
    const CtlResult run = Ctl(Args({"lang", "--scale", "2"}));
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("\"loaded\": false"), std::string::npos);
    EXPECT_NE(run.out.find("\"face\": \"宋体\""), std::string::npos);
    EXPECT_NE(run.out.find("\"height\": 12"), std::string::npos) << "failure keeps the font";
    EXPECT_NE(run.out.find("\"texts\": {}"), std::string::npos);
}

TEST_F(CtlLang, ChineseFontFollowsTheScale) {
    // With the setting file pointing at CN, the Chinese table from the application directory is
    // used and the font height follows the scale, 24 at a scale of 2.
    test::WriteUtf16(data / "config/LanSetting.ini", u"[ChangeLanguage]\nLanguage=CN\n");
    const CtlResult run = Ctl(Args({"lang", "--scale", "2"}));
    EXPECT_NE(run.out.find("\"height\": 24"), std::string::npos);
    EXPECT_NE(run.out.find("\"4\": \"确定\""), std::string::npos);
}

TEST_F(CtlLang, UsageErrors) {
    // Each of these is a usage error with code 2: a zero, non-numeric or missing scale, an unknown
    // option or subcommand, a directory option without its value, and no arguments at all. Only
    // --help succeeds, printing the synopsis to standard output.
    EXPECT_EQ(Ctl(Args({"lang", "--scale", "0"})).code, 2);
    EXPECT_EQ(Ctl(Args({"lang", "--scale", "abc"})).code, 2);
    EXPECT_EQ(Ctl(Args({"lang", "--scale"})).code, 2);
    EXPECT_EQ(Ctl(Args({"lang", "--bogus"})).code, 2);
    EXPECT_EQ(Ctl(Args({"frobnicate"})).code, 2);
    EXPECT_EQ(Ctl({"--data-dir"}).code, 2);
    EXPECT_EQ(Ctl({}).code, 2);
    const CtlResult help = Ctl({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("lang [--scale S]"), std::string::npos);
}

} // namespace
} // namespace zelkor9

namespace zelkor9 {
namespace {

class CtlData : public CtlLang {
protected:
    // The base SetUp runs first, and its English table is then overwritten with one holding
    // entries 85 to 89.
    void SetUp() override {
        CtlLang::SetUp();
        test::WriteUtf16(app / "config/Lan_EN.txt",
                         u"[Setting]\n0=English\n85=P1\n86=P2\n87=P3\n88=P4\n89=P5\n");
    }
    // Maps a file name to its place in the data directory's config folder.
    std::filesystem::path Config(std::string_view name) {
        return data / ("config/" + std::string(name));
    }
};

TEST_F(CtlData, LoadRepairsAFreshOrBrokenDataDir) {
    // The first load seeds the fresh data directory; the profile files default1.psf to
    // default3.psf are read right after this, so they must exist as well.
    EXPECT_EQ(Ctl(Args({"load"})).code, 0);
    for (const char* name : {"config.ini", "default0.psf", "default4.psf", "LanSetting.ini"}) {
        EXPECT_TRUE(std::filesystem::exists(Config(name))) << name;
    }
    // The seeded files serve as the reference: loading again over broken copies must restore
    // exactly these bytes.
    const auto goodConfig = test::ReadBytes(Config("config.ini"));
    const auto goodProfile = test::ReadBytes(Config("default2.psf"));
    // Hand-broken files: garbage configuration, truncated profile, library without header.
    test::WriteBytes(Config("config.ini"), {0xFF, 0xFE, 'x', 0});
    test::WriteUtf16(Config("default2.psf"), u"[Setting]\nProfileName=half\n");
    test::WriteUtf16(Config("MacroLibraryFile.mlf"), u"[NotALibrary]\n");
    EXPECT_EQ(Ctl(Args({"load"})).code, 0);
    EXPECT_EQ(test::ReadBytes(Config("config.ini")), goodConfig);
    EXPECT_EQ(test::ReadBytes(Config("default2.psf")), goodProfile);
    const CtlResult dump = Ctl(Args({"dump"}));
    EXPECT_EQ(dump.code, 0);
    // The library that lacked its header is replaced by an empty one whose key counter starts at
    // 1.
    EXPECT_NE(dump.out.find("\"nextMacroKeyIndex\": 1,\n    \"items\": []"), std::string::npos);
}

TEST_F(CtlData, DumpShowsEveryPart) {
    const CtlResult dump = Ctl(Args({"dump"}));
    ASSERT_EQ(dump.code, 0);
    for (const char* piece : {
             "\"config\": [\n    [\n      \"NeedPassword\",\n      \"1\"\n    ],",
             "\"Value\": \"301002\"",            // button 5: fire key
             "\"PollingRateValue\": \"020000\"", // 500 Hz
             "\"DPILevelIndication\": [\n        \"FF0000\",\n        \"0000FF\",",
             "\"sensor\": \"0x3311\"",
             "\"separateXY\": 0",
         }) {
        EXPECT_NE(dump.out.find(piece), std::string::npos) << piece;
    }
    // dump takes no arguments, so an extra one is a usage error.
    EXPECT_EQ(Ctl(Args({"dump", "extra"})).code, 2);
}

TEST_F(CtlData, ProfileBackupAndRestore) {
    ASSERT_EQ(Ctl(Args({"load"})).code, 0);
    // Profile 1 becomes different from profile 3, then is copied over it by export/import.
    const auto profile1 = test::ReadBytes(Config("default1.psf"));
    const auto profile3 = test::ReadBytes(Config("default3.psf"));
    ASSERT_NE(profile1, profile3);
    const auto backup = data / "backup.psf";
    ASSERT_EQ(Ctl(Args({"profile", "export", "1", backup.string()})).code, 0);
    // Export copies the slot's file byte for byte.
    EXPECT_EQ(test::ReadBytes(backup), profile1);
    ASSERT_EQ(Ctl(Args({"profile", "import", "3", backup.string()})).code, 0);
    EXPECT_EQ(test::ReadBytes(Config("default3.psf")), profile1);

    // A broken file resets the profile into its own slot and leaves the broken file alone.
    test::WriteUtf16(data / "broken.psf", u"[Setting]\n");
    // The import fails with code 1, but slot 3 is reset to defaults, not left holding partial
    // data.
    const CtlResult failed = Ctl(Args({"profile", "import", "3", (data / "broken.psf").string()}));
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("reset"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(data / "broken.psf"), test::Utf16Bytes(u"[Setting]\n"));
    EXPECT_EQ(test::ReadBytes(Config("default3.psf")), profile3) << "defaults in its slot";

    // Slot 5, a non-numeric slot and an unknown verb are usage errors with code 2. An export into
    // a folder that does not exist is a runtime failure with code 1.
    EXPECT_EQ(Ctl(Args({"profile", "export", "5", backup.string()})).code, 2);
    EXPECT_EQ(Ctl(Args({"profile", "import", "x", backup.string()})).code, 2);
    EXPECT_EQ(Ctl(Args({"profile", "copy", "1", backup.string()})).code, 2);
    EXPECT_EQ(Ctl(Args({"profile", "export", "1", (data / "no/such/dir.psf").string()})).code, 1);
}

TEST_F(CtlData, MacroBackupAndRestore) {
    // A user's library: a folder with two macros and one macro at the top.
    MacroLibrary library;
    // The restored tree is checked below by position: the two macros are expected inside the
    // folder at Level1(0, 0) and Level1(0, 1), and Hello at top-level index 1. The second name
    // holds ';' and '=', so the round trip must keep those characters intact.
    library.AddFolder(u"Games", 0);
    library.AddMacro(u"Reload", 1, 0);
    library.AddMacro(u"Jump;=x", 1, 0);
    library.AddMacro(u"Hello", 0);
    library.ItemAt(MacroLocation::Level1(0, 0))->key->InsertAction(0, MakeAction(0x41, 0, 0, 0));
    // The config folder must exist before SaveMainLibrary writes into it.
    std::filesystem::create_directories(data / "config");
    ASSERT_TRUE(SaveMainLibrary(data.path(), library));

    const auto all = data / "all.mbf";
    const auto folder = data / "games.mbf";
    const auto one = data / "reload.mkf";
    ASSERT_EQ(Ctl(Args({"macro", "export", all.string()})).code, 0);
    // --select takes four numbers naming one item; a list of two is a usage error, as checked at
    // the end.
    ASSERT_EQ(Ctl(Args({"macro", "export", folder.string(), "--select", "0", "0", "0", "0"})).code,
              0);
    ASSERT_EQ(Ctl(Args({"macro", "export", one.string(), "--select", "1", "0", "0", "0"})).code, 0);

    // Into the same library everything collides by name at the top level.
    const CtlResult taken = Ctl(Args({"macro", "import", all.string()}));
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err.find("already exists"), std::string::npos);
    // A single macro goes into the selected folder, where its name is taken too...
    EXPECT_EQ(Ctl(Args({"macro", "import", one.string(), "--select", "0", "0", "0", "0"})).code, 1);
    // ...but at the top level it is new.
    EXPECT_EQ(Ctl(Args({"macro", "import", one.string()})).code, 0);

    // Restoring everything into a fresh installation rebuilds the tree with new numbers.
    TempDir fresh;
    auto args = std::vector<std::string>{
        "--data-dir", fresh.path().string(), "--app-dir", app.path().string(), "macro",
        "import",     all.string()};
    // A fresh data directory has no library yet, so the whole backup imports without any name
    // collision.
    ASSERT_EQ(Ctl(args).code, 0);
    MacroLibrary restored;
    LoadMainLibrary(fresh.path(), restored);
    // The restored tree must keep the original positions and the action recorded on the first
    // macro.
    ASSERT_NE(restored.ItemAt(MacroLocation::Level1(0, 1)), nullptr);
    EXPECT_EQ(restored.ItemAt(MacroLocation::Level1(0, 1))->name, u"Jump;=x");
    EXPECT_EQ(restored.ItemAt(MacroLocation::Level1(0, 0))->key->GetAction(0),
              MakeAction(0x41, 0, 0, 0));
    EXPECT_EQ(restored.ItemAt(MacroLocation::Level0(1))->name, u"Hello");

    // A missing backup is a runtime failure, while two selection numbers instead of four and an
    // unknown verb are usage errors.
    EXPECT_EQ(Ctl(Args({"macro", "import", (data / "missing.mbf").string()})).code, 1);
    EXPECT_EQ(Ctl(Args({"macro", "export", all.string(), "--select", "1", "2"})).code, 2);
    EXPECT_EQ(Ctl(Args({"macro", "frob", all.string()})).code, 2);
}

} // namespace
} // namespace zelkor9
