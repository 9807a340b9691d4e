/*
 * Implements EventLoop on a GLib main context, with three parts: a custom source that runs posted
 * tasks, one GLib timeout source per timer, and a nested GMainLoop on the same context for each
 * modal run. Post is the only path in from other threads. It queues the task under the mutex,
 * mirrors the queue size into pending_ and wakes the context, and the post source then reports
 * ready on its next prepare or check. Timers live in timers_ keyed by (owner, id). Each source
 * carries a heap TimerTag with a serial, so a dispatch from a source that outlived its timer sees
 * a different serial and stops.
 */
#include "platform/loop/GLibEventLoop.h"

#include <algorithm>
#include <atomic>
#include <glib.h>
#include <utility>

namespace zelkor9 {

// Callback data of one timer source, freed by FreeTag when GLib lets the source go; the serial
// ties it to one generation of the Timer with this key.
struct GLibEventLoop::TimerTag {
    GLibEventLoop* loop;
    TimerKey key;
    uint64_t serial;
};

namespace {

// Timers yield to posted tasks and input that are ready at the same moment, as window
// timers do; redrawing (lower priority still) comes after both.
constexpr int kTimerPriority = G_PRIORITY_DEFAULT + 1;

uintptr_t OwnerKey(const void* owner) {
    return reinterpret_cast<uintptr_t>(owner);
}

// The post source is ready exactly while tasks wait. It may recurse, so tasks posted while
// a task runs a modal loop still run inside that loop, in order.
struct PostSource {
    // base must come first: g_source_new allocates sizeof(PostSource) and returns a GSource*,
    // which the functions below cast back to PostSource.
    GSource base;
    std::atomic<size_t>* pending;
};

// Ready only while the count is above zero; a timeout of -1 sets no wake-up time of its own, so a
// Post from another thread depends on g_main_context_wakeup to end the poll.
int PostPrepare(GSource* source, int* timeout) {
    *timeout = -1;
    return reinterpret_cast<PostSource*>(source)->pending->load() > 0 ? TRUE : FALSE;
}

int PostCheck(GSource* source) {
    return reinterpret_cast<PostSource*>(source)->pending->load() > 0 ? TRUE : FALSE;
}

// Hands off to OnPosted, whose TRUE keeps the source attached for later posts.
int PostDispatch(GSource*, GSourceFunc callback, void* data) {
    return callback != nullptr ? callback(data) : FALSE;
}

GSourceFuncs MakePostFuncs() {
    GSourceFuncs funcs{};
    funcs.prepare = &PostPrepare;
    funcs.check = &PostCheck;
    funcs.dispatch = &PostDispatch;
    return funcs;
}

// Kept at namespace scope because every source made by g_source_new keeps a pointer to this table
// for its whole life.
GSourceFuncs postFuncs = MakePostFuncs();

} // namespace

GLibEventLoop::GLibEventLoop(GMainContext* context)
    : context_(context != nullptr ? context : g_main_context_default()),
      thread_(std::this_thread::get_id()) {
    // The reference is dropped in the destructor, so a context passed in stays alive as long as
    // this loop.
    g_main_context_ref(context_);
    postSource_ = g_source_new(&postFuncs, sizeof(PostSource));
    reinterpret_cast<PostSource*>(postSource_)->pending = &pending_;
    g_source_set_priority(postSource_, G_PRIORITY_DEFAULT);
    // Without recursion, a task that calls RunModal would keep this source blocked inside the
    // nested loop, and tasks posted meanwhile would not run until that run ended.
    g_source_set_can_recurse(postSource_, TRUE);
    // No destroy notify: the source only borrows this, and the destructor destroys it before the
    // object goes.
    g_source_set_callback(postSource_, &GLibEventLoop::OnPosted, this, nullptr);
    g_source_attach(postSource_, context_);
}

// Timers go first, then the post source, then the queue; tasks still queued are dropped without
// running.
GLibEventLoop::~GLibEventLoop() {
    for (auto& [key, timer] : timers_) {
        DestroyTimer(timer);
    }
    timers_.clear();
    g_source_destroy(postSource_);
    g_source_unref(postSource_);
    {
        std::lock_guard lock(mutex_);
        tasks_.clear();
        pending_.store(0);
    }
    g_main_context_unref(context_);
}

void GLibEventLoop::Post(LoopTask task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // pending_ follows the size so prepare and check can read it without the mutex.
        pending_.store(tasks_.size());
    }
    // Wakes a poll that may be blocked on the loop thread; without it the task could wait for some
    // unrelated event.
    g_main_context_wakeup(context_);
}

int GLibEventLoop::OnPosted(void* data) {
    static_cast<GLibEventLoop*>(data)->DrainPosted();
    return TRUE;
}

void GLibEventLoop::DrainPosted() {
    // One batch per dispatch, so a task that keeps posting cannot starve timers and input.
    size_t batch = 0;
    {
        std::lock_guard lock(mutex_);
        // The batch size is fixed here, so tasks posted by these tasks wait for a later dispatch:
        // with 3 queued and the first posting 2 more, this dispatch runs 3 and leaves pending_ at
        // 2.
        batch = tasks_.size();
    }
    for (; batch > 0; --batch) {
        LoopTask task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) {
                break; // a nested run took them
            }
            // Taken out under the lock and run without it, so a task can Post again without
            // deadlocking.
            task = std::move(tasks_.front());
            tasks_.pop_front();
            pending_.store(tasks_.size());
        }
        task();
    }
}

bool GLibEventLoop::IsLoopThread() const {
    return std::this_thread::get_id() == thread_;
}

bool GLibEventLoop::SetTimer(const void* owner, unsigned id, unsigned ms, TimerCallback callback,
                             TimerMode mode) {
    if (!IsLoopThread() || !callback) {
        return false;
    }
    const TimerKey key{OwnerKey(owner), id};
    // The old source is destroyed before the new one exists, so the replaced timer cannot fire
    // again.
    if (auto it = timers_.find(key); it != timers_.end()) {
        DestroyTimer(it->second);
        timers_.erase(it);
    }
    Timer timer;
    // A fresh serial on every set; a tag of an older source with this key carries the old one.
    timer.serial = nextSerial_++;
    timer.mode = mode;
    timer.callback = std::make_shared<TimerCallback>(std::move(callback));
    // A periodic 0 ms becomes 1 ms so it cannot keep the context spinning; a one-shot of 0 is
    // ready at the next iteration.
    timer.source = g_timeout_source_new(mode == TimerMode::Periodic ? std::max(ms, 1u) : ms);
    g_source_set_priority(timer.source, kTimerPriority);
    g_source_set_callback(timer.source, &GLibEventLoop::OnTimer,
                          new TimerTag{this, key, timer.serial}, &GLibEventLoop::FreeTag);
    g_source_attach(timer.source, context_);
    timers_.emplace(key, std::move(timer));
    return true;
}

// Destroy detaches it from the context, unref drops the reference from g_timeout_source_new;
// nulling makes a second call do nothing.
void GLibEventLoop::DestroyTimer(Timer& timer) {
    if (timer.source != nullptr) {
        g_source_destroy(timer.source);
        g_source_unref(timer.source);
        timer.source = nullptr;
    }
}

int GLibEventLoop::OnTimer(void* data) {
    // Copied before anything below can destroy the source that owns the tag.
    const TimerTag tag = *static_cast<TimerTag*>(data);
    GLibEventLoop& self = *tag.loop;
    const auto it = self.timers_.find(tag.key);
    // A missing key or another serial means this source outlived its timer; FALSE makes GLib
    // remove it.
    if (it == self.timers_.end() || it->second.serial != tag.serial) {
        return FALSE;
    }
    // Held here so the callback survives its timer being killed or replaced from inside it.
    const std::shared_ptr<TimerCallback> callback = it->second.callback;
    const TimerMode mode = it->second.mode;
    // A one-shot is gone before its callback runs, so the callback sees HasTimer false and may set
    // the same key again.
    if (mode == TimerMode::OneShot) {
        self.DestroyTimer(it->second);
        self.timers_.erase(it);
    }
    (*callback)();
    // If the callback killed or replaced its own periodic timer, the source is already destroyed,
    // and TRUE does not keep it.
    return mode == TimerMode::Periodic ? TRUE : FALSE;
}

void GLibEventLoop::FreeTag(void* data) {
    delete static_cast<TimerTag*>(data);
}

bool GLibEventLoop::KillTimer(const void* owner, unsigned id) {
    if (!IsLoopThread()) {
        return false;
    }
    const auto it = timers_.find(TimerKey{OwnerKey(owner), id});
    if (it == timers_.end()) {
        return false;
    }
    DestroyTimer(it->second);
    timers_.erase(it);
    return true;
}

int GLibEventLoop::KillTimers(const void* owner) {
    if (!IsLoopThread()) {
        return 0;
    }
    const uintptr_t key = OwnerKey(owner);
    int count = 0;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.owner == key) {
            DestroyTimer(it->second);
            it = timers_.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    return count;
}

bool GLibEventLoop::HasTimer(const void* owner, unsigned id) const {
    return IsLoopThread() && timers_.contains(TimerKey{OwnerKey(owner), id});
}

int GLibEventLoop::RunModal() {
    if (!IsLoopThread()) {
        return kModalFailed;
    }
    GMainLoop* loop = g_main_loop_new(context_, FALSE);
    levels_.push_back(ModalLevel{loop, false, 0});
    // Held by index: a nested run pushes onto levels_ and may move its storage.
    const size_t level = levels_.size() - 1;
    g_main_loop_run(loop);
    // Only EndModal sets ended; a nested loop that stopped any other way yields kModalFailed.
    const int result = levels_[level].ended ? levels_[level].result : kModalFailed;
    levels_.pop_back();
    g_main_loop_unref(loop);
    return result;
}

bool GLibEventLoop::EndModal(int result) {
    if (!IsLoopThread() || levels_.empty() || levels_.back().ended) {
        return false;
    }
    levels_.back().ended = true;
    levels_.back().result = result;
    // The quit takes effect when the current dispatch returns into g_main_loop_run.
    g_main_loop_quit(levels_.back().loop);
    return true;
}

int GLibEventLoop::ModalDepth() const {
    return static_cast<int>(levels_.size());
}

int64_t GLibEventLoop::Now() const {
    // Microseconds to milliseconds, truncated.
    return g_get_monotonic_time() / 1000;
}

void GLibEventLoop::Wait(unsigned ms) {
    // Sleeps the calling thread; nothing on the context is dispatched meanwhile.
    g_usleep(static_cast<gulong>(ms) * 1000u);
}

} // namespace zelkor9
