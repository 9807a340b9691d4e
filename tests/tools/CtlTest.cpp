#include "tools/zelkor9ctl/Ctl.h"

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

CtlResult Ctl(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCtl(args, out, err);
    return {code, out.str(), err.str()};
}

class CtlLang : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteUtf16(app / "config/Lan_EN.txt",
                         u"[Setting]\n0=English\n4=OK\n7=Say \"hi\"\\\t\n");
        test::WriteUtf16(app / "config/Lan.txt", u"[Setting]\n0=中文\n4=确定\n");
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
    }
    void TearDown() override { ::unsetenv("LC_ALL"); }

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
    test::WriteUtf16(data / "config/LanSetting.ini", u"zz\n");
    test::WriteBytes(data / "config/Lan.txt", {0xFF, 0xFE, '[', 0, 0x00, 0xD8, '\n', 0});
    const CtlResult run = Ctl(Args({"lang", "--scale", "2"}));
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("\"loaded\": false"), std::string::npos);
    EXPECT_NE(run.out.find("\"face\": \"宋体\""), std::string::npos);
    EXPECT_NE(run.out.find("\"height\": 12"), std::string::npos) << "failure keeps the font";
    EXPECT_NE(run.out.find("\"texts\": {}"), std::string::npos);
}

TEST_F(CtlLang, ChineseFontFollowsTheScale) {
    test::WriteUtf16(data / "config/LanSetting.ini", u"[ChangeLanguage]\nLanguage=CN\n");
    const CtlResult run = Ctl(Args({"lang", "--scale", "2"}));
    EXPECT_NE(run.out.find("\"height\": 24"), std::string::npos);
    EXPECT_NE(run.out.find("\"4\": \"确定\""), std::string::npos);
}

TEST_F(CtlLang, UsageErrors) {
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
