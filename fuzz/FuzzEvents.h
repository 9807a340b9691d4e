#pragma once

// What the event fuzzers share: the input read as a script of bytes, and the mouse buttons of
// the headless screen kept consistent (never pressed twice, never released when up).
#include "platform/window/HeadlessWindowSystem.h"

#include <cstddef>
#include <cstdint>

namespace zelkor9::fuzz {

// The script: one byte at a time, zeros once it is used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t Next() { return Empty() ? 0 : data_[pos_++]; }
    uint16_t Next16() {
        const uint8_t low = Next();
        return static_cast<uint16_t>(low | (Next() << 8));
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class MouseButtons {
public:
    explicit MouseButtons(HeadlessWindowSystem& screen) : screen_(screen) {}

    void Press(MouseButton button) {
        bool& down = button == MouseButton::Left ? left_ : right_;
        if (!down) {
            down = true;
            screen_.Press(button);
        }
    }
    void Release(MouseButton button) {
        bool& down = button == MouseButton::Left ? left_ : right_;
        if (down) {
            down = false;
            screen_.Release(button);
        }
    }
    void ReleaseAll() {
        Release(MouseButton::Left);
        Release(MouseButton::Right);
    }
    bool LeftDown() const { return left_; }
    bool RightDown() const { return right_; }

private:
    HeadlessWindowSystem& screen_;
    bool left_ = false;
    bool right_ = false;
};

} // namespace zelkor9::fuzz
