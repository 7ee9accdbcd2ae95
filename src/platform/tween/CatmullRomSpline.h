#pragma once
// A Catmull-Rom spline through every given point, walked at constant speed: Point(0.5) is
// half-way along the path's length, not half-way through its points. The end segments mirror
// their neighbours, so the path starts and ends exactly on the first and last points.

#include <span>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

class CatmullRomSpline {
public:
    CatmullRomSpline() = default;
    explicit CatmullRomSpline(std::span<const Vec3> points) { Set(points); }

    // Reuses its storage, so a spline set again with as many points allocates nothing.
    void Set(std::span<const Vec3> points);
    Vec3 Point(float t) const;
    Vec3 Tangent(float t) const;  // unit direction of travel (zero on a degenerate path)
    float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    const std::vector<Vec3>& points() const { return points_; }

private:
    Vec3 Segment(int i, float u) const;
    void Locate(float t, int& segment, float& u) const;

    std::vector<Vec3> points_;
    std::vector<float> lengths_;  // arc length at each sample, kSamples per segment
};

}  // namespace arbook
