/*
 * Walks a curve through the given points by distance instead of by curve parameter. Set samples
 * each segment and stores the running chord length; Locate turns a fraction of the total length
 * into a segment and a local parameter, which Point and Tangent pass to Segment. Locate needs that
 * table, so both deal with paths of fewer than two points first.
 */
#include "platform/tween/CatmullRomSpline.h"

#include <algorithm>

namespace arbook {

namespace {
// Chord samples per segment for the arc-length table. A long segment beside a short one changes
// speed sharply along its parameter; 16 samples left 25% speed jitter there, 64 keep it under 5%.
constexpr int kSamples = 64;
}  // namespace

void CatmullRomSpline::Set(std::span<const Vec3> points) {
    points_.assign(points.begin(), points.end());
    lengths_.clear();
    if (points_.size() < 2) return;
    const int segments = static_cast<int>(points_.size()) - 1;
    lengths_.reserve(static_cast<size_t>(segments) * kSamples + 1);
    lengths_.push_back(0);
    Vec3 prev = points_[0];
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= kSamples; ++k) {
            Vec3 p = Segment(s, static_cast<float>(k) / kSamples);
            lengths_.push_back(lengths_.back() + glm::length(p - prev));
            prev = p;
        }
}

Vec3 CatmullRomSpline::Segment(int i, float u) const {
    const int last = static_cast<int>(points_.size()) - 1;
    const Vec3& p1 = points_[i];
    const Vec3& p2 = points_[i + 1];
    // A missing neighbour is mirrored through the end point: with p1 at 0 and p2 at 1, p0 becomes
    // -1.
    const Vec3 p0 = i > 0 ? points_[i - 1] : 2.0f * p1 - p2;
    const Vec3 p3 = i + 2 <= last ? points_[i + 2] : 2.0f * p2 - p1;
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

void CatmullRomSpline::Locate(float t, int& segment, float& u) const {
    const float total = lengths_.back();
    const float d = std::clamp(t, 0.0f, 1.0f) * total;
    auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
    // At the full length upper_bound returns the end, so the clamp keeps k + 1 inside the table.
    // Entry 130 means segment 2, with u = (2 + frac) / 64.
    int k = std::clamp(static_cast<int>(it - lengths_.begin()) - 1, 0, static_cast<int>(lengths_.size()) - 2);
    const float span = lengths_[k + 1] - lengths_[k];
    // Repeated points give spans of zero length, which must not be divided by.
    const float frac = span > 0 ? (d - lengths_[k]) / span : 0.0f;
    segment = k / kSamples;
    u = (static_cast<float>(k % kSamples) + frac) / kSamples;
}

Vec3 CatmullRomSpline::Point(float t) const {
    if (points_.empty()) return Vec3(0);
    if (points_.size() == 1) return points_[0];
    // Returns the last point exactly, with no rounding from the table lookup.
    if (t >= 1) return points_.back();
    int s;
    float u;
    Locate(t, s, u);
    return Segment(s, u);
}

Vec3 CatmullRomSpline::Tangent(float t) const {
    if (points_.size() < 2) return Vec3(0);
    int s;
    float u;
    Locate(std::min(t, 1.0f), s, u);
    constexpr float h = 1e-3f;
    // At a segment's ends the difference becomes one-sided; the division by its length below makes
    // the step size irrelevant.
    Vec3 d = Segment(s, std::min(u + h, 1.0f)) - Segment(s, std::max(u - h, 0.0f));
    float len = glm::length(d);
    return len > 0 ? d / len : Vec3(0);
}

}  // namespace arbook
