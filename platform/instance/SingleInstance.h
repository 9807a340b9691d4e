#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zelkor9 {

// What Acquire found out about the other instances of the program.
enum class InstanceRole : uint8_t {
    First,       // this process is the one instance: it holds the name and gets the messages
    Unguarded,   // no private place for the name could be had: run, but a later start will
                 // neither be refused nor reach this one
    Notified,    // another instance holds the name and took the message: end the program
    Unreachable, // another instance holds the name but took no message in time: end too
};

// Whether the program should go on running after Acquire.
constexpr bool ShouldRun(InstanceRole role) {
    return role == InstanceRole::First || role == InstanceRole::Unguarded;
}

// Receives the message a later start sent. Runs on the loop thread, never inside Acquire.
using InstanceMessageHandler = std::function<void(uint32_t message)>;

// ---------------------------------------------------------------------------------------
// One instance per user session: the program claims a name (the mutex name) and, while it
// holds it, can be found by a second name (its window class) and sent a message number. A
// later start claims the same name, finds it taken, hands the message to the holder and
// ends.
//
// Two backends implement it: UnixSingleInstance.h (a lock file and a Unix socket in the
// user's private runtime folder, across processes) and InProcessSingleInstance.h (objects
// of one test program sharing an in-memory table).
//
// Threads: Acquire and Release are called on the loop thread of the EventLoop the backend
// was given; the handler runs there too. Nothing throws. A name is held until Release or
// until the object goes (or, across processes, until the process ends, crash included).
// ---------------------------------------------------------------------------------------
class SingleInstance {
public:
    virtual ~SingleInstance() = default;

    // Claims `mutexName`. When it is free, holds it, answers to `windowClass`, and from then
    // on every message a later start sends arrives at `onMessage` (on the loop thread) until
    // Release; returns First (or Unguarded when no private place for the name exists).
    // When another instance holds it, sends that instance `message` through the instance
    // answering to `windowClass` and returns Notified, or Unreachable when it could not be
    // reached within about two seconds; nothing is held then. Names may hold any characters;
    // they only name things and never make paths of their own. Called once per object;
    // further calls return Unreachable and change nothing.
    virtual InstanceRole Acquire(std::string_view mutexName, std::string_view windowClass,
                                 uint32_t message, InstanceMessageHandler onMessage) = 0;

    // Gives the names up, so a later start becomes the first. No handler call starts after
    // this returns, even for a message already received. Safe to call more than once.
    virtual void Release() = 0;

    // Whether the names are held (Acquire returned First and Release has not run).
    virtual bool Holds() const = 0;
};

} // namespace zelkor9
