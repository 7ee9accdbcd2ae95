/*
 * Maps points between an eye's viewport and the picture drawn for it, working in tangent units
 * between the two. PictureUv applies the lens polynomial directly, while ScreenEdge and
 * ViewportPoint invert it by Newton steps. Both mappings scale by the same two edges, which makes
 * them inverses of each other.
 */
#include "platform/render/LensDistortion.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace arbook {

float LensDistortion::PictureEdge() const { return std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad); }

float LensDistortion::ScreenEdge() const {
    // Newton on r Factor(r²) = edge; the profile is checked to grow over the range.
    const float edge = PictureEdge();
    // With no distortion the first guess is already the answer. With k1 = 0.2, k2 = 0 and an edge
    // of 1 it settles near 0.87.
    float r = edge;
    for (int i = 0; i < 20; ++i) {
        const float r2 = r * r;
        const float f = r * Factor(r2) - edge;
        // Derivative of r + k1 r³ + k2 r⁵. Where it is not positive the profile has stopped
        // growing and a step would lead away, so the last radius stands.
        const float slope = 1 + r2 * (3 * k1 + 5 * k2 * r2);
        if (slope <= 0) break;
        const float next = r - f / slope;
        if (std::fabs(next - r) < 1e-7f) return next;
        r = next;
    }
    return r;
}

Vec2 LensDistortion::PictureUv(Vec2 viewport, float aspect) const {
    const float screen = ScreenEdge(), edge = PictureEdge();
    // Aspect widens x, so that both axes share one unit and the radius is a true circle.
    const Vec2 p = (viewport * 2.0f - 1.0f) * Vec2(aspect * screen, screen);
    const Vec2 seen = p * Factor(glm::dot(p, p));
    return 0.5f + 0.5f * seen / Vec2(aspect * edge, edge);
}

Vec2 LensDistortion::ViewportPoint(Vec2 uv, float aspect) const {
    const float screen = ScreenEdge(), edge = PictureEdge();
    const Vec2 seen = (uv * 2.0f - 1.0f) * Vec2(aspect * edge, edge);
    const float target = glm::length(seen);
    // Newton on r Factor(r²) = |seen|, from the seen radius (the lens only pushes outwards).
    float r = target;
    for (int i = 0; i < 20 && target > 0; ++i) {
        const float r2 = r * r;
        const float slope = 1 + r2 * (3 * k1 + 5 * k2 * r2);
        if (slope <= 0) break;
        const float next = r - (r * Factor(r2) - target) / slope;
        if (std::fabs(next - r) < 1e-7f) {
            r = next;
            break;
        }
        r = next;
    }
    // The lens moves points along the radius, so just the length changes; the centre stays put and
    // avoids dividing by zero.
    const Vec2 p = target > 0 ? seen * (r / target) : Vec2(0);
    return 0.5f + 0.5f * p / Vec2(aspect * screen, screen);
}

Mat4 LensDistortion::Projection(float aspect, float nearClip, float farClip) const {
    return glm::perspective(fieldOfView * Mathf::Deg2Rad, aspect, nearClip, farClip);
}

}  // namespace arbook
