/*
 * Tests points against a region stored as lists of polygon corners. Contains asks each polygon in
 * turn; each test counts the edges a horizontal ray from the point crosses and treats points on an
 * edge as inside. All products are taken in 64 bits, so no division or floating point is involved.
 */
#include "platform/gfx/Region.h"

#include <algorithm>
#include <cstdint>

namespace zelkor9 {

namespace {

// A zero cross product means p is collinear with a and b; the box test then keeps only points
// between the ends, so (2,2) lies on (0,0)-(4,4) but (5,5) does not.
bool OnSegment(Point p, Point a, Point b) {
    const int64_t cross = static_cast<int64_t>(b.x - a.x) * (p.y - a.y) -
                          static_cast<int64_t>(b.y - a.y) * (p.x - a.x);
    return cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
           p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

bool InPolygon(const std::vector<Point>& corners, Point p) {
    bool inside = false;
    // j starts at the last corner, so the closing edge back to the first corner is tested too;
    // AddPolygon guarantees at least three corners.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point a = corners[j];
        const Point b = corners[i];
        if (OnSegment(p, a, b)) {
            return true;
        }
        // Only edges spanning row p.y count, taken half-open so a corner on the row is counted
        // once and horizontal edges never.
        if ((a.y > p.y) != (b.y > p.y)) {
            // Whether p lies left of the edge's crossing of row p.y, in exact integers:
            // p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y).
            const int64_t dy = b.y - a.y;
            const int64_t lhs = static_cast<int64_t>(p.x - a.x) * dy;
            const int64_t rhs = static_cast<int64_t>(p.y - a.y) * (b.x - a.x);
            // Multiplying by dy flips the comparison when dy is negative. For a = (0,0), b =
            // (4,4), p = (1,2): lhs = 4, rhs = 8, so p is left of the crossing at x = 2 and
            // toggles.
            if (dy > 0 ? lhs < rhs : lhs > rhs) {
                inside = !inside;
            }
        }
    }
    return inside;
}

} // namespace

Region Region::Polygon(std::span<const Point> corners) {
    Region region;
    region.AddPolygon(corners);
    return region;
}

void Region::AddPolygon(std::span<const Point> corners) {
    if (corners.size() >= 3) {
        polygons_.emplace_back(corners.begin(), corners.end());
    }
}

bool Region::Contains(Point p) const {
    return std::any_of(polygons_.begin(), polygons_.end(),
                       [p](const std::vector<Point>& polygon) { return InPolygon(polygon, p); });
}

Rect Region::Bounds() const {
    Rect bounds;
    bool first = true;
    for (const std::vector<Point>& polygon : polygons_) {
        for (const Point& c : polygon) {
            if (first) {
                // Right and bottom lie one past the corner: corners (2,3) and (5,7) give {2, 3, 6,
                // 8}. A region without polygons gives an empty rectangle at the origin.
                bounds = {c.x, c.y, c.x + 1, c.y + 1};
                first = false;
            } else {
                bounds = {std::min(bounds.left, c.x), std::min(bounds.top, c.y),
                          std::max(bounds.right, c.x + 1), std::max(bounds.bottom, c.y + 1)};
            }
        }
    }
    return bounds;
}

Region Region::Offset(int dx, int dy) const {
    Region moved = *this;
    for (std::vector<Point>& polygon : moved.polygons_) {
        for (Point& c : polygon) {
            c = {c.x + dx, c.y + dy};
        }
    }
    return moved;
}

} // namespace zelkor9
