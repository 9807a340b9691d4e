#pragma once

#include "device/DeviceHost.h"
#include "device/DeviceLink.h"
#include "platform/hid/HidBackend.h"
#include "platform/loop/GLibEventLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace zelkor9 {

class TextTable;
struct UserData;

// The main window as far as the device link needs one, on a console: an attention window is
// a message on standard error, a launch request is printed there too; progress, refreshes
// and the on-screen display show nothing. The save timer is not run: the commands save
// before they end.
class ConsoleHost final : public DeviceHost {
public:
    ConsoleHost(const TextTable& texts, std::ostream& err) : texts_(texts), err_(err) {}

    bool IsWindowShown() const override { return windowShown; }
    bool IsOfflineIndicatorShown() const override { return false; }
    void ShowAttention(int message) override;
    void ShowProgress(int) override {}
    void ShowProfile() override {}
    void RefreshWindow() override {}
    void OnSensorChanged() override {}
    void StartTimer(unsigned, unsigned) override {}
    void MarkSavePending() override { savePending = true; }
    void ShowOsd() override {}
    void ApplyAfterOsd() override;
    void OpenUrl(const std::u16string& url) override;
    void OnIdentity(bool online) override;

    // The window's shown state: it starts hidden unless the configuration says no password
    // is needed, and the first identity answer shows it.
    bool windowShown = false;
    bool identified = false;  // the mouse answered the identity query
    int attentions = 0;       // attention windows opened
    bool savePending = false; // configuration and profiles are to be saved
    // Runs where the window would apply the profile the mouse switched to.
    std::function<void()> applyAfterOsd;

private:
    const TextTable& texts_;
    std::ostream& err_;
};

// Every report sent on any handle of a backend, in order; any thread.
class SentReports {
public:
    void Add(std::span<const uint8_t> report);
    std::vector<std::vector<uint8_t>> Take();

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> reports_;
};

// The program's device side for one command of the command-line tool: the real loop (real
// time, so the protocol's waits are real waits), hidraw and the virtual bus together, and
// the device link on the loaded user data, started up as the program starts it.
class DeviceSession {
public:
    // `data` must have been loaded and outlive the session.
    DeviceSession(UserData& data, std::ostream& err);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The program's start-up with the device: the window's shown state and the online flag
    // from "NeedPassword", the images resynced, a scan with the identity query, then what the
    // readers have delivered so far. Returns whether a mouse link was found.
    bool StartUp();
    // A scan and what the window does after it: the identity query when the link that
    // commands take was not there before; the Bluetooth link gone, the receiver is treated as
    // new 300 ms later.
    void Rescan();
    // Rescans on every device arriving or going away, while the loop runs.
    void FollowDevices();

    // Runs the tasks already queued (status reports read so far) and returns.
    void RunPending();
    // Runs the loop until Stop, SIGINT or SIGTERM (result 0), or `timeoutMs` (result 1; -1:
    // no limit) and returns the result.
    int Run(int timeoutMs = -1);
    // Ends Run with `result`; before Run, makes it return at once.
    void Stop(int result);

    // Saves the configuration and every profile now.
    void Save();

    DeviceLink& Link() { return *link_; }
    HidTransport& Transport() { return link_->Transport(); }
    ConsoleHost& Host() { return host_; }
    EventLoop& Loop() { return loop_; }
    // The reports sent since the last call, oldest first.
    std::vector<std::vector<uint8_t>> TakeSentReports() { return sent_->Take(); }

private:
    UserData& data_;
    GLibEventLoop loop_;
    std::shared_ptr<SentReports> sent_;
    std::unique_ptr<HidBackend> backend_;
    ConsoleHost host_;
    std::unique_ptr<DeviceLink> link_;
    bool running_ = false;
    bool stopped_ = false;
    int result_ = 0;
};

} // namespace zelkor9
