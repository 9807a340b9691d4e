#pragma once

#include "platform/loop/EventLoop.h"

#include <atomic>
#include <chrono>
#include <compare>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelkor9 {

// The loop of the tests: a virtual clock that moves only when told, so a 10 s timer costs
// nothing and every run is the same. The thread that constructs it is the loop thread.
//
// Nothing runs by itself: RunPending runs what is ready now, Advance moves the clock and
// fires the timers falling due on the way, in time order (ties in the order the timers were
// set), running posted tasks before each timer as a real loop would. Wait moves the clock
// without running anything. A modal run drives itself: it runs what is ready and, when idle,
// jumps the clock to the next timer.
class ManualEventLoop final : public EventLoop {
public:
    explicit ManualEventLoop(int64_t startMs = 0);
    ~ManualEventLoop() override;
    ManualEventLoop(const ManualEventLoop&) = delete;
    ManualEventLoop& operator=(const ManualEventLoop&) = delete;

    void Post(LoopTask task) override;
    bool IsLoopThread() const override;
    bool SetTimer(const void* owner, unsigned id, unsigned ms, TimerCallback callback,
                  TimerMode mode = TimerMode::Periodic) override;
    bool KillTimer(const void* owner, unsigned id) override;
    int KillTimers(const void* owner) override;
    bool HasTimer(const void* owner, unsigned id) const override;
    // Without an EndModal the run ends with kModalFailed once nothing is queued and no timer
    // is left, or once the clock has moved past the modal time limit.
    int RunModal() override;
    bool EndModal(int result) override;
    int ModalDepth() const override;
    int64_t Now() const override;
    // Moves the clock; from another thread too (time passes for everybody).
    void Wait(unsigned ms) override;

    // Loop thread. Runs every queued task (those they post as well) and every timer already
    // due, without moving the clock. Returns the number of tasks and timer callbacks run;
    // 0 off the loop thread.
    size_t RunPending();
    // Loop thread. Moves the clock `ms` forward, firing each timer at its due time, and ends
    // with the clock exactly `ms` later. Returns the number of tasks and callbacks run.
    size_t Advance(int64_t ms);
    // When the earliest timer is due; empty without timers.
    std::optional<int64_t> NextDue() const;
    size_t TimerCount() const { return timers_.size(); }
    // How far (virtual ms) one modal run may move the clock before giving up; default 1 h.
    void SetModalTimeLimit(int64_t ms) { modalLimit_ = ms; }
    // How long (real time) an idle modal run without timers waits for a task posted from
    // another thread before giving up; default 0 (gives up at once).
    void SetModalIdleWait(std::chrono::milliseconds wait) { idleWait_ = wait; }

private:
    struct TimerKey {
        uintptr_t owner;
        unsigned id;
        auto operator<=>(const TimerKey&) const = default;
    };
    struct Timer {
        int64_t due = 0;
        int64_t period = 0;
        TimerMode mode = TimerMode::Periodic;
        uint64_t order = 0;
        std::shared_ptr<TimerCallback> callback;
    };
    struct ModalLevel {
        bool ended = false;
        int result = 0;
    };

    bool RunOneTask();
    // Fires the earliest timer due at or before `limit`; false when there is none.
    bool FireOneDue(int64_t limit);
    std::map<TimerKey, Timer>::iterator Earliest();

    const std::thread::id thread_;
    std::atomic<int64_t> now_;
    std::map<TimerKey, Timer> timers_;
    uint64_t nextOrder_ = 0;
    std::vector<ModalLevel> levels_;
    int64_t modalLimit_ = 3'600'000;
    std::chrono::milliseconds idleWait_{0};

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<LoopTask> tasks_;
};

} // namespace zelkor9
