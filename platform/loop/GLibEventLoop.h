#pragma once

#include "platform/loop/EventLoop.h"

#include <atomic>
#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Declared as GLib does, so users of this header need no GLib include path.
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSource GSource;

namespace zelkor9 {

// The loop on a GLib main context (the toolkit's own, by default), so tasks, timers and the
// toolkit's events share one thread. The thread that constructs it is the loop thread.
//
// Posted tasks run from one source of default priority that is ready while tasks wait and
// runs them in batches; timers are GLib timeout sources (a periodic one is re-armed from the moment
// it fired, like a window timer); a modal run is a nested GMainLoop. Wait really sleeps.
class GLibEventLoop final : public EventLoop {
public:
    // `context` nullptr means the global default context. The loop holds a reference.
    explicit GLibEventLoop(GMainContext* context = nullptr);
    // Removes every timer and the pending tasks; must not run inside a modal run.
    ~GLibEventLoop() override;
    GLibEventLoop(const GLibEventLoop&) = delete;
    GLibEventLoop& operator=(const GLibEventLoop&) = delete;

    void Post(LoopTask task) override;
    bool IsLoopThread() const override;
    bool SetTimer(const void* owner, unsigned id, unsigned ms, TimerCallback callback,
                  TimerMode mode = TimerMode::Periodic) override;
    bool KillTimer(const void* owner, unsigned id) override;
    int KillTimers(const void* owner) override;
    bool HasTimer(const void* owner, unsigned id) const override;
    int RunModal() override;
    bool EndModal(int result) override;
    int ModalDepth() const override;
    int64_t Now() const override;
    void Wait(unsigned ms) override;

private:
    struct TimerKey {
        uintptr_t owner;
        unsigned id;
        auto operator<=>(const TimerKey&) const = default;
    };
    struct Timer {
        GSource* source = nullptr;
        uint64_t serial = 0;
        TimerMode mode = TimerMode::Periodic;
        std::shared_ptr<TimerCallback> callback;
    };
    struct TimerTag;
    struct ModalLevel {
        GMainLoop* loop = nullptr;
        bool ended = false;
        int result = 0;
    };

    static int OnTimer(void* data);
    static void FreeTag(void* data);
    static int OnPosted(void* data);
    void DestroyTimer(Timer& timer);
    void DrainPosted();

    GMainContext* context_ = nullptr;
    const std::thread::id thread_;
    std::map<TimerKey, Timer> timers_;
    uint64_t nextSerial_ = 1;
    std::vector<ModalLevel> levels_;

    std::mutex mutex_;
    std::deque<LoopTask> tasks_;
    std::atomic<size_t> pending_{0}; // tasks_.size(), readable without the lock
    GSource* postSource_ = nullptr;
};

} // namespace zelkor9
