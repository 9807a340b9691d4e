/*
 * Emulates single-instance claims inside one process. An InstanceHub maps mutex names to holders
 * and window classes to the holder's loop and handler, all under the hub's mutex. Acquire either
 * records the caller as holder or posts the message to the listener's loop. Release empties the
 * shared handler and removes only the entries that still belong to this object.
 */
#include "platform/instance/InProcessSingleInstance.h"

#include "platform/loop/EventLoop.h"

namespace zelkor9 {

bool InstanceHub::IsHeld(const std::string& mutexName) const {
    std::lock_guard lock(mutex_);
    return holders_.contains(mutexName);
}

void InstanceHub::SetUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
}

InProcessSingleInstance::InProcessSingleInstance(InstanceHub& hub, EventLoop& loop)
    : hub_(hub), loop_(loop) {}

InProcessSingleInstance::~InProcessSingleInstance() {
    Release();
}

InstanceRole InProcessSingleInstance::Acquire(std::string_view mutexName,
                                              std::string_view windowClass, uint32_t message,
                                              InstanceMessageHandler onMessage) {
    // acquired_ is set before any outcome, so every later call returns Unreachable, whatever the
    // first one returned.
    if (acquired_) {
        return InstanceRole::Unreachable;
    }
    acquired_ = true;
    std::lock_guard lock(hub_.mutex_);
    // Unguarded leaves handler_ empty, so Holds stays false.
    if (hub_.unavailable_) {
        return InstanceRole::Unguarded;
    }
    const std::string name(mutexName);
    if (!hub_.holders_.contains(name)) {
        mutexName_ = name;
        windowClass_ = windowClass;
        handler_ = std::make_shared<InstanceMessageHandler>(std::move(onMessage));
        hub_.holders_[mutexName_] = this;
        // A later holder with the same window class replaces this entry; this object's Release
        // then leaves that entry alone.
        hub_.listeners_[windowClass_] = {&loop_, handler_};
        return InstanceRole::First;
    }
    const auto listener = hub_.listeners_.find(std::string(windowClass));
    if (listener == hub_.listeners_.end()) {
        return InstanceRole::Unreachable;
    }
    // The handler is emptied by Release, so a message still queued then runs nothing.
    listener->second.loop->Post([handler = listener->second.handler, message] {
        // A copy: the handler may release its instance, which empties the original.
        if (const InstanceMessageHandler run = *handler; run) {
            run(message);
        }
    });
    return InstanceRole::Notified;
}

void InProcessSingleInstance::Release() {
    // Nothing to do unless Acquire returned First, or once a first Release has run.
    if (!handler_) {
        return;
    }
    *handler_ = nullptr;
    std::lock_guard lock(hub_.mutex_);
    // Each erase checks the owner, so a name or class since taken by another object stays.
    if (auto it = hub_.holders_.find(mutexName_); it != hub_.holders_.end() && it->second == this) {
        hub_.holders_.erase(it);
    }
    if (auto it = hub_.listeners_.find(windowClass_);
        it != hub_.listeners_.end() && it->second.handler == handler_) {
        hub_.listeners_.erase(it);
    }
    // With handler_ null, Holds returns false and further calls return at once.
    handler_.reset();
}

bool InProcessSingleInstance::Holds() const {
    return handler_ != nullptr;
}

} // namespace zelkor9
