// Finding the mouse: how a scan sorts interfaces into links, which handle commands take, and
// the reader threads on plug, unplug, rescan and shutdown; a device that vanishes in the
// middle of an exchange or answers short.
#include "device/DeviceLink.h"
#include "device/HidTransport.h"
#include "tests/device/DeviceTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace zelkor9 {
namespace {

using test::Bytes;
using test::DeviceBench;
using test::StatusBytes;

HidInterfaceInfo Interface(int index, std::string path, uint16_t vendor, uint16_t product,
                           uint16_t usagePage, uint16_t inputLength) {
    // Fills the fields a scan sorts by: member index, path, vendor, product, usage page and input
    // report length.
    HidInterfaceInfo info;
    info.memberIndex = index;
    info.path = std::move(path);
    info.vendorId = vendor;
    info.productId = product;
    info.usagePage = usagePage;
    info.inputReportLength = inputLength;
    return info;
}

// The two interfaces of one link, as the emulated mouse shows them.
std::vector<HidInterfaceInfo> LinkInterfaces(int first, uint16_t product) {
    // The path holds lower-case 04f3 and the product as std::to_string writes it, in decimal. The
    // three entries take indices first to first+2, with usage pages 0x0001, 0x000A and 0xFF00;
    // only the last has input length 32.
    std::string base = "/bus/vhid-04f3-";
    base.append(std::to_string(product));
    base.append("-0#col0");
    return {Interface(first, base + '1', 0x04F3, product, 0x0001, 8),
            Interface(first + 1, base + '2', 0x04F3, product, 0x000A, 0),
            Interface(first + 2, base + '3', 0x04F3, product, 0xFF00, 32)};
}

TEST(ScanClassifyTest, InterfacesSortIntoLinks) {
    // present and event are indexed by LinkIndex. present needs a command interface: the
    // event-only and length-32 cases leave it false.
    struct Case {
        const char* name;
        std::vector<HidInterfaceInfo> interfaces;
        std::array<bool, 3> present;
        std::array<bool, 3> event;
    };
    const auto wired = LinkInterfaces(0, 0x026E);
    // Every path replaced by one with upper-case vendor text, which the classifier rejects.
    auto upper = wired;
    for (auto& info : upper) {
        info.path = "/dev/hidraw0#vid_04F3&pid_026E";
    }
    auto otherVendor = wired;
    for (auto& info : otherVendor) {
        info.vendorId = 0x04F4;
    }
    auto commandIsEvent = wired;
    // Input length 32 on the usage-page 0x000A interface makes it an event candidate, so the link
    // keeps an event but loses its command interface.
    commandIsEvent[1].inputReportLength = 32;
    auto beyondBound = wired;
    for (auto& info : beyondBound) {
        info.memberIndex += 148; // the command interface is the 150th, the event one beyond
    }
    // Nine interfaces from three products, with member indices 0 to 8.
    std::vector<HidInterfaceInfo> all = wired;
    for (const auto& info : LinkInterfaces(3, 0x026F)) {
        all.push_back(info);
    }
    for (const auto& info : LinkInterfaces(6, 0x026D)) {
        all.push_back(info);
    }
    const std::vector<Case> cases{
        {"the cable link", wired, {true, false, false}, {true, false, false}},
        {"all three links", all, {true, true, true}, {true, true, true}},
        {"path without lower-case 04f3", upper, {false, false, false}, {false, false, false}},
        {"another vendor", otherVendor, {false, false, false}, {false, false, false}},
        {"input length 32 is always the event interface",
         commandIsEvent,
         {false, false, false},
         {true, false, false}},
        {"event interface without a command interface",
         {wired[2]},
         {false, false, false},
         {true, false, false}},
        {"only the first 150 interfaces count",
         beyondBound,
         {true, false, false},
         {false, false, false}},
        {"unknown product",
         LinkInterfaces(0, 0x0270),
         {false, false, false},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanFindings found = ClassifyInterfaces(c.interfaces);
        for (const LinkKind kind : kLinkKinds) {
            const LinkFinding& link = found[LinkIndex(kind)];
            EXPECT_EQ(link.present, c.present[LinkIndex(kind)]) << LinkKindName(kind);
            EXPECT_EQ(link.HasEvent(), c.event[LinkIndex(kind)]) << LinkKindName(kind);
        }
    }
    // In the combined list, link 1's command interface is entry 4, the second of the 0x026F group,
    // and its event interface is entry 5 with length 32.
    const ScanFindings found = ClassifyInterfaces(all);
    EXPECT_EQ(found[1].commandIndex, 4);
    EXPECT_EQ(found[1].commandPath, all[4].path);
    EXPECT_EQ(found[1].eventIndex, 5);
    EXPECT_EQ(found[1].eventInputLength, 32);
}

TEST(CommandHandleTest, CommandsTakeTheCableThenBluetoothThenTheReceiver) {
    // Each case plugs the listed links, scans, and checks that one profile select reaches only the
    // expected link.
    struct Case {
        std::vector<LinkKind> plugged;
        LinkKind receives;
    };
    const std::vector<Case> cases{
        {{LinkKind::Wired, LinkKind::Receiver}, LinkKind::Wired},
        {{LinkKind::Bluetooth, LinkKind::Receiver}, LinkKind::Bluetooth},
        {{LinkKind::Receiver}, LinkKind::Receiver},
        {{LinkKind::Wired, LinkKind::Receiver, LinkKind::Bluetooth}, LinkKind::Wired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LinkKindName(c.receives).data());
        DeviceBench bench;
        for (const LinkKind kind : c.plugged) {
            bench.Plug(kind);
        }
        bench.link->Scan();
        EXPECT_EQ(bench.link->Transport().CommandLink(), c.receives);
        bench.link->SendProfileSelect(1);
        for (const LinkKind kind : kLinkKinds) {
            EXPECT_EQ(bench.Commands(kind).size(), kind == c.receives ? 1u : 0u)
                << LinkKindName(kind);
        }
    }
}

class TransportTest : public testing::Test {
protected:
    HidTransport& Transport() { return bench.link->Transport(); }
    // Readers stop or start on their own threads, so the loop is pumped until the state holds;
    // false means it was never reached.
    bool WaitForReader(LinkKind kind, bool running) {
        return bench.loop.PumpUntil([&] { return Transport().IsReaderRunning(kind) == running; });
    }

    DeviceBench bench;
};

TEST_F(TransportTest, ScanOpensHandlesAndReadersOnceAndUnplugEndsThem) {
    bench.Plug(LinkKind::Wired);
    bench.Plug(LinkKind::Receiver);
    bench.link->Scan();
    for (const LinkKind kind : {LinkKind::Wired, LinkKind::Receiver}) {
        EXPECT_TRUE(Transport().IsPresent(kind));
        EXPECT_TRUE(Transport().HasCommandHandle(kind));
        EXPECT_TRUE(Transport().IsReaderRunning(kind));
        EXPECT_FALSE(Transport().EventPath(kind).empty());
    }
    EXPECT_FALSE(Transport().IsPresent(LinkKind::Bluetooth));
    // Four opens for the two present links, each with a command handle and a running reader.
    EXPECT_EQ(bench.backend.Opens(), 4);

    // A second scan while the readers run starts none and keeps the handles.
    bench.link->Scan();
    EXPECT_EQ(bench.backend.Opens(), 4);
    EXPECT_TRUE(Transport().IsReaderRunning(LinkKind::Wired));

    // Pulling the cable ends its reader; the removal scan closes its handle, and commands go
    // to the receiver from then on.
    bench.Unplug(LinkKind::Wired);
    // Unplugging ends the cable's reader by itself, but its presence and handle stay until the
    // next scan removes them.
    ASSERT_TRUE(WaitForReader(LinkKind::Wired, false));
    EXPECT_TRUE(Transport().IsReaderRunning(LinkKind::Receiver));
    bench.link->Scan();
    EXPECT_FALSE(Transport().IsPresent(LinkKind::Wired));
    EXPECT_FALSE(Transport().HasCommandHandle(LinkKind::Wired));
    EXPECT_TRUE(Transport().CommandPath(LinkKind::Wired).empty());
    EXPECT_EQ(Transport().CommandLink(), LinkKind::Receiver);

    // Plugged in again, it gets a new reader and handle.
    bench.Plug(LinkKind::Wired);
    bench.link->Scan();
    EXPECT_TRUE(Transport().IsReaderRunning(LinkKind::Wired));
    EXPECT_EQ(Transport().CommandLink(), LinkKind::Wired);
}

TEST_F(TransportTest, PresenceIsComparedWithTheScanBefore) {
    // IsPresent reflects the latest scan and WasPresent the last committed one. CommitPresence
    // copies the first into the second; ForgetPresence clears one link's record and leaves current
    // presence alone.
    bench.Plug(LinkKind::Bluetooth);
    bench.link->Scan();
    EXPECT_TRUE(Transport().IsPresent(LinkKind::Bluetooth));
    EXPECT_FALSE(Transport().WasPresent(LinkKind::Bluetooth));
    Transport().CommitPresence();
    EXPECT_TRUE(Transport().WasPresent(LinkKind::Bluetooth));
    Transport().ForgetPresence(LinkKind::Bluetooth);
    EXPECT_FALSE(Transport().WasPresent(LinkKind::Bluetooth));
    EXPECT_TRUE(Transport().AnyPresent());
}

TEST_F(TransportTest, EventInterfaceAloneIsNoLinkAndStartsNoReader) {
    bench.Plug(LinkKind::Wired);
    // Removes the usage-page 0x0A entries from the backend's list, leaving only the cable's event
    // interface. No link forms and nothing is opened.
    bench.backend.edit = [](std::vector<HidInterfaceInfo>& list) {
        std::erase_if(list, [](const HidInterfaceInfo& info) { return info.usagePage == 0x0A; });
    };
    bench.link->Scan();
    EXPECT_FALSE(Transport().AnyPresent());
    EXPECT_FALSE(Transport().IsReaderRunning(LinkKind::Wired));
    EXPECT_EQ(bench.backend.Opens(), 0);
}

TEST_F(TransportTest, ReportsAreParsedOnTheLoopInTheOrderReceived) {
    bench.Connect({LinkKind::Wired});
    // Launch numbers 1 to 6 reach Buttons[0] to Buttons[5] with targets u0 to u5. Each number
    // differs from the last, so all six open, in send order.
    for (int button = 0; button < 6; ++button) {
        bench.Current().Buttons[static_cast<size_t>(button)].URL =
            std::u16string(u"u") + static_cast<char16_t>(u'0' + button);
    }
    // Waits until the reader subscribes, so that no report is sent before reading starts.
    ASSERT_TRUE(bench.WaitForSubscriber(LinkKind::Wired));
    for (uint8_t button = 1; button <= 6; ++button) {
        const Bytes report = StatusBytes(1, 2, 0x02, 100, 0, 2, button, 0, 0, 0);
        ASSERT_TRUE(bench.Mouse(LinkKind::Wired).device.SendInput(report));
    }
    ASSERT_TRUE(bench.loop.PumpUntil([&] { return bench.host.calls.size() >= 6; }));
    EXPECT_EQ(bench.host.calls, (std::vector<std::string>{"url:u0", "url:u1", "url:u2", "url:u3",
                                                          "url:u4", "url:u5"}));
}

TEST_F(TransportTest, ShutdownJoinsTheReadersAndDropsQueuedReports) {
    bench.Connect({LinkKind::Wired, LinkKind::Receiver, LinkKind::Bluetooth});
    bench.Current().Buttons[0].URL = std::u16string(1, u'u');
    const Bytes launch = StatusBytes(1, 2, 0x02, 100, 0, 2, 1, 0, 0, 0);
    ASSERT_TRUE(bench.Mouse(LinkKind::Bluetooth).device.SendInput(launch));
    // Gives the Bluetooth reader time to read the launch report before shutdown.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bench.link->Shutdown();
    for (const LinkKind kind : kLinkKinds) {
        EXPECT_FALSE(Transport().IsReaderRunning(kind));
        EXPECT_FALSE(Transport().HasCommandHandle(kind));
    }
    // The emulated cable mouse ends up with no open connection.
    EXPECT_TRUE(bench.loop.PumpUntil(
        [&] { return bench.Mouse(LinkKind::Wired).device.ConnectionCount() == 0; }));
    // Scans do nothing any more.
    bench.link->Scan();
    EXPECT_FALSE(Transport().IsReaderRunning(LinkKind::Wired));
    // A report read before the shutdown may still be parsed; none is read after it.
    bench.link.reset();
    ASSERT_TRUE(bench.Mouse(LinkKind::Bluetooth).device.SendInput(launch));
    bench.loop.manual.RunPending();
    EXPECT_LE(bench.host.calls.size(), 1u);
}

TEST_F(TransportTest, DeviceChangesArriveOnTheLoop) {
    std::vector<HidChange::Kind> changes;
    // Changes reach the callback through the loop, so the test pumps until an Arrival and then a
    // Removal are seen.
    ASSERT_TRUE(
        Transport().WatchDevices([&](const HidChange& change) { changes.push_back(change.kind); }));
    bench.Plug(LinkKind::Receiver);
    ASSERT_TRUE(bench.loop.PumpUntil([&] { return changes.size() >= 1; }));
    bench.Unplug(LinkKind::Receiver);
    ASSERT_TRUE(bench.loop.PumpUntil(
        [&] { return !changes.empty() && changes.back() == HidChange::Kind::Removal; }));
    EXPECT_EQ(changes.front(), HidChange::Kind::Arrival);
    EXPECT_EQ(changes.back(), HidChange::Kind::Removal);
}

TEST_F(TransportTest, CableVanishingMidExchangeSendsTheRestToTheReceiver) {
    bench.Connect({LinkKind::Wired, LinkKind::Receiver});
    bench.ClearRecords();
    bool pulled = false;
    // The first wait unplugs the cable, so the first command has already reached it and the rest
    // must go to the receiver.
    bench.loop.onWait = [&](unsigned) {
        if (!pulled) {
            pulled = true;
            bench.Unplug(LinkKind::Wired);
        }
    };
    // Two option groups are flagged, so the apply sends two commands, each followed by a wait of
    // 60.
    bench.Current().SetRippleControl(1);
    bench.Current().SetPowerDownTime(30);
    bench.link->Flags().WritePowerOptions = true;
    bench.link->Flags().WriteMotionOptions = true;
    bench.link->ApplyToMouse();
    ASSERT_EQ(bench.Commands(LinkKind::Wired).size(), 1u);
    EXPECT_EQ(bench.Commands(LinkKind::Wired)[0][1], 0x07);
    // A device that has gone is not tried again.
    ASSERT_EQ(bench.Commands(LinkKind::Receiver).size(), 1u);
    EXPECT_EQ(bench.Commands(LinkKind::Receiver)[0][1], 0x08);
    // One wait per command: the cable that went away is not tried again.
    EXPECT_EQ(bench.loop.waits, (std::vector<unsigned>{60, 60}));
    EXPECT_EQ(bench.host.Count("timer:70:10000"), 1);
    // The settings keep the values just applied; losing a link mid-exchange does not reset them.
    EXPECT_EQ(bench.Current().OptionValue(Option::PowerDownTime), u"30");
    EXPECT_EQ(bench.Current().OptionValue(Option::RippleControl), u"1");
}

TEST_F(TransportTest, LastLinkVanishingMidApplyEndsItPromptly) {
    bench.Connect({LinkKind::Wired});
    bench.ClearRecords();
    // Any wait while the cable still runs unplugs it. With no other link, the apply stops after
    // one command and one wait and leaves no command handle.
    bench.loop.onWait = [&](unsigned) {
        if (bench.Mouse(LinkKind::Wired).device.IsRunning()) {
            bench.Unplug(LinkKind::Wired);
        }
    };
    bench.link->Flags().WriteButtons = true;
    bench.link->Flags().WriteSensorAndLighting = true;
    bench.link->ApplyToMouse();
    EXPECT_EQ(bench.Commands(LinkKind::Wired).size(), 1u);
    EXPECT_EQ(bench.loop.waits, std::vector<unsigned>{60});
    EXPECT_EQ(Transport().CommandHandle(), nullptr);
    // The loop is free: the queued reader end and later work run as usual.
    ASSERT_TRUE(WaitForReader(LinkKind::Wired, false));
    // With no link left, the identity query fails.
    EXPECT_FALSE(bench.link->QueryIdentity());
}

TEST_F(TransportTest, ShortAnswersAreNoAcknowledgement) {
    bench.Connect({LinkKind::Wired});
    bench.ClearRecords();
    // With short answers, one profile select is sent four times in all and the handle is kept. A
    // full answer then takes one send, bringing the total to five.
    bench.Mouse(LinkKind::Wired).firmware.SetShortAnswer(1);
    bench.link->SendProfileSelect(2);
    EXPECT_EQ(bench.Commands(LinkKind::Wired).size(), 4u);
    EXPECT_TRUE(Transport().HasCommandHandle(LinkKind::Wired));
    bench.Mouse(LinkKind::Wired).firmware.SetShortAnswer(0);
    bench.link->SendProfileSelect(2);
    EXPECT_EQ(bench.Commands(LinkKind::Wired).size(), 5u);
}

TEST(TestDeviceGuardDeathTest, OpeningADeviceOutsideThePrivateBusAborts) {
    test::TempDir bus;
    test::GuardedBackend backend(bus.path());
    // Opening a path outside the temporary bus directory ends the process with a message
    // containing "outside its bus".
    EXPECT_DEATH(backend.Open("/dev/hidraw0#vid_04f3&pid_026e&col02"), "outside its bus");
}

} // namespace
} // namespace zelkor9
