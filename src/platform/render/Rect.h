/*
 * Float and integer rectangles stored as a corner and a size, with edges and centre computed on
 * each call.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace arbook {

// A rectangle by its bottom-left corner and size (viewports, pixel areas, texture regions).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 position() const { return {x, y}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open: with x 0 and width 10, 0 is inside and 10 is not, so rectangles sharing an edge
    // never both claim a point on it.
    bool Contains(Vec2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // Expects x0 <= x1 and y0 <= y1; swapped corners give a negative size, and such a rectangle
    // contains no point.
    static Rect MinMax(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }
    bool operator==(const Rect&) const = default;
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt&) const = default;
};

}  // namespace arbook
