#pragma once

#include <string>

namespace zelkor9 {

// What the device link needs of the main window: the few places where the protocol shows
// something, asks about the window's state or leaves work to the window's timers. The
// window implements it; every call comes on the loop thread.
class DeviceHost {
public:
    // Window timers the device link starts.
    static constexpr unsigned kSaveTimer = 70; // saves configuration and profiles
    static constexpr unsigned kSaveDelayMs = 10'000;
    static constexpr unsigned kOfflineTimer = 80; // offline indicator, missing mouse
    static constexpr unsigned kOfflineCheckMs = 100;

    // Language texts the device link shows.
    static constexpr int kProgressText = 146;     // "settings written"
    static constexpr int kNotReachableText = 156; // the mouse is off or not attached

    virtual ~DeviceHost() = default;

    // The window is in its shown state (it may be visible). Applying writes nothing before.
    virtual bool IsWindowShown() const = 0;
    // The offline indicator (the wireless mouse is off) is shown now.
    virtual bool IsOfflineIndicatorShown() const = 0;

    // An attention window with language text `message`, modeless and on top of all.
    virtual void ShowAttention(int message) = 0;
    // The progress dialog with language text `text`; returns when it has closed.
    virtual void ShowProgress(int text) = 0;
    // Fills every control from the current profile.
    virtual void ShowProfile() = 0;
    // Repaints the window for changed status fields or a changed current profile.
    virtual void RefreshWindow() = 0;
    // The mouse reported another sensor: configuration, profiles and DPI table are rebuilt for
    // it. Shows or hides the lift-off page by the new table and refreshes the DPI values and
    // the whole window.
    virtual void OnSensorChanged() = 0;

    // (Re)starts one-shot window timer `id` with `ms` milliseconds.
    virtual void StartTimer(unsigned id, unsigned ms) = 0;
    // Configuration and profiles are to be saved (when timer 70 fires, or at shutdown).
    virtual void MarkSavePending() = 0;
    // Shows or refreshes the on-screen display of the current profile's DPI level and rate.
    // The device link calls it from a posted task, never from inside a status report.
    virtual void ShowOsd() = 0;
    // The mouse switched profile by itself: once the on-screen display has closed, apply the
    // current profile (timer 30).
    virtual void ApplyAfterOsd() = 0;
    // Opens a program path or web address as the desktop's "open" does.
    virtual void OpenUrl(const std::u16string& url) = 0;
    // The mouse answered the identity query; `online` is the flag it sent (already stored).
    virtual void OnIdentity(bool online) = 0;
};

} // namespace zelkor9
