#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace zelkor9 {

using LoopTask = std::function<void()>;
using TimerCallback = std::function<void()>;

enum class TimerMode {
    Periodic, // fires every period until killed or replaced
    OneShot,  // fires once, then is gone as if killed
};

// The program's message loop: one thread (the loop thread) runs posted tasks, timers and
// modal runs; other threads talk to it only through Post.
//
// Ordering: posted tasks run in the order posted, one at a time, on the loop thread, ahead
// of timers that are due at the same moment. Timers are keyed by (owner, id), as window
// timers are; setting a timer whose key is taken replaces it (new period, new callback,
// counted from now).
//
// Unless a function says otherwise it must be called on the loop thread; called from any
// other thread it does nothing and reports failure. Nothing here throws.
class EventLoop {
public:
    // What RunModal returns when it cannot run, or (manual loop) when nothing is left that
    // could ever end the run.
    static constexpr int kModalFailed = -1;

    virtual ~EventLoop() = default;

    // Any thread. Queues `task` to run on the loop thread after every task posted before
    // it. The loop must outlive every thread that posts to it. An empty task is ignored.
    virtual void Post(LoopTask task) = 0;

    // Runs `task` at once, synchronously, when called on the loop thread, and returns true.
    // From any other thread it runs nothing and returns false (post instead: a cross-thread
    // send that waits for the loop is how deadlocks start).
    template <class Task> bool Send(Task&& task) {
        if (!IsLoopThread()) {
            return false;
        }
        std::forward<Task>(task)();
        return true;
    }

    // Any thread. Whether the caller is the loop thread.
    virtual bool IsLoopThread() const = 0;

    // Starts (or replaces) timer `id` of `owner`, due `ms` milliseconds from now. A periodic
    // timer of 0 ms runs every millisecond. The callback runs on the loop thread and may set
    // or kill any timer, its own included. Returns false off the loop thread or for an empty
    // callback (nothing changes then).
    virtual bool SetTimer(const void* owner, unsigned id, unsigned ms, TimerCallback callback,
                          TimerMode mode = TimerMode::Periodic) = 0;
    // Stops timer `id` of `owner`; it will not fire again, not even when it is already due.
    // Returns whether such a timer existed.
    virtual bool KillTimer(const void* owner, unsigned id) = 0;
    // Stops every timer of `owner` (a window going away). Returns how many were running.
    virtual int KillTimers(const void* owner) = 0;
    virtual bool HasTimer(const void* owner, unsigned id) const = 0;

    // Runs a nested loop (posted tasks and timers keep running) until EndModal is called for
    // this level, and returns the value given to EndModal. Runs may nest: a task or timer
    // inside a modal run may start another, which must end before the outer one can return.
    // Returns kModalFailed off the loop thread.
    virtual int RunModal() = 0;
    // Ends the innermost modal run once the task or timer calling this returns. Returns false
    // when no run is active, or the innermost one is already ending (its result stays).
    virtual bool EndModal(int result) = 0;
    // Number of modal runs in progress.
    virtual int ModalDepth() const = 0;

    // Any thread. Monotonic clock in milliseconds; only differences mean anything.
    virtual int64_t Now() const = 0;
    // Blocks the caller for `ms` milliseconds of loop time without running any task or
    // timer: the fixed waits of the device protocol. Timers falling due meanwhile fire late,
    // once the loop runs again (a periodic one fires once, not once per missed period).
    virtual void Wait(unsigned ms) = 0;
};

} // namespace zelkor9
