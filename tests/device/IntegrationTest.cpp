// The device link against the emulated mouse firmware: the host side (transport, protocol,
// status parser) and the emulator were written apart from each other, so every check here
// compares what the host meant with what the mouse understood. The mouse lives in-process on
// a private virtual bus; the loop's clock is virtual, so the protocol's fixed waits cost
// nothing.
#include "device/DeviceLink.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/device/MouseExpectations.h"
#include "tools/virtual-mouse/VirtualMouse.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

namespace vm = vmouse;
using test::DeviceBench;

constexpr vm::MouseLink EmulatedLink(LinkKind kind) {
    switch (kind) {
    case LinkKind::Wired:
        return vm::MouseLink::Cable;
    case LinkKind::Receiver:
        return vm::MouseLink::Receiver;
    case LinkKind::Bluetooth:
        return vm::MouseLink::Bluetooth;
    }
    return vm::MouseLink::Receiver;
}

using Links = std::array<bool, kLinkKindCount>; // by LinkKind: cable, receiver, Bluetooth

// The host's bench with the emulated mouse on its bus. Status reports are counted per link on
// their way to the parser, so a test can wait for exactly the reports it caused.
class Rig {
public:
    explicit Rig(Links links, bool on = true) {
        vm::VirtualMouseOptions options;
        options.busDir = bench.bus.path();
        options.pairingDelayMs = 5;
        for (const LinkKind kind : kLinkKinds) {
            options.firmware.links[vm::LinkIndex(EmulatedLink(kind))] = links[LinkIndex(kind)];
        }
        options.firmware.on = on;
        mouse = std::make_unique<vm::VirtualMouse>(options);
        bench.link->Transport().SetReportHandler(
            [this](LinkKind kind, std::span<const uint8_t> report) {
                ++reports[LinkIndex(kind)];
                bench.link->ParseStatusReport(kind, report);
            });
    }
    ~Rig() { bench.link.reset(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    DeviceLink& Link() { return *bench.link; }
    HidTransport& Transport() { return bench.link->Transport(); }

    // What the program does with a mouse that is there when it starts: the images were
    // resynced before the first scan (the bench did); the scan finds the links, the link
    // that commands take is asked for its identity. Each link the mouse serves then
    // announces its state to its reader once; returns when those reports are parsed.
    bool StartUp() {
        if (mouse->Start() != 0) {
            return false;
        }
        Link().Scan();
        if (Transport().AnyPresent()) {
            Link().QueryIdentity();
        }
        Transport().CommitPresence();
        return WaitForReports(Served());
    }

    // Waits (real time, bounded) until every link has had `counts` reports in all.
    bool WaitForReports(std::array<int, kLinkKindCount> counts) {
        return bench.loop.PumpUntil([&] {
            for (size_t i = 0; i < kLinkKindCount; ++i) {
                if (reports[i] < counts[i]) {
                    return false;
                }
            }
            return true;
        });
    }
    // The reports so far plus `more` on the links the mouse serves now.
    std::array<int, kLinkKindCount> After(int more) {
        auto counts = reports;
        const auto served = Served();
        for (size_t i = 0; i < kLinkKindCount; ++i) {
            counts[i] += served[i] * more;
        }
        return counts;
    }
    std::array<int, kLinkKindCount> Served() const {
        std::array<int, kLinkKindCount> served{};
        for (const LinkKind kind : kLinkKinds) {
            served[LinkIndex(kind)] = mouse->Inspect([kind](const vm::MouseFirmware& firmware) {
                return firmware.Served(EmulatedLink(kind)) ? 1 : 0;
            });
        }
        return served;
    }

    // Runs `change` on the mouse; returns once the status reports it sent were parsed.
    bool MouseDoes(const std::function<void(vm::MouseFirmware&)>& change, int reportsPerLink = 1) {
        const auto expected = After(reportsPerLink);
        mouse->Change(change);
        return WaitForReports(expected);
    }

    // The command reports the mouse received since the last ClearLog, as it logged them.
    std::vector<vm::LogEntry> Commands() const {
        std::vector<vm::LogEntry> commands;
        for (vm::LogEntry& entry : mouse->Log()) {
            if (!entry.get && entry.reportId == kCommandReportId) {
                commands.push_back(std::move(entry));
            }
        }
        return commands;
    }
    void ClearLog() {
        mouse->Change([](vm::MouseFirmware& firmware) { firmware.ClearLog(); });
        bench.ClearRecords();
    }
    vm::ProfileState Held() const { return mouse->State().Active(); }

    DeviceBench bench;
    std::unique_ptr<vm::VirtualMouse> mouse;
    std::array<int, kLinkKindCount> reports{};
};

void SetAllFlags(WriteFlags& flags) {
    flags.WriteButtons = true;
    flags.WriteSensorAndLighting = true;
    flags.WritePowerOptions = true;
    flags.WriteMotionOptions = true;
}

void ExpectAllAcknowledged(const std::vector<vm::LogEntry>& commands) {
    for (const vm::LogEntry& entry : commands) {
        EXPECT_EQ(entry.outcome, vm::LogOutcome::Acknowledged) << vm::FormatLogEntry(entry);
    }
}

TEST(DeviceIntegration, StartUpFindsTheLinksAndTheMouseAnswersOnTheFavouredOne) {
    struct Case {
        const char* name;
        Links links;
        bool on;
        std::optional<LinkKind> commandLink;
        bool online;
    };
    const Case cases[] = {
        {"receiver", {false, true, false}, true, LinkKind::Receiver, true},
        {"cable and receiver", {true, true, false}, true, LinkKind::Wired, true},
        {"receiver and Bluetooth", {false, true, true}, true, LinkKind::Bluetooth, true},
        {"all three", {true, true, true}, true, LinkKind::Wired, true},
        // The receiver is there while the mouse is off, and says so.
        {"receiver, mouse off", {false, true, false}, false, LinkKind::Receiver, false},
        // A Bluetooth connection exists only while the mouse is on.
        {"Bluetooth, mouse off", {false, false, true}, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.links, c.on);
        ASSERT_TRUE(rig.StartUp());
        const Links present{c.links[0], c.links[1], c.links[2] && c.on};
        for (const LinkKind kind : kLinkKinds) {
            EXPECT_EQ(rig.Transport().IsPresent(kind), present[LinkIndex(kind)])
                << LinkKindName(kind);
            EXPECT_EQ(rig.Transport().IsReaderRunning(kind), present[LinkIndex(kind)])
                << LinkKindName(kind);
            EXPECT_EQ(rig.Transport().HasCommandHandle(kind), present[LinkIndex(kind)])
                << LinkKindName(kind);
        }
        EXPECT_EQ(rig.Transport().CommandLink(), c.commandLink);
        const int answers = rig.bench.host.Count("identity:1") + rig.bench.host.Count("identity:0");
        EXPECT_EQ(answers, c.commandLink ? 1 : 0);
        EXPECT_EQ(rig.Link().Status().online, c.online);
        EXPECT_EQ(rig.Link().IsReachable(), c.online);
        // The identity query went to the link commands use, and only there.
        const auto log = rig.mouse->Log();
        EXPECT_EQ(log.size(), c.commandLink ? 1u : 0u);
        for (const vm::LogEntry& entry : log) {
            EXPECT_EQ(entry.link, EmulatedLink(c.commandLink.value_or(LinkKind::Receiver)));
            EXPECT_EQ(entry.reportId, kIdentityReportId);
            EXPECT_EQ(entry.outcome, vm::LogOutcome::Answered);
        }
    }
}

class DeviceIntegrationApply : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.StartUp());
        // The start-up resync records some groups as on the mouse without knowing it: one
        // full write makes both sides agree, as the first apply after a profile switch does.
        rig.Link().ForgetSentImages();
        SetAllFlags(rig.Link().Flags());
        rig.Link().ApplyToMouse();
        ExpectAllAcknowledged(rig.Commands());
        test::ExpectMouseHolds(rig.Held(), Current(), rig.bench.dpiTable);
        rig.ClearLog();
    }
    ProfileSettings& Current() { return rig.bench.settings.Current(); }

    Rig rig{{false, true, false}};
};

TEST_F(DeviceIntegrationApply, OneEditPerGroupWritesExactlyWhatTheMouseThenHolds) {
    struct Case {
        const char* name;
        std::function<void(ProfileSettings&, WriteFlags&)> edit;
        std::vector<uint8_t> codes; // command code of each report sent
    };
    const Case cases[] = {
        {"button 5 to Ctrl+C",
         [](ProfileSettings& p, WriteFlags& f) {
             p.Buttons[4].Value = {0x70, 0x01, 0x06};
             f.WriteButtons = true;
         },
         {0x01, 0x01}},
        {"DPI level 3 and the enabled levels",
         [](ProfileSettings& p, WriteFlags& f) {
             p.XYSettingValueX[2] = 0x30;
             p.XYSettingValueY[2] = 0x20;
             p.DPIOffOnFlagValue = 0x1F;
             f.WriteSensorAndLighting = true;
         },
         {0x02, 0x02}},
        {"indicator colour of level 4",
         [](ProfileSettings& p, WriteFlags& f) {
             p.DPILevelIndication[3] = RgbHex(0x123456);
             f.WriteSensorAndLighting = true;
         },
         {0x03}},
        {"polling rate 8000 Hz",
         [](ProfileSettings& p, WriteFlags& f) {
             p.PollingRateValue = {6, 0, 0};
             f.WriteSensorAndLighting = true;
         },
         {0x04}},
        {"low lift-off distance",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetLiftDetectionHeight(p.OptionNumber(Option::LiftDetectionHeight) == 1 ? 2 : 1);
             f.WriteSensorAndLighting = true;
         },
         {0x05}},
        {"debounce 8 ms",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetKeyDebounce(8);
             f.WriteSensorAndLighting = true;
         },
         {0x09}},
        {"lighting mode 5, brighter",
         [](ProfileSettings& p, WriteFlags& f) {
             p.Lighting1ModeValue = {5, 0, 0};
             p.Lighting1Brightness[5] = 2;
             p.Lighting1Speed[5] = 4;
             f.WriteSensorAndLighting = true;
         },
         {0x06}},
        {"power-down time",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetPowerDownTime(45);
             p.SetMotionWakeup(0);
             f.WritePowerOptions = true;
         },
         {0x07}},
        {"ripple control",
         [](ProfileSettings& p, WriteFlags& f) {
             p.SetRippleControl(1);
             f.WriteMotionOptions = true;
         },
         {0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(Current(), rig.Link().Flags());
        rig.Link().ApplyToMouse();
        const auto commands = rig.Commands();
        std::vector<uint8_t> codes;
        for (const vm::LogEntry& entry : commands) {
            codes.push_back(entry.raw.at(kCommandCodeByte));
        }
        EXPECT_EQ(codes, c.codes);
        ExpectAllAcknowledged(commands);
        test::ExpectMouseHolds(rig.Held(), Current(), rig.bench.dpiTable);
        EXPECT_EQ(rig.Link().Flags(), WriteFlags{});
        rig.ClearLog();
    }

    // Every flag again without a change: nothing goes to the mouse.
    SetAllFlags(rig.Link().Flags());
    rig.Link().ApplyToMouse();
    EXPECT_TRUE(rig.mouse->Log().empty());
    EXPECT_EQ(rig.bench.host.Count("progress:146"), 0);
    EXPECT_EQ(rig.bench.host.Count("timer:70:10000"), 1);
}

TEST_F(DeviceIntegrationApply, ProfileSelectedInTheListIsTheOneTheMouseFills) {
    // What picking profile 3 in the list does: select, then write it whole.
    rig.bench.settings.SelectProfile(3);
    Current().SetPowerDownTime(7);
    WriteFlags& flags = rig.Link().Flags();
    flags.WriteProfileSelect = true;
    flags.profileToSelect = 3;
    flags.WriteButtons = true;
    flags.WriteSensorAndLighting = true;
    rig.Link().ForgetSentImages();
    flags.WritePowerOptions = true;
    rig.Link().ApplyToMouse();
    ExpectAllAcknowledged(rig.Commands());
    const vm::MouseState state = rig.mouse->State();
    EXPECT_EQ(state.activeProfile, 3);
    test::ExpectMouseHolds(state.profiles[3], Current(), rig.bench.dpiTable);
    // Profile 0 kept what it was sent before.
    test::ExpectMouseHolds(state.profiles[0], rig.bench.settings.profiles[0], rig.bench.dpiTable);
}

MacroKey MacroOf(std::u16string name, uint32_t index, std::vector<MacroAction> actions) {
    MacroKey macro(std::move(name));
    macro.MacroKeyIndex = index;
    for (const MacroAction action : actions) {
        macro.InsertAction(static_cast<int>(macro.MacroActionNum), action);
        if (!IsDelay(action)) {
            ++macro.MacroCommandActionNum;
        }
    }
    return macro;
}

TEST_F(DeviceIntegrationApply, MacrosLandReassembledInTheirSlots) {
    MacroLibrary& library = rig.bench.library;
    // A: press and release A with 100 ms between; B: 40 key actions with delays, 5 chunks.
    const MacroLocation a = library.AddMacro(u"A", 0);
    *library.ItemAt(a)->key =
        MacroOf(u"A", 1, {MakeAction(0x41, 0, 0, 0), MakeDelay(100), MakeAction(0x41, 0x80, 0, 0)});
    std::vector<MacroAction> longActions;
    for (int i = 0; i < 20; ++i) {
        const auto key = static_cast<uint8_t>(0x30 + i % 10); // digits 0..9
        longActions.push_back(MakeAction(key, 0, 0, 0));
        longActions.push_back(MakeDelay(static_cast<uint32_t>(10 + i)));
        longActions.push_back(MakeAction(key, 0x80, 0, 0));
    }
    MacroKey longMacro = MacroOf(u"B", 2, longActions);
    longMacro.MacroKeyLoopType = 2;
    longMacro.MacroKeyLoopNum = 3;
    const MacroLocation b = library.AddMacro(u"B", 0);
    *library.ItemAt(b)->key = longMacro;
    const auto bind = [&](size_t button, const MacroLocation& at) {
        const MacroKey* macro = library.ItemAt(at)->key.get();
        ButtonAssignment& assignment = Current().Buttons[button];
        assignment.Value = {0x90, 0x00, 0x00};
        assignment.MacroKeyIndex = macro->MacroKeyIndex;
        CopyMacroInto(assignment, macro);
    };
    bind(3, a);
    bind(5, b);
    bind(6, a); // shares A's slot
    rig.Link().Flags().WriteButtons = true;
    rig.Link().ApplyToMouse();
    ExpectAllAcknowledged(rig.Commands());

    const vm::ProfileState held = rig.Held();
    EXPECT_EQ(held.buttons[3], (vm::KeyCode{0x90, 0x21, 0x01}));
    EXPECT_EQ(held.buttons[5], (vm::KeyCode{0x90, 0x22, 0x03}));
    EXPECT_EQ(held.buttons[6], (vm::KeyCode{0x90, 0x21, 0x01}));
    ASSERT_TRUE(held.macros[1].Complete());
    EXPECT_EQ(held.macros[1].Records(),
              (std::vector<vm::MacroRecord>{{false, 3, 100, 0x04}, {true, 3, 0, 0x04}}));
    ASSERT_TRUE(held.macros[2].Complete());
    EXPECT_EQ(held.macros[2].chunkCount, 5);
    const auto records = held.macros[2].Records();
    ASSERT_EQ(records.size(), 40u);
    for (size_t i = 0; i < 20; ++i) {
        const auto usage = static_cast<uint8_t>(i % 10 == 0 ? 0x27 : 0x1D + i % 10);
        EXPECT_EQ(records[2 * i], (vm::MacroRecord{false, 3, static_cast<uint16_t>(10 + i), usage}))
            << i;
        EXPECT_EQ(records[2 * i + 1], (vm::MacroRecord{true, 3, 0, usage})) << i;
    }
    for (size_t slot = 3; slot < held.macros.size(); ++slot) {
        EXPECT_TRUE(held.macros[slot].Empty()) << slot;
    }
    EXPECT_TRUE(held.macros[0].Empty());

    // Writing the buttons again sends them only if changed, but always re-uploads the macros
    // after an erase: the mouse ends up with the same slots.
    rig.ClearLog();
    rig.Link().Flags().WriteButtons = true;
    rig.Link().ApplyToMouse();
    const auto again = rig.Commands();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().raw[kCommandCodeByte], 0x11);
    EXPECT_EQ(rig.Held().macros, held.macros);
}

TEST_F(DeviceIntegrationApply, SixteenMacrosAndTheLongestOneFit) {
    // Sixteen buttons, sixteen macros: the last takes slot 16, which travels as 0, and holds
    // 125 key actions (the most a macro sends: 15 chunks, the most the chunk count holds).
    MacroLibrary& library = rig.bench.library;
    for (uint32_t n = 1; n <= kButtonCount; ++n) {
        std::vector<MacroAction> actions;
        const size_t count = n == kButtonCount ? MacroKey::kMaxCommandActions : n;
        for (size_t i = 0; i < count; ++i) {
            actions.push_back(MakeAction(0x41, i % 2 == 0 ? 0 : 0x80, 0, 0));
            actions.push_back(MakeDelay(static_cast<uint32_t>(i)));
        }
        const MacroLocation at =
            library.AddMacro(u"M" + std::u16string(1, static_cast<char16_t>(u'A' + n)), 0);
        *library.ItemAt(at)->key = MacroOf(u"M", n, actions);
        ButtonAssignment& button = Current().Buttons[n - 1];
        button.Value = {0x90, 0x00, 0x00};
        button.MacroKeyIndex = n;
        CopyMacroInto(button, library.ItemAt(at)->key.get());
    }
    rig.Link().Flags().WriteButtons = true;
    rig.Link().ApplyToMouse();
    ExpectAllAcknowledged(rig.Commands());
    const vm::ProfileState held = rig.Held();
    for (size_t n = 1; n <= kButtonCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(held.buttons[n - 1],
                  (vm::KeyCode{0x90, static_cast<uint8_t>(0x20 | (n & 15)), 1}));
        const vm::StoredMacro& stored = held.macros[n % vm::kMacroSlotCount];
        ASSERT_TRUE(stored.Complete());
        const auto records = stored.Records();
        ASSERT_EQ(records.size(), n == kButtonCount ? MacroKey::kMaxCommandActions : n);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i], (vm::MacroRecord{i % 2 == 1, 3, static_cast<uint16_t>(i), 0x04}));
        }
    }
    EXPECT_EQ(held.macros[0].chunkCount, 15);
}

TEST(DeviceIntegration, TheMousesOwnChangesReachTheParser) {
    Rig rig({false, true, false});
    ASSERT_TRUE(rig.StartUp());
    DeviceBench& bench = rig.bench;
    bench.ClearRecords();

    // The DPI button: the level is adopted and shown on the on-screen display.
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.PressDpi(vm::DpiButton::Up); }));
    bench.loop.manual.RunPending();
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, rig.Held().dpiLevel);
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, 2);
    EXPECT_EQ(bench.host.Count("osd"), 1);

    // Battery and charge are status only: no display, no resync.
    bench.ClearRecords();
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.SetBattery(40); }));
    EXPECT_EQ(rig.Link().Status().batteryLevel, 40);
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.SetCharge(vm::ChargeState::Full); }));
    EXPECT_EQ(rig.Link().Status().chargeState, 2);
    EXPECT_EQ(rig.Link().Status().batteryLevel, 100);
    bench.loop.manual.RunPending();
    EXPECT_EQ(bench.host.Count("osd"), 0);

    // A launch button: the host opens its target once per press.
    bench.Current().Buttons[8].Value = {0x60, 0x05, 0x00};
    bench.Current().Buttons[8].URL = u"https://example.org/";
    rig.Link().Flags().WriteButtons = true;
    rig.Link().ApplyToMouse();
    bench.ClearRecords();
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.PressButton(9); }, 2));
    }
    EXPECT_EQ(bench.host.Count("url:https://example.org/"), 2);

    // A report full of lies changes nothing it must not.
    const int profile = bench.settings.CurrentProfile();
    ASSERT_TRUE(rig.MouseDoes(
        [](vm::MouseFirmware& m) { m.SendMalformedStatus(vm::MalformedStatus::Garbage); }));
    EXPECT_EQ(bench.settings.CurrentProfile(), profile);
    EXPECT_EQ(bench.settings.sensorId, 0x3311);
    EXPECT_EQ(bench.Current().CurrentDPILevelValue, 2);
    EXPECT_EQ(rig.Link().Status().batteryLevel, 0);

    // Another sensor: configuration, profiles and DPI table follow it.
    bench.ClearRecords();
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.SetSensorModel(0x3395); }));
    EXPECT_EQ(bench.settings.sensorId, 0x3395);
    EXPECT_EQ(bench.settings.config.Sensor(), 0x3395);
    EXPECT_EQ(bench.host.Count("sensor"), 1);

    // The profile button: the host follows, then writes its copy of that profile back once
    // the on-screen display has closed.
    bench.ClearRecords();
    rig.ClearLog();
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.SwitchProfile(3); }));
    EXPECT_EQ(bench.settings.CurrentProfile(), 3);
    EXPECT_EQ(bench.host.Count("applyAfterOsd"), 1);
    EXPECT_EQ(rig.Link().Status().skipCounter, DeviceLink::kSkipAfterProfileSwitch);
    rig.Link().ApplyToMouse();
    ExpectAllAcknowledged(rig.Commands());
    EXPECT_EQ(rig.mouse->State().activeProfile, 3);
    test::ExpectMouseHolds(rig.Held(), bench.Current(), bench.dpiTable);
}

TEST(DeviceIntegration, PluggingAndUnpluggingMovesCommandsAndReaders) {
    Rig rig({false, true, false});
    ASSERT_TRUE(rig.StartUp());
    // The program rescans on every arrival and removal.
    ASSERT_TRUE(rig.Transport().WatchDevices([&](const HidChange&) { rig.Link().Scan(); }));
    const auto commandsGoTo = [&](std::optional<LinkKind> expected) {
        if (!rig.bench.loop.PumpUntil([&] { return rig.Transport().CommandLink() == expected; })) {
            return testing::AssertionFailure() << "commands never went to the expected link";
        }
        for (const LinkKind kind : kLinkKinds) {
            const bool present = rig.Transport().IsPresent(kind);
            if (!rig.bench.loop.PumpUntil(
                    [&] { return rig.Transport().IsReaderRunning(kind) == present; })) {
                return testing::AssertionFailure()
                       << "reader of " << LinkKindName(kind) << " not " << present;
            }
        }
        if (!expected) {
            return testing::AssertionSuccess();
        }
        rig.ClearLog();
        rig.Link().SendProfileSelect(1);
        const auto commands = rig.Commands();
        if (commands.size() != 1 || commands[0].link != EmulatedLink(*expected) ||
            commands[0].outcome != vm::LogOutcome::Acknowledged) {
            return testing::AssertionFailure() << "the command did not go through";
        }
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(commandsGoTo(LinkKind::Receiver));
    rig.mouse->Plug(vm::MouseLink::Cable);
    EXPECT_TRUE(commandsGoTo(LinkKind::Wired));
    rig.mouse->Plug(vm::MouseLink::Bluetooth);
    ASSERT_TRUE(rig.bench.loop.PumpUntil(
        [&] { return rig.Transport().IsReaderRunning(LinkKind::Bluetooth); }));
    EXPECT_TRUE(commandsGoTo(LinkKind::Wired));
    rig.mouse->Unplug(vm::MouseLink::Cable);
    EXPECT_TRUE(commandsGoTo(LinkKind::Bluetooth));
    rig.mouse->Unplug(vm::MouseLink::Bluetooth);
    EXPECT_TRUE(commandsGoTo(LinkKind::Receiver));
    rig.mouse->Unplug(vm::MouseLink::Receiver);
    EXPECT_TRUE(commandsGoTo(std::nullopt));
    EXPECT_FALSE(rig.Transport().AnyPresent());
    rig.mouse->Plug(vm::MouseLink::Receiver);
    EXPECT_TRUE(commandsGoTo(LinkKind::Receiver));
}

TEST_F(DeviceIntegrationApply, DroppedAcknowledgementsAreRetriedWithNewSequenceNumbers) {
    rig.mouse->Change([](vm::MouseFirmware& m) { m.DropAcks(2); });
    Current().SetRippleControl(1);
    rig.Link().Flags().WriteMotionOptions = true;
    rig.Link().ApplyToMouse();
    const auto attempts = rig.Commands();
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[0].outcome, vm::LogOutcome::AckDropped);
    EXPECT_EQ(attempts[1].outcome, vm::LogOutcome::AckDropped);
    EXPECT_EQ(attempts[2].outcome, vm::LogOutcome::Acknowledged);
    for (size_t i = 1; i < attempts.size(); ++i) {
        EXPECT_EQ(attempts[i].raw[kSequenceByte],
                  static_cast<uint8_t>(attempts[i - 1].raw[kSequenceByte] + 1));
    }
    // Wait for the acknowledgement, wait before the retry: twice over, then the last wait.
    EXPECT_EQ(rig.bench.loop.waits, (std::vector<unsigned>{60, 60, 60, 60, 60}));
    test::ExpectMouseHolds(rig.Held(), Current(), rig.bench.dpiTable);

    // Never acknowledged: four attempts, then the command is dropped; the image keeps the
    // bytes, so the next apply does not send them again.
    rig.ClearLog();
    rig.mouse->Change([](vm::MouseFirmware& m) { m.DropAcks(100); });
    Current().SetAngleSnap(1);
    rig.Link().Flags().WriteMotionOptions = true;
    rig.Link().ApplyToMouse();
    EXPECT_EQ(rig.Commands().size(), static_cast<size_t>(DeviceLink::kAttempts));
    rig.ClearLog();
    rig.Link().Flags().WriteMotionOptions = true;
    rig.Link().ApplyToMouse();
    EXPECT_TRUE(rig.Commands().empty());
    EXPECT_EQ(Current().OptionValue(Option::AngleSnap), u"1");
}

TEST(DeviceIntegration, LinkVanishingMidExchangeLeavesEverythingResponsive) {
    Rig rig({true, true, false});
    ASSERT_TRUE(rig.StartUp());
    ProfileSettings& profile = rig.bench.Current();
    // The cable takes the power options and vanishes before it acknowledges them; the motion
    // options then go to the receiver.
    rig.mouse->Change([](vm::MouseFirmware& m) { m.VanishAfterNextSet(); });
    profile.SetPowerDownTime(33);
    profile.SetRippleControl(1);
    rig.Link().Flags().WritePowerOptions = true;
    rig.Link().Flags().WriteMotionOptions = true;
    rig.Link().ApplyToMouse();
    EXPECT_EQ(rig.Transport().CommandLink(), LinkKind::Receiver);
    const auto commands = rig.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.front().link, vm::MouseLink::Cable);
    EXPECT_EQ(commands.front().raw[kCommandCodeByte], 0x07);
    EXPECT_EQ(commands.back().link, vm::MouseLink::Receiver);
    EXPECT_EQ(commands.back().raw[kCommandCodeByte], 0x08);
    EXPECT_EQ(commands.back().outcome, vm::LogOutcome::Acknowledged);
    EXPECT_EQ(rig.Held().power[0], 33);
    EXPECT_EQ(rig.Held().motion[2], 1);

    // The removal scan drops the cable; the receiver alone now vanishes mid-apply as well.
    const auto readerEnds = [&](LinkKind kind) {
        return rig.bench.loop.PumpUntil([&] { return !rig.Transport().IsReaderRunning(kind); });
    };
    ASSERT_TRUE(readerEnds(LinkKind::Wired));
    rig.Link().Scan();
    EXPECT_FALSE(rig.Transport().IsPresent(LinkKind::Wired));
    rig.mouse->Change([](vm::MouseFirmware& m) { m.VanishAfterNextSet(); });
    profile.SetKeyDebounce(12);
    profile.SetPowerDownTime(44);
    rig.Link().Flags().WriteSensorAndLighting = true;
    rig.Link().Flags().WritePowerOptions = true;
    rig.Link().ApplyToMouse();
    EXPECT_EQ(rig.Transport().CommandHandle(), nullptr);
    EXPECT_FALSE(rig.Link().QueryIdentity());
    EXPECT_EQ(profile.OptionValue(Option::KeyDebounce), u"12");
    EXPECT_EQ(profile.OptionValue(Option::PowerDownTime), u"44");

    ASSERT_TRUE(readerEnds(LinkKind::Receiver));
    rig.Link().Scan();
    EXPECT_FALSE(rig.Transport().AnyPresent());

    // Back again: found, read, answers, takes commands.
    rig.mouse->Plug(vm::MouseLink::Receiver);
    ASSERT_TRUE(rig.bench.loop.PumpUntil([&] {
        rig.Link().Scan();
        return rig.Transport().CommandLink() == LinkKind::Receiver;
    }));
    EXPECT_TRUE(rig.Transport().IsReaderRunning(LinkKind::Receiver));
    EXPECT_TRUE(rig.Link().QueryIdentity());
    rig.ClearLog();
    rig.Link().ForgetSentImages();
    SetAllFlags(rig.Link().Flags());
    rig.Link().ApplyToMouse();
    ExpectAllAcknowledged(rig.Commands());
    test::ExpectMouseHolds(rig.Held(), profile, rig.bench.dpiTable);
}

TEST(DeviceIntegration, MouseSwitchedOffIsNotReachableUntilItIsBack) {
    Rig rig({false, true, false});
    ASSERT_TRUE(rig.StartUp());
    ASSERT_TRUE(rig.Link().Status().online);

    // The receiver reports the mouse gone; an apply then shows the attention window, sends
    // nothing and keeps the flags for later.
    rig.bench.ClearRecords();
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.PowerOff(); }));
    EXPECT_FALSE(rig.Link().Status().online);
    EXPECT_FALSE(rig.Link().IsReachable());
    rig.ClearLog();
    rig.bench.Current().SetRippleControl(1);
    rig.Link().Flags().WriteMotionOptions = true;
    rig.Link().ApplyToMouse();
    EXPECT_EQ(rig.bench.host.Count("attention:156"), 1);
    EXPECT_TRUE(rig.mouse->Log().empty());
    EXPECT_TRUE(rig.Link().Flags().WriteMotionOptions);
    // The identity answers, offline.
    EXPECT_TRUE(rig.Link().QueryIdentity());
    EXPECT_FALSE(rig.Link().Status().online);

    // Switched on: the kept change goes out.
    ASSERT_TRUE(rig.MouseDoes([](vm::MouseFirmware& m) { m.PowerOn(); }));
    EXPECT_TRUE(rig.Link().Status().online);
    rig.ClearLog();
    rig.Link().ApplyToMouse();
    ExpectAllAcknowledged(rig.Commands());
    EXPECT_EQ(rig.Held().motion[2], 1);

    // Pairing: the receiver drops the mouse, then finds it again.
    const auto dropAndFind = rig.After(2);
    ASSERT_TRUE(rig.Link().StartPairing());
    ASSERT_TRUE(rig.WaitForReports(dropAndFind));
    EXPECT_TRUE(rig.Link().Status().online);
    EXPECT_TRUE(rig.mouse->State().paired);
}

TEST(DeviceIntegration, FactoryResetLeavesBothSidesWithTheSameProfile) {
    Rig rig({true, false, false});
    ASSERT_TRUE(rig.StartUp());
    rig.bench.settings.SelectProfile(2);
    rig.bench.Current().SetPowerDownTime(50);
    rig.bench.Current().PollingRateValue = {5, 0, 0};
    rig.Link().Flags().WriteProfileSelect = true;
    rig.Link().Flags().profileToSelect = 2;
    SetAllFlags(rig.Link().Flags());
    rig.Link().ApplyToMouse();
    ASSERT_EQ(rig.mouse->State().activeProfile, 2);

    ASSERT_TRUE(rig.Link().FactoryReset());
    EXPECT_EQ(rig.bench.settings.CurrentProfile(), 0);
    EXPECT_EQ(rig.mouse->State().activeProfile, 0);
    // What the reset recorded as on the mouse is on the mouse: buttons, DPI and lighting
    // go with the next apply, the other groups are not sent again.
    SetAllFlags(rig.Link().Flags());
    rig.Link().ApplyToMouse();
    test::ExpectMouseHolds(rig.Held(), rig.bench.Current(), rig.bench.dpiTable);
}

} // namespace
} // namespace zelkor9
