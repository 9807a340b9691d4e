#pragma once

#include "platform/instance/SingleInstance.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zelkor9 {

class EventLoop;

// The "machine" of the in-process backend: which names are held, and by whom. Every
// InProcessSingleInstance given the same hub sees the same names. Any thread.
class InstanceHub {
public:
    InstanceHub() = default;
    InstanceHub(const InstanceHub&) = delete;
    InstanceHub& operator=(const InstanceHub&) = delete;

    // Whether `mutexName` is held now.
    bool IsHeld(const std::string& mutexName) const;
    // While set, Acquire finds no private place and answers Unguarded (a session without a
    // usable runtime folder).
    void SetUnavailable(bool unavailable);

private:
    friend class InProcessSingleInstance;
    struct Listener {
        EventLoop* loop = nullptr;
        std::shared_ptr<InstanceMessageHandler> handler;
    };

    mutable std::mutex mutex_;
    bool unavailable_ = false;
    std::map<std::string, const void*> holders_; // mutex name -> holder
    std::map<std::string, Listener> listeners_;  // window class -> its holder's loop
};

// The test backend: instances in one program, deterministic. Acquire on a held name posts
// the message to the holder's loop (its handler runs when that loop next runs its tasks)
// and returns Notified at once; Unreachable when the holder answers to another window
// class. The hub and the loop must outlive this object.
class InProcessSingleInstance final : public SingleInstance {
public:
    InProcessSingleInstance(InstanceHub& hub, EventLoop& loop);
    ~InProcessSingleInstance() override;
    InProcessSingleInstance(const InProcessSingleInstance&) = delete;
    InProcessSingleInstance& operator=(const InProcessSingleInstance&) = delete;

    InstanceRole Acquire(std::string_view mutexName, std::string_view windowClass, uint32_t message,
                         InstanceMessageHandler onMessage) override;
    void Release() override;
    bool Holds() const override;

private:
    InstanceHub& hub_;
    EventLoop& loop_;
    bool acquired_ = false;
    std::string mutexName_;
    std::string windowClass_;
    std::shared_ptr<InstanceMessageHandler> handler_;
};

} // namespace zelkor9
