/*
 * Picks a random start point and direction for a new particle. Sample draws both in the shape's
 * own space, blends in a random direction, then applies the module's scale, rotation and position.
 * The number and order of the draws decide which particles a seed gives, so changing them changes
 * what a fixed seed looks like.
 */
#include "platform/particles/ParticleShape.h"

#include <algorithm>
#include <cmath>

namespace arbook {

namespace {

constexpr float kTau = 6.28318530718f;

// A radius in [r (1 - thickness), r], uniform over the area (dims 2) or volume (dims 3).
float ShellRadius(float radius, float thickness, int dims, ParticleRandom& random) {
    const float inner = std::clamp(1.0f - thickness, 0.0f, 1.0f);
    const float u = random.value();
    // The root makes up for outer rings holding more area: with the full thickness, u = 0.25 gives
    // half the radius, and that inner disc is a quarter of the area.
    if (dims == 2) return radius * std::sqrt(inner * inner + (1 - inner * inner) * u);
    const float i3 = inner * inner * inner;
    return radius * std::cbrt(i3 + (1 - i3) * u);
}

}  // namespace

ParticleShape::Spawn ParticleShape::Sample(const ParticleShapeModule& shape, ParticleRandom& random) {
    Spawn s;
    if (!shape.enabled) return s;
    const float arc = std::clamp(shape.arc, 0.0f, 360.0f) * Mathf::Deg2Rad;
    switch (shape.shapeType) {
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
            Vec3 d = random.OnUnitSphere();
            // Folding the lower half up keeps the spread even.
            if (shape.shapeType == ParticleSystemShapeType::Hemisphere) d.z = std::abs(d.z);
            s.direction = d;
            s.position = d * ShellRadius(shape.radius, shape.radiusThickness, 3, random);
            break;
        }
        case ParticleSystemShapeType::Circle: {
            const float a = random.value() * arc;
            const Vec3 d(std::cos(a), std::sin(a), 0);
            s.direction = d;
            s.position = d * ShellRadius(shape.radius, shape.radiusThickness, 2, random);
            break;
        }
        case ParticleSystemShapeType::Cone: {
            const float a = random.value() * arc;
            const Vec3 radial(std::cos(a), std::sin(a), 0);
            const float r = ShellRadius(shape.radius, shape.radiusThickness, 2, random);
            s.position = radial * r;
            // Directions fan out in proportion to how far from the axis a particle starts, so
            // the rim leaves at `angle` and the centre straight up the axis.
            const float spread = std::clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
            // With no radius r is 0 for each particle, so a random share fans them out within the
            // angle instead.
            const float share = shape.radius > 0 ? r / shape.radius : random.value();
            const float tilt = spread * share;
            s.direction = glm::normalize(radial * std::sin(tilt) + Vec3(0, 0, std::cos(tilt)));
            break;
        }
        case ParticleSystemShapeType::Box:
            s.position =
                Vec3(random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f));
            s.direction = Vec3(0, 0, 1);
            break;
        case ParticleSystemShapeType::Edge:
            s.position = Vec3(random.Range(-shape.radius, shape.radius), 0, 0);
            s.direction = Vec3(0, 1, 0);
            break;
    }
    if (shape.randomDirectionAmount > 0) {
        const Vec3 r = random.OnUnitSphere();
        const Vec3 mixed =
            s.direction + (r - s.direction) * std::clamp(shape.randomDirectionAmount, 0.0f, 1.0f);
        const float len = glm::length(mixed);
        // An even mix with an opposite direction cancels to almost nothing and cannot be
        // normalised; the random direction stands in.
        s.direction = len > 1e-6f ? mixed / len : r;
    }
    const bool transformed = shape.position != Vec3(0) || shape.rotation != Vec3(0) || shape.scale != Vec3(1);
    if (transformed) {
        const Quaternion q = Quat::Euler(shape.rotation);
        // Scale comes before the turn, so it works along the shape's own axes. The direction is
        // turned but not scaled, which keeps it a unit vector and the start speed unchanged.
        s.position = shape.position + q * (s.position * shape.scale);
        s.direction = q * s.direction;
    }
    return s;
}

}  // namespace arbook
