#pragma once

// How skinned controls and popups talk to the dialog that owns them: synchronous messages,
// as a window message sent to the dialog. A control's notification has the control's id as
// its number and the event code as lParam; popups send their own numbers.

#include "platform/gfx/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelkor9 {

// Event codes of control notifications (lParam).
inline constexpr int NotifyPressed = 1;
inline constexpr int NotifyClicked = 2;
inline constexpr int NotifyDragging = 3;
inline constexpr int NotifyHoverEnter = 4;
inline constexpr int NotifyHoverLeave = 5;
inline constexpr int NotifyDoubleClicked = 10;
inline constexpr int NotifyRightClicked = 11;
inline constexpr int NotifyHover = 12;

// Control ids start here; smaller message numbers belong to popups and the program.
inline constexpr unsigned kFirstControlId = 2000;

// What a choice popup reports: the chosen item's name and its 3-byte function code.
struct PopupChoice {
    std::u16string name;
    std::array<uint8_t, 3> code{};

    bool operator==(const PopupChoice&) const = default;
};

struct Message {
    unsigned number = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // The record a result message points at (lParam's address in a window message); valid
    // only during the call.
    const PopupChoice* choice = nullptr;
};

// The receiving side: a dialog, or a test's recorder.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Handles `message` now and returns its result (0 unless a handler says otherwise).
    virtual intptr_t SendMessage(const Message& message) = 0;
    // `rect` (client pixels) must be painted again.
    virtual void InvalidateRect(const Rect& rect) = 0;
};

} // namespace zelkor9
