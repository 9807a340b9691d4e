// The command-line tool's mouse commands against the emulated mouse on a private virtual bus:
// in-process through RunCtl, and once as two programs talking over the bus. These run in real
// time (the protocol's waits are real), so an apply takes a few hundred milliseconds.
#include "model/UserData.h"
#include "platform/hid/VirtualHidBackend.h"
#include "tests/device/MouseExpectations.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"
#include "tools/virtual-mouse/VirtualMouse.h"
#include "tools/zelkor9ctl/Ctl.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelkor9 {
namespace {

namespace vm = vmouse;
using namespace std::chrono_literals;
using test::TempDir;

constexpr auto kHang = 10s;

struct CtlResult {
    int code;
    std::string out;
    std::string err;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The hex lines of the command reports the mouse received, in its own notation.
std::vector<std::string> ReceivedCommands(const vm::VirtualMouse& mouse) {
    std::vector<std::string> lines;
    for (const vm::LogEntry& entry : mouse.Log()) {
        if (!entry.get) {
            lines.push_back(vm::HexBytes(entry.raw));
        }
    }
    return lines;
}

class CtlDevice : public testing::Test {
protected:
    void SetUp() override { ::setenv("ZELKOR9_HID_DIR", bus.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("ZELKOR9_HID_DIR"); }

    CtlResult Ctl(std::vector<std::string> command) {
        std::vector<std::string> args{"--data-dir", data.path().string(), "--app-dir",
                                      app.path().string()};
        args.insert(args.end(), command.begin(), command.end());
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunCtl(args, out, err);
        return {code, out.str(), err.str()};
    }
    // Puts the emulated mouse on the bus with `links` plugged (cable, receiver, Bluetooth).
    vm::VirtualMouse& StartMouse(std::array<bool, vm::kLinkCount> links = {false, true, false},
                                 bool on = true) {
        vm::VirtualMouseOptions options;
        options.busDir = bus.path();
        options.firmware.links = links;
        options.firmware.on = on;
        options.pairingDelayMs = 5;
        mouse = std::make_unique<vm::VirtualMouse>(options);
        EXPECT_EQ(mouse->Start(), 0);
        return *mouse;
    }

    TempDir app;
    TempDir data;
    TempDir bus;
    std::unique_ptr<vm::VirtualMouse> mouse;
};

TEST_F(CtlDevice, ApplyWritesTheProfilePrintsWhatItSentAndSaves) {
    StartMouse();
    const CtlResult run = Ctl({"apply", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Each line is a report the mouse received, in order: the profile select, then the groups
    // the start-up could not know were on the mouse (buttons, DPI, lighting). The others hold
    // the same values in profile 1 as in profile 0, as the start-up recorded them.
    const auto lines = Lines(run.out);
    EXPECT_EQ(lines, ReceivedCommands(*mouse));
    std::vector<std::string> codes;
    for (const std::string& line : lines) {
        codes.push_back(line.substr(3, 2));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"0A", "01", "01", "02", "02", "06"}));
    EXPECT_TRUE(lines.at(0).starts_with("06 0A 01 01 13 01 00"));
    for (const vm::LogEntry& entry : mouse->Log()) {
        if (!entry.get) {
            EXPECT_EQ(entry.outcome, vm::LogOutcome::Acknowledged) << vm::FormatLogEntry(entry);
        }
    }

    // Saved at once: the next start-up has profile 1 current, and the mouse holds it.
    UserData saved(app.path(), data.path());
    LoadUserData(saved, 1.0, u"EN");
    EXPECT_EQ(saved.settings.CurrentProfile(), 1);
    const vm::MouseState state = mouse->State();
    EXPECT_EQ(state.activeProfile, 1);
    test::ExpectMouseHolds(state.profiles[1], saved.settings.profiles[1], saved.dpiTable);
}

TEST_F(CtlDevice, IdentifyPrintsTheLinksAndTheAnswer) {
    StartMouse({true, true, false});
    CtlResult run = Ctl({"identify"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "{\n"
                       "  \"links\": [\n"
                       "    \"Wired\",\n"
                       "    \"Receiver\"\n"
                       "  ],\n"
                       "  \"commandLink\": \"Wired\",\n"
                       "  \"identity\": true,\n"
                       "  \"online\": true\n"
                       "}\n");

    // Behind the receiver alone, a switched-off mouse still answers: offline.
    mouse.reset();
    StartMouse({false, true, false}, false);
    run = Ctl({"identify"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\"commandLink\": \"Receiver\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"online\": false"), std::string::npos) << run.out;
    // Nothing can be written to it.
    run = Ctl({"apply", "2"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
    EXPECT_TRUE(ReceivedCommands(*mouse).empty());
}

TEST_F(CtlDevice, WithoutAMouseEveryMouseCommandEndsWithTwo) {
    for (const char* command : {"identify", "apply", "watch", "pair", "factory-reset"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command};
        if (args[0] == "apply") {
            args.push_back("0");
        }
        const CtlResult run = Ctl(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err, "");
    }
    EXPECT_EQ(Ctl({"apply", "5"}).code, 2);
    EXPECT_EQ(Ctl({"watch", "--count", "0"}).code, 2);
}

TEST_F(CtlDevice, WatchPrintsEachStatusReportAsAJsonLine) {
    StartMouse();
    {
        // The mouse greets its first reader with its state; that report is taken here, so
        // that the watch below sees only what the buttons send.
        VirtualHidBackend backend({bus.path(), 1000});
        for (const HidInterfaceInfo& info : backend.Enumerate()) {
            if (info.inputReportLength == 32) {
                HidHandle events = backend.Open(info.path);
                std::array<uint8_t, 32> report{};
                ASSERT_EQ(events.ReadInput(report), 32);
            }
        }
    }
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kHang;
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(1ms);
        }
        return done();
    };
    const auto subscribers = [&] { return mouse->SubscriberCount(vm::MouseLink::Receiver); };
    ASSERT_TRUE(waitFor([&] { return subscribers() == 0; }));

    CtlResult run{-1, {}, {}};
    std::atomic<bool> ended{false};
    std::thread watch([&] {
        run = Ctl({"watch", "--count", "2"});
        ended = true;
    });
    EXPECT_TRUE(waitFor([&] { return subscribers() > 0; }));
    for (int press = 0; press < 2; ++press) {
        mouse->Change([](vm::MouseFirmware& m) { m.PressDpi(vm::DpiButton::Up); });
    }
    if (!waitFor([&] { return ended.load(); })) {
        ADD_FAILURE() << "the watch did not end after two reports";
        ::kill(::getpid(), SIGINT); // ends the watch as Ctrl+C does
    }
    watch.join();
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"link\":\"Receiver\",\"linked\":1,\"dpiLevel\":2,\"rateCode\":2,"
              "\"batteryLevel\":100,\"chargeState\":0,\"lightingMode\":2,\"launchButton\":0,"
              "\"rateClass\":8,\"sensorCode\":17,\"profile\":0}\n"
              "{\"link\":\"Receiver\",\"linked\":1,\"dpiLevel\":3,\"rateCode\":2,"
              "\"batteryLevel\":100,\"chargeState\":0,\"lightingMode\":2,\"launchButton\":0,"
              "\"rateClass\":8,\"sensorCode\":17,\"profile\":0}\n");
    // What the mouse reported is kept.
    UserData saved(app.path(), data.path());
    LoadUserData(saved, 1.0, u"EN");
    EXPECT_EQ(saved.settings.Current().CurrentDPILevelValue, 3);
}

TEST_F(CtlDevice, PairAndFactoryReset) {
    StartMouse();
    CtlResult run = Ctl({"pair", "--wait", "5"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("paired"), std::string::npos) << run.out;
    const auto end = std::chrono::steady_clock::now() + kHang;
    while (!mouse->State().paired && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(mouse->State().paired);

    run = Ctl({"factory-reset"});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto sent = ReceivedCommands(*mouse);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(Lines(run.out), std::vector<std::string>{sent.back()});
    EXPECT_TRUE(sent.back().starts_with("06 0F"));

    // Pairing needs the receiver.
    mouse.reset();
    StartMouse({true, false, false});
    EXPECT_EQ(Ctl({"pair"}).code, 2);
}

// The emulator and the tool as programs, their input and output on pipes.
using Process = test::PipedProgram;

TEST_F(CtlDevice, ApplyAsAProgramAgainstTheEmulatorProgram) {
    Process emulator({ZELKOR9_VIRTUAL_MOUSE_EXE, "--bus-dir", bus.path().string()});
    ASSERT_NE(emulator.ReadUntil("ready\n").find("ready\n"), std::string::npos);

    Process ctl({ZELKOR9_CTL_EXE, "--data-dir", data.path().string(), "--app-dir",
                 app.path().string(), "apply", "1"});
    const std::string sent = ctl.ReadUntil({});
    ASSERT_EQ(ctl.Wait(), 0);
    const auto lines = Lines(sent);
    ASSERT_EQ(lines.size(), 6u) << sent;

    EXPECT_TRUE(emulator.Send("print\nquit\n"));
    const std::string& printed = emulator.ReadUntil({});
    EXPECT_EQ(emulator.Wait(), 0);
    EXPECT_NE(printed.find("active profile 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("profile 1 (active):\n  buttons:\n    1: 10 01 00 (mouse button left)"),
              std::string::npos)
        << printed;
    // The mouse logged every report the tool printed, each acknowledged.
    for (const std::string& line : lines) {
        const size_t at = printed.find("    " + line + "\n");
        ASSERT_NE(at, std::string::npos) << line;
        const size_t entry = printed.rfind("\n#", at);
        EXPECT_NE(printed.substr(entry, at - entry).find(" acknowledged: "), std::string::npos)
            << printed.substr(entry, at - entry);
    }
}

} // namespace
} // namespace zelkor9
