#pragma once

#include <algorithm>
#include <cstdint>

namespace zelkor9 {

// Device pixels throughout: the caller has already multiplied design coordinates by the
// screen scale.
struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

// Edges as a window rectangle has them: left and top inside, right and bottom outside, so
// a 10 x 10 square at the origin is {0, 0, 10, 10}.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect FromXywh(int x, int y, int width, int height) {
        return {x, y, x + width, y + height};
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr Size GetSize() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    // Whether the pixel at `p` lies inside: the right and bottom edges do not.
    constexpr bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool Contains(const Rect& r) const {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
    constexpr bool Intersects(const Rect& r) const {
        return !IsEmpty() && !r.IsEmpty() && r.left < right && left < r.right && r.top < bottom &&
               top < r.bottom;
    }
    // The common part; an empty rectangle at this one's top-left when there is none.
    constexpr Rect Intersect(const Rect& r) const {
        const Rect out{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                       std::min(bottom, r.bottom)};
        return out.IsEmpty() ? Rect{left, top, left, top} : out;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect Union(const Rect& r) const {
        if (r.IsEmpty()) {
            return *this;
        }
        if (IsEmpty()) {
            return r;
        }
        return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                std::max(bottom, r.bottom)};
    }
    constexpr Rect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // Grows each side by dx and dy (shrinks for negative values).
    constexpr Rect Inflate(int dx, int dy) const {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }

    bool operator==(const Rect&) const = default;
};

// An opaque colour. The system's files and messages carry colours as a 32-bit value with red
// in bits 0-7, green in 8-15 and blue in 16-23 (a COLORREF); FromColorRef and ToColorRef
// convert.
struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    static constexpr Rgb FromColorRef(uint32_t value) {
        return {static_cast<uint8_t>(value & 0xFFu), static_cast<uint8_t>((value >> 8) & 0xFFu),
                static_cast<uint8_t>((value >> 16) & 0xFFu)};
    }
    constexpr uint32_t ToColorRef() const {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
               (static_cast<uint32_t>(b) << 16);
    }

    bool operator==(const Rgb&) const = default;
};

} // namespace zelkor9
