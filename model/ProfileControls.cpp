/*
 * Translates a ProfileSettings record into the states of the main window's controls, and back
 * again. CaptureProfile writes the check boxes, sliders and radio bits into the record, mostly as
 * option texts through its setters. ShowProfileControls parses those texts again and rebuilds the
 * profile's radio bits on top of the caller's other bits. The record keeps lighting speed,
 * brightness and direction for each effect, while the window shows one of each. Both directions
 * therefore take the current effect from Lighting1ModeValue[0], and capture also spreads the
 * values over the shared effects through StoreForEffects.
 */
#include "model/ProfileControls.h"

#include "model/TextNumbers.h"

namespace zelkor9 {
namespace {

// Effects that always take the shown speed, brightness and direction besides the current
// one; 1, 4 and 10 keep their own.
constexpr std::array<size_t, 8> kSharedEffects{0, 2, 3, 5, 6, 7, 8, 9};

// Writes the current effect's slot only when that slot exists, then writes every shared effect.
// The shared indices are used without a check, so each array needs at least ten slots. With
// current 4, slots 0 and 2 to 9 get the value and slots 1 and 10 keep theirs. With current 1, slot
// 1 is written as well.
template <typename Array> void StoreForEffects(Array& perEffect, size_t current, uint8_t value) {
    if (current < perEffect.size()) {
        perEffect[current] = value;
    }
    for (const size_t effect : kSharedEffects) {
        perEffect[effect] = value;
    }
}

} // namespace

void CaptureProfile(const ProfileControlState& state, ProfileSettings& record) {
    const uint32_t mask = state.radioMask;
    // A group counts as its first choice only when its bits equal that choice exactly: 0x100 gives
    // page scrolling 1, while 0x80, 0x180 or no bit gives 0.
    record.SetScrollWheelPageEnable(
        (mask & ProfileRadio::kScrollWheelGroup) == ProfileRadio::kScrollWheelPage ? 1 : 0);
    record.SetMoveLightingOnOffMode(state.moveLighting ? 1 : 0);
    record.SetMotionWakeup(state.motionWakeup ? 1 : 0);
    record.SetAngleSnap(state.angleSnap ? 1 : 0);
    record.SetMotionSync(state.motionSync ? 1 : 0);
    record.SetRippleControl(state.rippleControl ? 1 : 0);
    // Without a power dial, the option keeps the value already in the record.
    if (state.powerDownTime) {
        record.SetPowerDownTime(*state.powerDownTime);
    }
    record.SetScrollWheelSpeed(state.scrollWheelSpeed);
    record.SetTiltSpeed(state.tiltSpeed);
    record.SetPointerSpeed(state.pointerSpeed);
    record.SetDoubleClickSpeed(state.doubleClickSpeed);
    record.SetAccelerationEnable(state.acceleration ? 1 : 0);
    // Low gives 1; high, both bits or no bit give 2.
    record.SetLiftDetectionHeight(
        (mask & ProfileRadio::kLiftDetectionGroup) == ProfileRadio::kLiftDetectionLow ? 1 : 2);
    // Without a debounce slider, the fixed 12 replaces whatever the record held.
    record.SetKeyDebounce(state.keyDebounce.value_or(kKeyDebounceWithoutControl));

    record.CurrentDPILevelValue = static_cast<uint8_t>(state.currentDpiLevel);
    // Level k sets bit k, so levels 0 to 5 checked give 0x3F.
    uint8_t enabled = 0;
    for (size_t k = 0; k < state.dpiLevelEnabled.size(); ++k) {
        if (state.dpiLevelEnabled[k]) {
            enabled = static_cast<uint8_t>(enabled | (1u << k));
        }
    }
    record.DPIOffOnFlagValue = enabled;

    // An effect number beyond the table (possible from a profile file) names no slot of
    // its own; the shared effects still take the values.
    const size_t effect = record.Lighting1ModeValue[0];
    // Any mask other than exactly kDirection1 in the group stores direction 0.
    const uint8_t direction =
        (mask & ProfileRadio::kDirectionGroup) == ProfileRadio::kDirection1 ? 1 : 0;
    StoreForEffects(record.Lighting1Speed, effect, static_cast<uint8_t>(state.lightingSpeed));
    StoreForEffects(record.Lighting1Brightness, effect,
                    static_cast<uint8_t>(state.lightingBrightness));
    StoreForEffects(record.Lighting1Direction, effect, direction);
}

ProfileControlState ShowProfileControls(const ProfileSettings& record, uint32_t radioMask) {
    ProfileControlState state;
    // Only the profile's three groups are cleared here; each gets exactly one bit back below.
    uint32_t mask = radioMask & ~ProfileRadio::kAll;
    mask |= record.OptionNumber(Option::ScrollWheelPageEnable) == 1
                ? ProfileRadio::kScrollWheelPage
                : ProfileRadio::kScrollWheelLines;
    mask |= record.OptionNumber(Option::LiftDetectionHeight) == 1
                ? ProfileRadio::kLiftDetectionLow
                : ProfileRadio::kLiftDetectionHigh;

    state.moveLighting = record.OptionNumber(Option::MoveLightingOnOffMode) != 0;
    state.motionWakeup = record.OptionNumber(Option::MotionWakeup) != 0;
    state.angleSnap = record.OptionNumber(Option::AngleSnap) != 0;
    state.motionSync = record.OptionNumber(Option::MotionSync) != 0;
    state.rippleControl = record.OptionNumber(Option::RippleControl) != 0;
    state.acceleration = record.OptionNumber(Option::AccelerationEnable) != 0;
    // OptionNumber always returns a number, so both optionals are filled even when the page lacks
    // the dial or slider. The label below dereferences keyDebounce on that basis.
    state.powerDownTime = record.OptionNumber(Option::PowerDownTime);
    state.keyDebounce = record.OptionNumber(Option::KeyDebounce);
    // A debounce of 2 shows as "2ms".
    state.keyDebounceLabel = DecimalText(*state.keyDebounce) + u"ms";
    state.scrollWheelSpeed = record.OptionNumber(Option::ScrollWheelSpeed);
    state.tiltSpeed = record.OptionNumber(Option::TiltSpeed);
    state.pointerSpeed = record.OptionNumber(Option::PointerSpeed);
    state.doubleClickSpeed = record.OptionNumber(Option::DoubleClickSpeed);
    state.scrollWheelLabel = DecimalText(state.scrollWheelSpeed);
    state.pointerSpeedLabel = DecimalText(state.pointerSpeed);
    state.doubleClickLabel = DecimalText(state.doubleClickSpeed);

    for (size_t k = 0; k < state.dpiLevelEnabled.size(); ++k) {
        state.dpiLevelEnabled[k] = ((record.DPIOffOnFlagValue >> k) & 1u) != 0;
    }
    // A stored level outside 0 to kDpiLevelCount - 1 shows as level 0.
    state.currentDpiLevel =
        record.CurrentDPILevelValue < kDpiLevelCount ? record.CurrentDPILevelValue : 0;

    const size_t effect = record.Lighting1ModeValue[0];
    bool direction1 = false;
    // For an effect beyond the table, speed and brightness stay 0 and the kDirection0 radio is
    // chosen.
    if (effect < kLightingEffectCount) {
        state.lightingSpeed = record.Lighting1Speed[effect];
        state.lightingBrightness = record.Lighting1Brightness[effect];
        direction1 = record.Lighting1Direction[effect] != 0;
    }
    mask |= direction1 ? ProfileRadio::kDirection1 : ProfileRadio::kDirection0;
    state.radioMask = mask;
    return state;
}

} // namespace zelkor9
