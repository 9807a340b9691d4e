#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelkor9 {

// What one setting group last wrote to the mouse (or recorded as present there), so that a
// writer sends only bytes the mouse does not have yet.
//
// An image starts unknown, and forgetting makes it unknown again: an unknown image differs
// from every block of bytes, so the next write of its group is always sent, even when the
// group's bytes happen to be all zero.
class SentImage {
public:
    bool IsKnown() const { return known_; }
    bool Matches(std::span<const uint8_t> bytes) const {
        return known_ && std::equal(bytes.begin(), bytes.end(), bytes_.begin(), bytes_.end());
    }
    // Records `bytes` as sent; returns whether they differed from the image.
    bool Update(std::span<const uint8_t> bytes) {
        const bool differed = !Matches(bytes);
        bytes_.assign(bytes.begin(), bytes.end());
        known_ = true;
        return differed;
    }
    void Forget() {
        known_ = false;
        bytes_.clear();
    }
    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    bool known_ = false;
    std::vector<uint8_t> bytes_;
};

// Macro slots on the mouse, addressed by the low nibble of a slot number.
inline constexpr size_t kMacroSlotCount = 16;

// The images of every group of the command protocol.
struct SentImages {
    SentImage buttons;   // 0x01
    SentImage dpi;       // 0x02
    SentImage dpiColors; // 0x03
    SentImage polling;   // 0x04
    SentImage liftOff;   // 0x05
    SentImage lighting;  // 0x06
    SentImage power;     // 0x07
    SentImage motion;    // 0x08
    SentImage debounce;  // 0x09
    std::array<SentImage, kMacroSlotCount> macros;
};

} // namespace zelkor9
