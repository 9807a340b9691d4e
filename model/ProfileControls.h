#pragma once

#include "model/ProfileSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zelkor9 {

// Bits of the main window's radio group mask that belong to a profile.
namespace ProfileRadio {
inline constexpr uint32_t kScrollWheelGroup = 0x180;
inline constexpr uint32_t kScrollWheelPage = 0x100; // ScrollWheelPageEnable 1
inline constexpr uint32_t kScrollWheelLines = 0x80;
inline constexpr uint32_t kLiftDetectionGroup = 0x300000;
inline constexpr uint32_t kLiftDetectionLow = 0x100000; // LiftDetectionHeight 1
inline constexpr uint32_t kLiftDetectionHigh = 0x200000;
inline constexpr uint32_t kDirectionGroup = 0x1800;
inline constexpr uint32_t kDirection1 = 0x800;  // radio 3240
inline constexpr uint32_t kDirection0 = 0x1000; // radio 3250
inline constexpr uint32_t kAll = kScrollWheelGroup | kLiftDetectionGroup | kDirectionGroup;
} // namespace ProfileRadio

// The states of the main window's controls that mirror a profile, by control id. The
// window fills it from its controls before CaptureProfile and sets its controls from it
// after ShowProfileControls.
struct ProfileControlState {
    uint32_t radioMask = 0;
    bool moveLighting = false;                          // check box 3501
    bool motionWakeup = false;                          // 3504
    bool angleSnap = false;                             // 3540
    bool motionSync = false;                            // 3541
    bool rippleControl = false;                         // 3542
    bool acceleration = false;                          // 2030
    std::array<bool, kDpiLevelCount> dpiLevelEnabled{}; // check boxes 3260 + k
    int scrollWheelSpeed = 0;                           // slider 2041
    int tiltSpeed = 0;                                  // slider 2042
    int pointerSpeed = 0;                               // slider 2043
    int doubleClickSpeed = 0;                           // slider 2044
    std::optional<int> keyDebounce;                     // slider 3530, when the page has it
    std::optional<int> powerDownTime;                   // power dial 3500, when the page has it
    int currentDpiLevel = 0;                            // the window's current DPI level, 0-based
    int lightingSpeed = 0;                              // slider 3200
    int lightingBrightness = 0;                         // slider 3220

    // Labels set by ShowProfileControls; CaptureProfile ignores them.
    std::u16string keyDebounceLabel;  // 3532, "%dms"
    std::u16string scrollWheelLabel;  // 3131, "%d"
    std::u16string pointerSpeedLabel; // 3130, "%d"
    std::u16string doubleClickLabel;  // 3132, "%d"

    friend bool operator==(const ProfileControlState&, const ProfileControlState&) = default;
};

// The key debounce stored when the window has no debounce slider.
inline constexpr int kKeyDebounceWithoutControl = 12;

// Copies the control states into `record`. The lighting speed, brightness and direction go
// to the current effect and to effects 0, 2, 3, 5, 6, 7, 8 and 9, which share them.
void CaptureProfile(const ProfileControlState& state, ProfileSettings& record);

// The control states that show `record`. Bits of `radioMask` outside ProfileRadio::kAll are
// kept as given.
ProfileControlState ShowProfileControls(const ProfileSettings& record, uint32_t radioMask);

} // namespace zelkor9
