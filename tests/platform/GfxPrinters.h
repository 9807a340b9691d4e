#pragma once

// Readable failure messages for the drawing layer's value types.

#include "platform/gfx/Geometry.h"

#include <ostream>

namespace zelkor9 {

inline void PrintTo(const Rgb& c, std::ostream* out) {
    *out << "Rgb(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "Rect(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

} // namespace zelkor9
