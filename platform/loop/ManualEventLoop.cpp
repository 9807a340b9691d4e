/*
 * Implements EventLoop on a simulated clock that moves only through Wait, Advance or a timer
 * falling due, so tests decide when time passes. Posted tasks sit in a mutex-guarded queue fed
 * from any thread; timers are plain records in timers_ with a due time and a creation order.
 * RunPending, Advance and RunModal repeat one step: run one queued task if there is one, else fire
 * the earliest due timer, so queued tasks always run ahead of timers. RunModal can also jump to
 * the next timer within modalLimit_ and wait up to idleWait_ for a post from another thread.
 */
#include "platform/loop/ManualEventLoop.h"

#include <algorithm>
#include <utility>

namespace zelkor9 {

namespace {

uintptr_t OwnerKey(const void* owner) {
    return reinterpret_cast<uintptr_t>(owner);
}

} // namespace

// The constructing thread becomes the loop thread; startMs is only the clock's first value.
ManualEventLoop::ManualEventLoop(int64_t startMs)
    : thread_(std::this_thread::get_id()), now_(startMs) {}

ManualEventLoop::~ManualEventLoop() = default;

void ManualEventLoop::Post(LoopTask task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Wakes a RunModal that is waiting idle for a post from another thread.
    posted_.notify_all();
}

bool ManualEventLoop::IsLoopThread() const {
    return std::this_thread::get_id() == thread_;
}

bool ManualEventLoop::SetTimer(const void* owner, unsigned id, unsigned ms, TimerCallback callback,
                               TimerMode mode) {
    if (!IsLoopThread() || !callback) {
        return false;
    }
    Timer timer;
    timer.mode = mode;
    // A zero period would fire forever without the clock moving.
    timer.period = mode == TimerMode::Periodic ? std::max<int64_t>(ms, 1) : ms;
    // Counted from the simulated now: set at 100 for 30 ms, it is due at 130.
    timer.due = now_.load() + timer.period;
    // Breaks ties between timers due at the same time: the one set earlier fires first.
    timer.order = nextOrder_++;
    timer.callback = std::make_shared<TimerCallback>(std::move(callback));
    // Assignment replaces any timer with this key, with new period, due time and order.
    timers_[TimerKey{OwnerKey(owner), id}] = std::move(timer);
    return true;
}

bool ManualEventLoop::KillTimer(const void* owner, unsigned id) {
    if (!IsLoopThread()) {
        return false;
    }
    return timers_.erase(TimerKey{OwnerKey(owner), id}) > 0;
}

int ManualEventLoop::KillTimers(const void* owner) {
    if (!IsLoopThread()) {
        return 0;
    }
    const uintptr_t key = OwnerKey(owner);
    return static_cast<int>(
        std::erase_if(timers_, [key](const auto& entry) { return entry.first.owner == key; }));
}

bool ManualEventLoop::HasTimer(const void* owner, unsigned id) const {
    return IsLoopThread() && timers_.contains(TimerKey{OwnerKey(owner), id});
}

int64_t ManualEventLoop::Now() const {
    return now_.load();
}

void ManualEventLoop::Wait(unsigned ms) {
    // Only moves the clock; timers now overdue fire late, on the next run.
    now_.fetch_add(ms);
}

// Linear scan, as the map is ordered by key, not by due time.
std::optional<int64_t> ManualEventLoop::NextDue() const {
    std::optional<int64_t> due;
    for (const auto& [key, timer] : timers_) {
        if (!due || timer.due < *due) {
            due = timer.due;
        }
    }
    return due;
}

// Earliest due time, earliest order on a tie; end() when no timer exists.
std::map<ManualEventLoop::TimerKey, ManualEventLoop::Timer>::iterator ManualEventLoop::Earliest() {
    auto best = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (best == timers_.end() || it->second.due < best->second.due ||
            (it->second.due == best->second.due && it->second.order < best->second.order)) {
            best = it;
        }
    }
    return best;
}

bool ManualEventLoop::RunOneTask() {
    LoopTask task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
            return false;
        }
        // Taken out under the lock and run without it, so the task can Post.
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    task();
    return true;
}

bool ManualEventLoop::FireOneDue(int64_t limit) {
    const auto it = Earliest();
    if (it == timers_.end() || it->second.due > limit) {
        return false;
    }
    Timer& timer = it->second;
    // The clock never goes back: an overdue timer fires at the current time, one not yet reached
    // moves the clock to its due time.
    const int64_t now = std::max(now_.load(), timer.due);
    now_.store(now);
    // The callback is held here, so it survives its timer being killed or replaced from
    // inside it; re-arming first means a replacement set by the callback wins.
    const std::shared_ptr<TimerCallback> callback = timer.callback;
    if (timer.mode == TimerMode::OneShot) {
        timers_.erase(it);
    } else {
        // Period 10 due at 100 but fired at 135: due becomes 110, still not after 135, so it is
        // reset to 145.
        timer.due += timer.period;
        if (timer.due <= now) { // late after a Wait: periods missed meanwhile are dropped
            timer.due = now + timer.period;
        }
    }
    (*callback)();
    return true;
}

// Runs everything already due and returns how many tasks and timers ran; a periodic timer cannot
// repeat forever, since each firing moves its due past now.
size_t ManualEventLoop::RunPending() {
    if (!IsLoopThread()) {
        return 0;
    }
    size_t count = 0;
    for (;;) {
        if (RunOneTask()) {
            ++count;
        } else if (FireOneDue(now_.load())) {
            ++count;
        } else {
            return count;
        }
    }
}

size_t ManualEventLoop::Advance(int64_t ms) {
    if (!IsLoopThread()) {
        return 0;
    }
    // Negative ms counts as 0. From 0 with a 30 ms periodic timer, Advance(100) fires it at 30, 60
    // and 90, then sets the clock to 100.
    const int64_t target = now_.load() + std::max<int64_t>(ms, 0);
    size_t count = 0;
    for (;;) {
        if (RunOneTask()) {
            ++count;
        } else if (FireOneDue(target)) {
            ++count;
        } else {
            break;
        }
    }
    if (now_.load() < target) {
        now_.store(target);
    }
    return count;
}

int ManualEventLoop::RunModal() {
    if (!IsLoopThread()) {
        return kModalFailed;
    }
    levels_.push_back(ModalLevel{});
    const size_t level = levels_.size() - 1;
    const int64_t start = now_.load();
    int result = kModalFailed;
    for (;;) {
        if (levels_[level].ended) {
            result = levels_[level].result;
            break;
        }
        if (RunOneTask() || FireOneDue(now_.load())) {
            continue;
        }
        // With nothing ready, jump to the next timer if it falls within modalLimit_ of this run's
        // start, so a run waiting on a timer can end without real time passing.
        if (const auto due = NextDue(); due && *due - start <= modalLimit_) {
            FireOneDue(*due);
            continue;
        }
        // A timer beyond the limit, or no idle wait, ends the run with kModalFailed unless
        // EndModal was called.
        if (NextDue() || idleWait_.count() <= 0) {
            break;
        }
        std::unique_lock lock(mutex_);
        // Blocks up to idleWait_ for a Post from another thread; a timeout ends the run as failed.
        if (!posted_.wait_for(lock, idleWait_, [this] { return !tasks_.empty(); })) {
            break;
        }
    }
    levels_.pop_back();
    return result;
}

bool ManualEventLoop::EndModal(int result) {
    if (!IsLoopThread() || levels_.empty() || levels_.back().ended) {
        return false;
    }
    // Only marks the level; RunModal sees it before its next step, once the current task or timer
    // returns.
    levels_.back().ended = true;
    levels_.back().result = result;
    return true;
}

int ManualEventLoop::ModalDepth() const {
    return static_cast<int>(levels_.size());
}

} // namespace zelkor9
