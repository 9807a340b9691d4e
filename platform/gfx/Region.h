#pragma once

#include "platform/gfx/Geometry.h"

#include <span>
#include <vector>

namespace zelkor9 {

// An area made of polygons: a point is inside when it is inside any of them. Inside one
// polygon counts by the even-odd rule (a point enclosed an odd number of times), and the
// outline itself belongs to the polygon, so a point on the edge two polygons share lies in
// both. Polygons with fewer than three corners hold nothing.
class Region {
public:
    Region() = default;
    static Region Polygon(std::span<const Point> corners);

    void AddPolygon(std::span<const Point> corners);
    bool Contains(Point p) const;
    bool IsEmpty() const { return polygons_.empty(); }
    // The smallest rectangle (right and bottom outside) holding every corner.
    Rect Bounds() const;
    Region Offset(int dx, int dy) const;
    const std::vector<std::vector<Point>>& Polygons() const { return polygons_; }

private:
    std::vector<std::vector<Point>> polygons_;
};

} // namespace zelkor9
