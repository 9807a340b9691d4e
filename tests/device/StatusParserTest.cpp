// The status parser: what each byte of a status report changes, what a lying report must
// leave alone, and how the receiver's reports, launch requests, sensor and profile switches
// reach the window. Settings start as a first run leaves them: profile 0 current, DPI level 2
// (index 1), 500 Hz, lighting mode 2, sensor 0x3311.
#include "device/DeviceLink.h"
#include "model/AppConfig.h"
#include "model/ProfileFile.h"
#include "tests/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::Bytes;
using test::DeviceBench;
using test::StatusBytes;

// A report that matches the start state: nothing but the battery level is news.
Bytes Neutral(uint8_t linked = 1) {
    // Byte 1 carries linked, and bytes 2 to 10 follow the argument order: DPI level 2, rate code
    // 0x02, battery 100, charge 0, lighting mode 2, then zeros for launch button, rate class,
    // sensor and profile. Only the battery differs from the start state.
    return StatusBytes(linked, 2, 0x02, 100, 0, 2, 0, 0, 0, 0);
}

// Takes the report by value and returns the edited copy, so nested calls change several bytes of
// one base report without touching it.
Bytes With(Bytes report, size_t byte, uint8_t value) {
    report[byte] = value;
    return report;
}

// Each test gets a fresh bench, and Parse runs the loop's posted work so host calls can be counted
// right after.
class StatusParserTest : public testing::Test {
protected:
    // ParseStatusReport posts part of its work, the on-screen display among it, to the loop, so
    // RunPending must run before host calls are checked.
    void Parse(LinkKind kind, const Bytes& report) {
        bench.link->ParseStatusReport(kind, report);
        bench.loop.manual.RunPending();
    }
    StatusFields& Status() { return bench.link->Status(); }

    DeviceBench bench;
};

// A table of one- or two-byte edits to the neutral report, each checked for the setting it changes
// and for whether it posts the display.
TEST_F(StatusParserTest, EachFieldUpdatesItsSetting) {
    struct Case {
        const char* name;
        LinkKind kind;
        Bytes report;
        std::function<void(DeviceBench&)> check;
        bool shown; // posts the on-screen display and resyncs
    };
    const std::vector<Case> cases{
        {"battery alone", LinkKind::Wired, With(Neutral(), 4, 57),
         [](DeviceBench& b) { EXPECT_EQ(b.link->Status().batteryLevel, 57); }, false},
        {"battery 255 reads as 0", LinkKind::Wired, With(Neutral(), 4, 255),
         [](DeviceBench& b) { EXPECT_EQ(b.link->Status().batteryLevel, 0); }, false},
        {"charging", LinkKind::Wired, With(With(Neutral(), 4, 40), 5, 1),
         [](DeviceBench& b) {
             EXPECT_EQ(b.link->Status().chargeState, 1);
             EXPECT_EQ(b.link->Status().batteryLevel, 40);
         },
         false},
        {"full counts as 100 %", LinkKind::Wired, With(With(Neutral(), 4, 40), 5, 2),
         [](DeviceBench& b) {
             EXPECT_EQ(b.link->Status().chargeState, 2);
             EXPECT_EQ(b.link->Status().batteryLevel, 100);
         },
         false},
        {"other charge values discharge", LinkKind::Wired, With(Neutral(), 5, 7),
         [](DeviceBench& b) { EXPECT_EQ(b.link->Status().chargeState, 0); }, false},
        {"DPI level", LinkKind::Wired, With(Neutral(), 2, 4),
         [](DeviceBench& b) {
             EXPECT_EQ(b.Current().CurrentDPILevelValue, 4);
             EXPECT_EQ(b.link->Status().lastDpiLevel, 4);
         },
         true},
        {"rate 1000 Hz", LinkKind::Wired, With(Neutral(), 3, 0x01),
         [](DeviceBench& b) {
             EXPECT_EQ(b.Current().PollingRateValue, (std::array<uint8_t, 3>{3, 0, 0}));
             EXPECT_EQ(b.Current().PollingRateName, u"1000Hz");
         },
         true},
        {"code 0x11 on the cable of rate class 4 is 1000 Hz", LinkKind::Wired,
         With(With(Neutral(), 3, 0x11), 8, 4),
         [](DeviceBench& b) {
             EXPECT_EQ(b.Current().PollingRateValue[0], 3);
             EXPECT_EQ(b.link->Status().rateClass, 4);
         },
         true},
        {"code 0x11 on the receiver is 2000 Hz", LinkKind::Receiver,
         With(With(Neutral(), 3, 0x11), 8, 4),
         [](DeviceBench& b) { EXPECT_EQ(b.Current().PollingRateName, u"2000Hz"); }, true},
        {"Bluetooth keeps the rate class", LinkKind::Bluetooth, With(Neutral(), 8, 8),
         [](DeviceBench& b) { EXPECT_EQ(b.link->Status().rateClass, 1); }, false},
        {"lighting mode", LinkKind::Wired, With(Neutral(), 6, 5),
         [](DeviceBench& b) {
             EXPECT_EQ(b.Current().Lighting1ModeValue, (std::array<uint8_t, 3>{5, 0, 0}));
             EXPECT_EQ(b.Current().Lighting1Name, u"T104");
         },
         true},
        {"lighting mode 0 is named by text 110", LinkKind::Wired, With(Neutral(), 6, 0),
         [](DeviceBench& b) { EXPECT_EQ(b.Current().Lighting1Name, u"T110"); }, true},
        {"known sensor of the configured model", LinkKind::Wired, With(Neutral(), 9, 0x11),
         [](DeviceBench& b) { EXPECT_EQ(b.settings.sensorId, 0x3311); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case parses on its own bench, not the fixture's, so what one case adopts cannot
        // hide or cause another case's result.
        DeviceBench fresh;
        fresh.link->ParseStatusReport(c.kind, c.report);
        fresh.loop.manual.RunPending();
        c.check(fresh);
        // The battery, charge and Bluetooth rate-class cases and the configured sensor post
        // nothing. DPI level, polling rate and lighting mode each post exactly one display and one
        // savePending. Sensor byte 0x11 yields 0x3311, the sensor already set, so no case reports
        // a new sensor.
        EXPECT_EQ(fresh.host.Count("osd"), c.shown ? 1 : 0);
        EXPECT_EQ(fresh.host.Count("savePending"), c.shown ? 1 : 0);
        EXPECT_EQ(fresh.host.Count("sensor"), 0);
    }
}

// Rate class starts at 1. Class 8 on the cable changes it and refreshes the window once; the same
// report again finds nothing new, so the count stays at 1.
TEST_F(StatusParserTest, RateClassChangeOnTheCableRefreshesTheWindow) {
    Parse(LinkKind::Wired, With(Neutral(), 8, 8));
    EXPECT_EQ(Status().rateClass, 8);
    EXPECT_EQ(bench.host.Count("refresh"), 1);
    Parse(LinkKind::Wired, With(Neutral(), 8, 8));
    EXPECT_EQ(bench.host.Count("refresh"), 1);
}

TEST_F(StatusParserTest, LyingReportChangesNothingItMustNot) {
    // Battery 255, DPI level 200, lighting mode 200, launch button 200, rate class 9, sensor
    // 0x77, profile 7, on every link.
    const Bytes lie = StatusBytes(1, 200, 0x02, 255, 9, 200, 200, 9, 0x77, 7);
    // Whole copies taken before parsing, so any field the lie changed shows up as a difference.
    const ProfileTable profiles = bench.settings.profiles;
    const AppConfig config = bench.settings.config;
    for (const LinkKind kind : kLinkKinds) {
        SCOPED_TRACE(LinkKindName(kind).data());
        // Each link parses the lie twice, so a value taken on the first pass would surface as a
        // change or an extra host call on the second.
        Parse(kind, lie);
        Parse(kind, lie);
        EXPECT_EQ(bench.settings.profiles, profiles);
        EXPECT_EQ(bench.settings.config, config);
        EXPECT_EQ(bench.settings.sensorId, 0x3311);
        EXPECT_EQ(bench.settings.CurrentProfile(), 0);
        // StepCount 240 shows the DPI table still belongs to sensor 0x3311; after a switch to
        // 0x3399 the sensor test sees 400.
        EXPECT_EQ(bench.dpiTable.StepCount(), 240);
        EXPECT_EQ(Status().rateClass, 1);
        EXPECT_EQ(Status().lastDpiLevel, 2);
        // Battery 255 reads as 0, as in the table above, and charge value 9 counts as discharging.
        EXPECT_EQ(Status().batteryLevel, 0);
        EXPECT_EQ(Status().chargeState, 0);
        EXPECT_EQ(Status().skipCounter, 0);
        EXPECT_EQ(bench.link->Flags(), WriteFlags{});
    }
    // Only the receiver's offline check, for the mouse reported on.
    EXPECT_EQ(bench.host.calls, std::vector<std::string>{"timer:80:100"});
}

TEST_F(StatusParserTest, ReportsThatAreNotStatusReportsAreIgnored) {
    // A report that would change many fields, sent as three non-status reports: first byte 0x05,
    // cut to ten bytes, and empty. Status stays default and the host is never called.
    const Bytes changes = StatusBytes(1, 5, 0x01, 33, 1, 6, 0, 8, 0x99, 2);
    Parse(LinkKind::Wired, With(changes, 0, 0x05));
    Parse(LinkKind::Wired, Bytes(changes.begin(), changes.begin() + 10));
    Parse(LinkKind::Wired, {});
    EXPECT_EQ(Status(), StatusFields{});
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, 1);
    EXPECT_TRUE(bench.host.calls.empty());
}

TEST_F(StatusParserTest, SensorOutsideTheTableIsIgnoredAndAKnownOneAdoptedOnce) {
    // The slot file is removed first, so any rewrite of the profiles shows as the file coming
    // back.
    const auto slot = bench.settings.config.ProfileSlotPath(0);
    std::filesystem::remove(slot);
    // Sensor byte 0x77 gives no entry in the table. Three such reports leave the file absent and
    // post no sensor call.
    for (int i = 0; i < 3; ++i) {
        Parse(LinkKind::Wired, With(Neutral(), 9, 0x77));
    }
    EXPECT_FALSE(std::filesystem::exists(slot)) << "an unknown sensor rewrote the profiles";
    EXPECT_EQ(bench.host.Count("sensor"), 0);

    // Ripple control is set to 1 so that the reset to the new sensor's defaults is visible as 0.
    bench.Current().SetRippleControl(1);
    // Two reports naming 0x99: the first adopts it, the second finds it current, so exactly one
    // sensor call is made.
    Parse(LinkKind::Wired, With(Neutral(), 9, 0x99));
    Parse(LinkKind::Wired, With(Neutral(), 9, 0x99));
    EXPECT_EQ(bench.host.Count("sensor"), 1);
    EXPECT_EQ(bench.settings.sensorId, 0x3399);
    EXPECT_EQ(bench.settings.config.Sensor(), 0x3399);
    EXPECT_EQ(bench.settings.config.PreST(), 0xCC66);
    EXPECT_EQ(bench.dpiTable.StepCount(), 400);
    // Every profile is reset with the new sensor's DPI defaults and saved.
    EXPECT_EQ(bench.Current().OptionValue(Option::RippleControl), u"0");
    for (const ProfileSettings& profile : bench.settings.profiles) {
        EXPECT_EQ(profile.XYSettingValueX[7], 0x63);
    }
    EXPECT_TRUE(std::filesystem::exists(slot));
    // Read back from disk to show the new sensor was saved to the config file, not just set in
    // memory.
    AppConfig saved;
    ASSERT_TRUE(saved.ReadConfigFile(bench.settings.ConfigPath()));
    EXPECT_EQ(saved.Sensor(), 0x3399);
    // A sensor change alone posts no on-screen display.
    EXPECT_EQ(bench.host.Count("osd"), 0);
}

TEST_F(StatusParserTest, ProfileSwitchIsAdoptedShownAndWrittenBackAfterTheDisplay) {
    // Changing an option and resyncing first makes every image known, so the switch's clearing of
    // some of them can be seen.
    bench.Current().SetRippleControl(1);
    bench.link->ResyncSentImages();
    // Profile byte 3 switches to profile 3 and the main tab follows. Buttons and sensor-lighting
    // are marked for writing, no profile select is sent back, and the skip counter is set to 2.
    Parse(LinkKind::Wired, With(Neutral(), 10, 3));
    EXPECT_EQ(bench.settings.CurrentProfile(), 3);
    EXPECT_EQ(bench.settings.currentMainTab, 3);
    const WriteFlags& flags = bench.link->Flags();
    EXPECT_TRUE(flags.WriteButtons);
    EXPECT_TRUE(flags.WriteSensorAndLighting);
    EXPECT_FALSE(flags.WriteProfileSelect);
    EXPECT_EQ(Status().skipCounter, 2);
    // The host is asked to apply after the display, then to save, refresh and show the display, in
    // this order.
    EXPECT_EQ(bench.host.calls,
              (std::vector<std::string>{"applyAfterOsd", "savePending", "refresh", "osd"}));
    // The images are forgotten, except debounce and motion options.
    const SentImages& images = bench.link->Images();
    EXPECT_FALSE(images.polling.IsKnown());
    EXPECT_FALSE(images.power.IsKnown());
    EXPECT_FALSE(images.dpiColors.IsKnown());
    EXPECT_TRUE(images.debounce.IsKnown());
    EXPECT_TRUE(images.motion.IsKnown());

    // The next two reports are the mouse's own echo of the switch.
    const Bytes change = With(With(Neutral(), 2, 6), 10, 3);
    // The skip counter of 2 drops both of these reports, so the DPI level stays at 1. The third
    // report is adopted and gives 6.
    Parse(LinkKind::Wired, change);
    Parse(LinkKind::Wired, change);
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, 1);
    Parse(LinkKind::Wired, change);
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, 6);
}

TEST_F(StatusParserTest, TheDisplayIsPostedNotShownInsideTheReport) {
    // Called without running the loop, so the display is only queued until RunPending.
    bench.link->ParseStatusReport(LinkKind::Wired, With(Neutral(), 2, 5));
    EXPECT_EQ(bench.host.Count("osd"), 0);
    bench.loop.manual.RunPending();
    EXPECT_EQ(bench.host.Count("osd"), 1);
}

TEST_F(StatusParserTest, LaunchRequestOpensItsTargetOncePerNewNumber) {
    // Launch numbers 3 and 5 reach Buttons[2] and Buttons[4].
    bench.Current().Buttons[2].URL = u"https://example.org/a";
    bench.Current().Buttons[4].URL = u"/usr/bin/b";
    // Trace: cable 3 opens a, its repeat is dropped, 0 clears it, and 3 opens a again. Cable 5
    // opens b. Bluetooth 5 opens b again even though the cable just sent 5, and its repeat is
    // dropped. 17 and 1 open nothing.
    const std::vector<std::pair<LinkKind, uint8_t>> presses{
        {LinkKind::Wired, 3},     {LinkKind::Wired, 3},  {LinkKind::Wired, 0},
        {LinkKind::Wired, 3},     {LinkKind::Wired, 5},  {LinkKind::Bluetooth, 5},
        {LinkKind::Bluetooth, 5}, {LinkKind::Wired, 17}, {LinkKind::Wired, 1},
    };
    for (const auto& [kind, button] : presses) {
        Parse(kind, With(Neutral(), 7, button));
    }
    EXPECT_EQ(bench.host.calls,
              (std::vector<std::string>{"url:https://example.org/a", "url:https://example.org/a",
                                        "url:/usr/bin/b", "url:/usr/bin/b"}));
}

class ReceiverStatusTest : public StatusParserTest {
protected:
    // The receiver is plugged and scanned before each test, so its reports are parsed with the
    // receiver present and no cable.
    void SetUp() override {
        bench.Plug(LinkKind::Receiver);
        bench.link->Scan();
    }
};

TEST_F(ReceiverStatusTest, MouseSwitchedOffClearsOnlineBatteryAndChargeOnly) {
    // Online, battery and charge are set by hand. The switched-off report also carries a new DPI
    // level, rate, class, sensor and profile, none of which may be taken.
    Status().online = true;
    Status().batteryLevel = 80;
    Status().chargeState = 1;
    Parse(LinkKind::Receiver, StatusBytes(0, 6, 0x01, 50, 2, 7, 1, 8, 0x99, 3));
    EXPECT_FALSE(Status().online);
    EXPECT_EQ(Status().batteryLevel, 0);
    EXPECT_EQ(Status().chargeState, 0);
    EXPECT_EQ(Status().rateClass, 1);
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, 1);
    EXPECT_EQ(bench.settings.CurrentProfile(), 0);
    // Online went from true to off, so the offline timer starts once and nothing else reaches the
    // host.
    EXPECT_EQ(bench.host.calls, std::vector<std::string>{"timer:80:100"});
}

TEST_F(ReceiverStatusTest, OfflineCheckStartsOnEveryChangeOfTheLink) {
    // Each step sets whether the offline indicator is shown and parses a receiver report. A timer
    // is expected only when online changes, or when the mouse is off and the indicator not yet
    // shown.
    struct Step {
        uint8_t linked;
        bool indicatorShown;
        bool timer;
    };
    // online starts at 0
    const std::vector<Step> steps{
        {0, false, true},                    // off and the indicator not shown yet
        {0, true, false},                    // off and shown: nothing new
        {1, true, true},                     // switched on
        {1, false, false}, {0, false, true}, // switched off
    };
    for (const Step& step : steps) {
        // Calls are cleared per step, so each count covers that step's report only.
        bench.host.calls.clear();
        bench.host.offlineShown = step.indicatorShown;
        Parse(LinkKind::Receiver, Neutral(step.linked));
        EXPECT_EQ(bench.host.Count("timer:80:100"), step.timer ? 1 : 0);
        EXPECT_EQ(Status().online, step.linked != 0);
    }
}

TEST_F(ReceiverStatusTest, WithTheCablePresentTheReceiverLeavesBatteryAndTimerAlone) {
    // With the cable present too, the receiver's off report still clears online, but the battery
    // stays at 80 and the host is not called.
    bench.Plug(LinkKind::Wired);
    bench.link->Scan();
    Status().online = true;
    Status().batteryLevel = 80;
    Parse(LinkKind::Receiver, Neutral(0));
    EXPECT_FALSE(Status().online);
    EXPECT_EQ(Status().batteryLevel, 80);
    EXPECT_TRUE(bench.host.calls.empty());
}

} // namespace
} // namespace zelkor9
