#pragma once

#include "platform/core/Math.h"

namespace arbook {

// A half-line; the direction is kept unit length so distances along it are world units.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};

    Ray() = default;
    Ray(const Vec3& o, const Vec3& d) : origin(o), direction(Vectors::Normalized(d)) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace arbook
