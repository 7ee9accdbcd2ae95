#pragma once
// The live particles of one system, structure of arrays: each attribute is its own contiguous
// array, so the per-frame passes stream through only what they touch and vectorise. Room for the
// system's maximum is made once; adding and killing never allocate. Killing moves the last
// particle into the freed slot, so order is not kept.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

class ParticleBuffer {
public:
    // Position and velocity in the system's simulation space.
    std::vector<float> px, py, pz;
    std::vector<float> vx, vy, vz;
    std::vector<float> age, lifetime;  // seconds
    std::vector<float> startSize;
    std::vector<float> rotation;  // radians
    std::vector<float> random;    // 0..1, fixed for the particle's life
    std::vector<Color> startColor;

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    // Room for `n` particles; live ones are kept up to the new room.
    void Reserve(int n);
    // A new slot at the end, or -1 when full.
    int Add() { return count_ < capacity_ ? count_++ : -1; }
    void Kill(int i);
    void Clear() { count_ = 0; }

    Vec3 position(int i) const { return {px[i], py[i], pz[i]}; }
    Vec3 velocity(int i) const { return {vx[i], vy[i], vz[i]}; }
    void set_position(int i, const Vec3& p) { px[i] = p.x, py[i] = p.y, pz[i] = p.z; }
    void set_velocity(int i, const Vec3& v) { vx[i] = v.x, vy[i] = v.y, vz[i] = v.z; }

private:
    int count_ = 0;
    int capacity_ = 0;
};

// A small, fast generator (PCG32) a system owns, so its particles depend on its seed alone.
class ParticleRandom {
public:
    explicit ParticleRandom(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed) {
        state_ = 0;
        Next();
        state_ += seed;
        Next();
    }
    uint32_t Next() {
        const uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    // [0, 1)
    float value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float a, float b) { return a + (b - a) * value(); }
    // A uniformly distributed unit vector.
    Vec3 OnUnitSphere();

private:
    uint64_t state_ = 0;
};

}  // namespace arbook
