/*
 * An axis-aligned box whose corners are derived from its centre and half-size on demand.
 */
#pragma once

#include <limits>

#include "platform/core/Math.h"

namespace arbook {

// Axis-aligned box by centre and half-size.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};

    Bounds() = default;
    Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    void SetMinMax(const Vec3& lo, const Vec3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    // A default box is the point at the origin, which stays included: adding (4, 0, 0) gives
    // centre x 2 and extent x 2.
    void Encapsulate(const Vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    bool Contains(const Vec3& p) const {
        Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    // The world box around this local box after `m` (corners transformed).
    Bounds Transformed(const Mat4& m) const {
        Vec3 c = Vec3(m * Vec4(center, 1));
        Vec3 e{0};
        // Absolute values make every axis add to the reach: a unit half-size turned 45 degrees
        // about z reaches 0.707 + 0.707 = 1.414 in x.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
        Bounds b;
        b.center = c;
        b.extents = e;
        return b;
    }
};

}  // namespace arbook
