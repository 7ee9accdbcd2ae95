/*
 * Implements scalar, vector and rotation helpers as stateless functions. Angles cross the
 * interface in degrees and are converted to radians only around the trigonometric calls.
 * Degenerate input such as zero vectors or equal ends is mostly caught before a division and given
 * a defined result. The rotation functions share one convention, so the axis order in Euler, the
 * matrix terms read by ToEuler and the column order in LookRotation have to change together.
 */
#include "platform/core/Math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace arbook {

float Mathf::InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero. Reversed ends work: a = 10, b = 0, v = 2.5 gives -7.5 / -10
    // = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Mathf::Repeat(float t, float length) {
    // floor, unlike fmod, keeps negative input in range: t = -1 with length 3 gives -1 + 3 = 2.
    // The clamp catches rounding just outside the range. length must be positive.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    // With length 3, t = 4 stays 4 in the doubled period and folds back to 3 - |4 - 3| = 2.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    // Gives the shorter way round, in (-180, 180]: from 350 to 10 the difference -340 repeats to
    // 20, and from 10 to 350 it is 340, which becomes -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude. The Epsilon term keeps it above zero,
    // so that 0 and 0 pass the strict comparison.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

Vec3 Vectors::MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

Vec3 Vectors::Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

float Vectors::Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN.
    float d = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}

float Vectors::SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float unsignedAngle = Angle(from, to);
    Vec3 c = glm::cross(from, to);
    // The axis decides only the sign, not the size. A zero dot product counts as positive, so
    // exactly opposite directions give +180.
    float sign = glm::dot(axis, c) < 0.0f ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

Vec3 Vectors::ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    float sq = glm::dot(normal, normal);
    if (sq < Mathf::Epsilon) return v;
    // Dividing by the squared length lets the normal have any length: v = (1, 2, 3) with normal
    // (0, 2, 0) gives (1, 0, 3).
    return v - normal * glm::dot(v, normal) / sq;
}

Vec3 Vectors::Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

Quaternion Quat::AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Vectors::Normalized(axis);
    if (n == Vec3(0)) return identity;
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Quat::Euler(const Vec3& e) {
    Quaternion qx = glm::angleAxis(e.x * Mathf::Deg2Rad, Vec3(1, 0, 0));
    Quaternion qy = glm::angleAxis(e.y * Mathf::Deg2Rad, Vec3(0, 1, 0));
    Quaternion qz = glm::angleAxis(e.z * Mathf::Deg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330. Values within 1e-4 of a
    // full turn snap to 0, which keeps rounding noise from showing as 359.9999.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

Vec3 Quat::ToEuler(const Quaternion& qIn) {
    // R = Ry * Rx * Rz: forward = (cx sy, -sx, cx cy); right.y = sz cx; up.y = cz cx.
    Quaternion q = glm::normalize(qIn);
    Vec3 f = q * Vec3(0, 0, 1);
    Vec3 r = q * Vec3(1, 0, 0);
    Vec3 u = q * Vec3(0, 1, 0);
    float sx = Mathf::Clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Gimbal lock: X is ±90°, only Y - Z (or Y + Z) is defined; put it all in Y.
        z = 0.0f;
        y = std::atan2(-r.z, r.x);
    }
    return Vec3(Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg));
}

Quaternion Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Vectors::Normalized(forward);
    if (f == Vec3(0)) return identity;
    Vec3 r = glm::cross(up, f);
    // Normalising a vanishing cross product would give NaN. World Y replaces up unless f is itself
    // close to Y, when X is used, so the second product cannot vanish.
    if (glm::length(r) < 1e-6f) {
        // forward is parallel to up: pick any perpendicular right.
        r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    // Up is rebuilt from the other two axes because the given one need not be perpendicular to
    // forward; quat_cast needs orthonormal columns.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Quat::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

Quaternion Quat::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping b when the dot product is negative makes the blend
    // take the shorter arc.
    Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quaternion(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                     a.z + (bb.z - a.z) * t));
}

Quaternion Quat::FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 f = Vectors::Normalized(from), t = Vectors::Normalized(to);
    if (f == Vec3(0) || t == Vec3(0)) return identity;
    float d = glm::dot(f, t);
    // For opposite vectors the formula below shrinks to a zero quaternion, so this makes a half
    // turn about any axis perpendicular to f.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(Vec3(1, 0, 0), f);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), f);
        return glm::angleAxis(Mathf::PI, glm::normalize(axis));
    }
    Vec3 axis = glm::cross(f, t);
    // (1 + cos, sin * axis) points along the half-angle quaternion, so normalising replaces any
    // trigonometry. At 90 degrees it is (1, axis), a half angle of 45.
    return glm::normalize(Quaternion(1.0f + d, axis.x, axis.y, axis.z));
}

float Quat::Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fmin(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quat::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by zero below. With 90 degrees to go and a maximum of 30, Slerp gets t =
    // 1/3.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Mat4 TRS(const Vec3& position, const Quaternion& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the columns of the rotation matrix equals multiplying by the scale on the right, so
    // scale acts before rotation.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace arbook
