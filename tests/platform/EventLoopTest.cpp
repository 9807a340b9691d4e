/*
 * Checks two event loops: a ManualEventLoop whose virtual clock the tests move with Advance, Wait
 * and modal runs, and a GLibEventLoop on real time. Timers are keyed by an owner pointer plus an
 * id, posted tasks are served around timer firings, and RunModal nests, returning the value passed
 * to EndModal. The manual tests record each firing as a "label@time" string through Trace, so
 * order and timing are checked together by comparing vectors. The GLib test keeps only bounds on
 * elapsed time, since its clock is real.
 */
#include "platform/loop/GLibEventLoop.h"
#include "platform/loop/ManualEventLoop.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace zelkor9 {
namespace {

// Records what ran and when, in virtual time.
struct Trace {
    // Each entry is the label, an @ and the loop's current time.
    std::vector<std::string> entries;
    void Add(const EventLoop& loop, const std::string& what) {
        entries.push_back(what + "@" + std::to_string(loop.Now()));
    }
};

using Entries = std::vector<std::string>;

// Two windows owning timers; only their addresses matter.
char kWindowA;
char kWindowB;

// Worked through: A every 30 fires at 30, 60, 90 and D every 45 at 45, 90; B and C fire once at
// 60. Ties go by creation order, so at 60 A precedes B and C, and at 90 A precedes D. That is 7
// firings; the next due is A at 120, ahead of D at 135.
TEST(ManualEventLoop, FiresTimersInTimeOrderTiesByCreationAndRearmsPeriodic) {
    ManualEventLoop loop;
    Trace trace;
    // Without a mode argument the timer repeats.
    loop.SetTimer(&kWindowA, 1, 30, [&] { trace.Add(loop, "A"); });
    loop.SetTimer(
        &kWindowA, 2, 60, [&] { trace.Add(loop, "B"); }, TimerMode::OneShot);
    loop.SetTimer(
        &kWindowB, 2, 60, [&] { trace.Add(loop, "C"); }, TimerMode::OneShot);
    loop.SetTimer(&kWindowB, 1, 45, [&] { trace.Add(loop, "D"); });

    EXPECT_EQ(loop.Advance(100), 7u);

    EXPECT_EQ(trace.entries, (Entries{"A@30", "D@45", "A@60", "B@60", "C@60", "A@90", "D@90"}));
    EXPECT_EQ(loop.Now(), 100);
    EXPECT_FALSE(loop.HasTimer(&kWindowA, 2)); // one-shot timers are gone once fired
    EXPECT_TRUE(loop.HasTimer(&kWindowA, 1));
    EXPECT_EQ(loop.NextDue(), 120);
}

// Re-setting (A, 30) at time 5 restarts its 50 from then, so it fires at 55 with the new callback
// and the old one never runs. The same id on window B is a separate timer, firing at 50. (B, 40)
// is killed before its first firing at 10, and a second kill returns false; only (B, 30) is left,
// so KillTimers returns 1.
TEST(ManualEventLoop, SettingATakenKeyReplacesAndKillStops) {
    ManualEventLoop loop;
    Trace trace;
    loop.SetTimer(
        &kWindowA, 30, 50, [&] { trace.Add(loop, "old"); }, TimerMode::OneShot);
    loop.SetTimer(&kWindowB, 30, 50, [&] { trace.Add(loop, "other window"); });
    loop.SetTimer(&kWindowB, 40, 10, [&] { trace.Add(loop, "killed"); });
    loop.Advance(5);
    // Restarting timer 30, as every edit does, moves it out again and changes its callback.
    loop.SetTimer(
        &kWindowA, 30, 50, [&] { trace.Add(loop, "new"); }, TimerMode::OneShot);
    EXPECT_TRUE(loop.KillTimer(&kWindowB, 40));
    EXPECT_FALSE(loop.KillTimer(&kWindowB, 40));
    loop.Advance(60);
    EXPECT_EQ(trace.entries, (Entries{"other window@50", "new@55"}));

    EXPECT_EQ(loop.KillTimers(&kWindowB), 1);
    EXPECT_EQ(loop.TimerCount(), 0u);
    EXPECT_EQ(loop.Advance(1000), 0u);
}

// Worked through: the self-killing timer fires once at 10. Fast fires at 15 and replaces itself
// with a 40 period counted from 15, so slow fires at 55 and 95. At 20 the killer removes the
// victim due at the same moment and adds a zero-delay follow-up, which still fires at 20 within
// the same Advance.
TEST(ManualEventLoop, CallbacksMaySetAndKillTimersTheirOwnIncluded) {
    ManualEventLoop loop;
    Trace trace;
    int selfKills = 0;
    loop.SetTimer(&kWindowA, 1, 10, [&] {
        trace.Add(loop, "self-killing");
        ++selfKills;
        loop.KillTimer(&kWindowA, 1);
    });
    // Due at the same moment as the killer but set after it: it must not fire.
    loop.SetTimer(
        &kWindowA, 2, 20,
        [&] {
            trace.Add(loop, "killer");
            loop.KillTimer(&kWindowA, 3);
            loop.SetTimer(
                &kWindowA, 4, 0, [&] { trace.Add(loop, "follow-up"); }, TimerMode::OneShot);
        },
        TimerMode::OneShot);
    loop.SetTimer(&kWindowA, 3, 20, [&] { trace.Add(loop, "victim"); });
    // A periodic timer that replaces itself with a slower one.
    loop.SetTimer(&kWindowB, 1, 15, [&] {
        trace.Add(loop, "fast");
        loop.SetTimer(&kWindowB, 1, 40, [&] { trace.Add(loop, "slow"); });
    });

    loop.Advance(100);

    EXPECT_EQ(trace.entries, (Entries{"self-killing@10", "fast@15", "killer@20", "follow-up@20",
                                      "slow@55", "slow@95"}));
    EXPECT_EQ(selfKills, 1);
}

TEST(ManualEventLoop, TasksRunFirstAndWaitRunsNothing) {
    ManualEventLoop loop;
    Trace trace;
    loop.SetTimer(&kWindowA, 1, 10, [&] {
        trace.Add(loop, "timer");
        loop.Post([&] { trace.Add(loop, "posted by timer"); });
    });
    loop.SetTimer(
        &kWindowA, 2, 10, [&] { trace.Add(loop, "second timer"); }, TimerMode::OneShot);
    loop.Post([&] { trace.Add(loop, "task"); });

    // Only the posted task runs here, since no timer is due at time 0.
    EXPECT_EQ(loop.RunPending(), 1u);
    // At 10 the task posted by the first timer runs before the second timer due at the same
    // moment.
    loop.Advance(10);
    // The fixed protocol waits block without dispatching; what fell due fires late, and a
    // periodic timer only once for all the periods it missed.
    loop.Wait(35);
    EXPECT_EQ(loop.Now(), 45);
    const size_t beforeRun = trace.entries.size();
    // Four entries were recorded before this run, so Wait ran nothing; this run fires the periodic
    // timer once at 45 plus its posted task, and its next firing, 55, is counted from 45.
    EXPECT_EQ(loop.RunPending(), 2u);
    EXPECT_EQ(loop.NextDue(), 55);

    EXPECT_EQ(beforeRun, 4u);
    EXPECT_EQ(trace.entries, (Entries{"task@0", "timer@10", "posted by timer@10", "second timer@10",
                                      "timer@45", "posted by timer@45"}));
}

// Posting works from any thread; running, sending and setting timers are refused off the loop
// thread, which here is the test's main thread. Order is checked per posting thread only, since
// tasks from different threads interleave.
TEST(ManualEventLoop, TasksPostedFromOtherThreadsRunOnTheLoopInOrder) {
    ManualEventLoop loop;
    constexpr int kThreads = 4;
    constexpr int kTasks = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offThread{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                loop.Post([&, t, i] {
                    if (!loop.IsLoopThread()) {
                        ++offThread;
                    }
                    seen[static_cast<size_t>(t)].push_back(i);
                });
            }
            // Only the loop thread may run, send or set timers.
            EXPECT_EQ(loop.RunPending(), 0u);
            EXPECT_FALSE(loop.Send([] {}));
            EXPECT_FALSE(loop.SetTimer(&kWindowA, 1, 1, [] {}));
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    // 4 threads x 500 tasks gives 2000 tasks, all run by this one call.
    EXPECT_EQ(loop.RunPending(), size_t{kThreads * kTasks});
    EXPECT_EQ(offThread.load(), 0);
    std::vector<int> expected(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        expected[static_cast<size_t>(i)] = i;
    }
    for (const auto& perThread : seen) {
        EXPECT_EQ(perThread, expected);
    }
    bool sent = false;
    // On the loop thread Send runs the callable before returning true.
    EXPECT_TRUE(loop.Send([&] { sent = true; }));
    EXPECT_TRUE(sent);
}

// The modal runs drive the clock: a tick at 100, the inner run starts at 150 and ends at 370 when
// the 220 one-shot fires, with ticks at 200 and 300 on the way. The 30 one-shot set then is due at
// 400, where the tick, created earlier, fires first. Depth stays 1 in the callback before and
// after the inner run.
TEST(ManualEventLoop, NestedModalRunsEndedByTimers) {
    ManualEventLoop loop;
    Trace trace;
    int innerResult = 0;
    loop.SetTimer(&kWindowA, 40, 100, [&] { trace.Add(loop, "tick"); });
    loop.SetTimer(
        &kWindowA, 1, 150,
        [&] {
            trace.Add(loop, "inner starts");
            loop.SetTimer(
                &kWindowB, 1, 220,
                [&] {
                    trace.Add(loop, "inner ends");
                    EXPECT_TRUE(loop.EndModal(2));
                    EXPECT_FALSE(loop.EndModal(3)); // already ending: the first result stays
                },
                TimerMode::OneShot);
            EXPECT_EQ(loop.ModalDepth(), 1);
            innerResult = loop.RunModal();
            EXPECT_EQ(loop.ModalDepth(), 1);
            trace.Add(loop, "inner returned");
            loop.SetTimer(
                &kWindowA, 2, 30, [&] { loop.EndModal(1); }, TimerMode::OneShot);
        },
        TimerMode::OneShot);

    EXPECT_EQ(loop.RunModal(), 1);

    EXPECT_EQ(innerResult, 2);
    EXPECT_EQ(loop.ModalDepth(), 0);
    EXPECT_FALSE(loop.EndModal(0));
    EXPECT_EQ(loop.Now(), 400);
    EXPECT_EQ(trace.entries, (Entries{"tick@100", "inner starts@150", "tick@200", "tick@300",
                                      "inner ends@370", "inner returned@370", "tick@400"}));
}

// With the 1000 limit, the periodic 100 timer fires at 100 through 1000, ten times, before the run
// gives up.
TEST(ManualEventLoop, ModalRunThatNothingCanEndGivesUp) {
    ManualEventLoop loop;
    EXPECT_EQ(loop.RunModal(), EventLoop::kModalFailed); // nothing queued, no timer

    int ticks = 0;
    loop.SetTimer(&kWindowA, 40, 100, [&] { ++ticks; });
    loop.SetModalTimeLimit(1000);
    EXPECT_EQ(loop.RunModal(), EventLoop::kModalFailed);
    EXPECT_EQ(ticks, 10);
}

// With an idle wait set and nothing due, the modal run waits for a posted task instead of failing;
// the task from the other thread ends it with 7.
TEST(ManualEventLoop, IdleModalRunWaitsForTasksFromOtherThreads) {
    ManualEventLoop loop;
    loop.SetModalIdleWait(std::chrono::seconds(10));
    std::thread reader([&] { loop.Post([&] { loop.EndModal(7); }); });
    EXPECT_EQ(loop.RunModal(), 7);
    reader.join();
}

// Three 2-unit periods end at about 6 and the 5-unit one-shot follows, so elapsed is at least 11;
// the bound of 1000 only catches a hang. The inner run must serve a post from another thread to
// return 2.
TEST(GLibEventLoop, RealTimersPostsAndNestedModalRuns) {
    GLibEventLoop loop;
    const int64_t start = loop.Now();
    std::vector<std::string> trace;
    int ticks = 0;
    int innerResult = 0;
    loop.SetTimer(&kWindowA, 1, 2, [&] {
        if (++ticks == 3) {
            trace.push_back("ticked");
            loop.KillTimer(&kWindowA, 1);
            // A task that runs a modal loop, ended by a task another thread posts while it
            // runs: posts must still be served inside the nested run.
            loop.Post([&] {
                std::thread other([&] { loop.Post([&] { loop.EndModal(2); }); });
                innerResult = loop.RunModal();
                other.join();
                trace.push_back("inner returned");
                loop.SetTimer(
                    &kWindowB, 1, 5, [&] { loop.EndModal(1); }, TimerMode::OneShot);
            });
        }
    });

    EXPECT_EQ(loop.RunModal(), 1);

    const int64_t elapsed = loop.Now() - start;
    EXPECT_EQ(trace, (std::vector<std::string>{"ticked", "inner returned"}));
    EXPECT_EQ(innerResult, 2);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(elapsed, 11);
    EXPECT_LT(elapsed, 1000);
    EXPECT_FALSE(loop.HasTimer(&kWindowB, 1));

    const int64_t beforeWait = loop.Now();
    loop.Wait(3);
    EXPECT_GE(loop.Now() - beforeWait, 3);

    std::thread other([&] {
        EXPECT_FALSE(loop.IsLoopThread());
        // A modal run started off the loop thread fails instead of running.
        EXPECT_EQ(loop.RunModal(), EventLoop::kModalFailed);
    });
    other.join();
}

} // namespace
} // namespace zelkor9
