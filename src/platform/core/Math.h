#pragma once
// Math types and the engine's operations on them. Left-handed, Y up, +Z forward; Euler angles
// in degrees, applied Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace arbook {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quaternion = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // linear RGBA

struct Colors {
    static constexpr Color white{1, 1, 1, 1};
    static constexpr Color black{0, 0, 0, 1};
    static constexpr Color clear{0, 0, 0, 0};
    static constexpr Color red{1, 0, 0, 1};
    static constexpr Color green{0, 1, 0, 1};
    static constexpr Color blue{0, 0, 1, 1};
};

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1.401298e-45f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v);
    static float MoveTowards(float current, float target, float maxDelta);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float DeltaAngle(float current, float target);
    static float LerpAngle(float a, float b, float t);
    static float SmoothStep(float from, float to, float t);
    static bool Approximately(float a, float b);
};

struct Vectors {
    static constexpr Vec3 zero{0, 0, 0};
    static constexpr Vec3 one{1, 1, 1};
    static constexpr Vec3 up{0, 1, 0};
    static constexpr Vec3 down{0, -1, 0};
    static constexpr Vec3 right{1, 0, 0};
    static constexpr Vec3 left{-1, 0, 0};
    static constexpr Vec3 forward{0, 0, 1};
    static constexpr Vec3 back{0, 0, -1};

    static Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
    static Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
    // Unsigned angle in degrees between two directions (0..180).
    static float Angle(const Vec3& from, const Vec3& to);
    // Angle in degrees from `from` to `to` about `axis`, negative when clockwise about it.
    static float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
    static Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
    static Vec3 Normalized(const Vec3& v);  // zero stays zero
};

struct Quat {
    static constexpr Quaternion identity{1, 0, 0, 0};

    // Rotation of `euler` degrees about Z, then X, then Y.
    static Quaternion Euler(const Vec3& euler);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
    // Euler angles of `q`, each in [0, 360).
    static Vec3 ToEuler(const Quaternion& q);
    static Quaternion AngleAxis(float degrees, const Vec3& axis);
    // Rotation whose +Z points along `forward` and +Y as close to `up` as possible.
    static Quaternion LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);   // t clamped
    static Quaternion FromToRotation(const Vec3& from, const Vec3& to);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    static float Angle(const Quaternion& a, const Quaternion& b);  // degrees
    static Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
};

// Translation, rotation, scale (applied scale, then rotation, then translation).
Mat4 TRS(const Vec3& position, const Quaternion& rotation, const Vec3& scale);

}  // namespace arbook
