/*
 * Draws floats, integers and normally distributed values from one static 64-bit state. Each draw
 * advances that state, so a sequence repeats only with the same seed and the same order of calls.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace arbook {

void Random::InitState(uint64_t seed) {
    state_ = seed ^ 0x853c49e6748fea9bULL;
    Next();
}

uint64_t Random::Next() {
    // splitmix64: small, fast, and good enough for gameplay randomness.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float Random::value() {
    // 24 random bits over [0, 2^24 - 1] so that 1.0 is reachable.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits first, since max - min can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Random::Gaussian(float mean, float stddev) {
    // value() can return 0, whose logarithm is infinite; the floor keeps the result finite.
    float u1 = std::fmax(value(), 1e-7f);
    float u2 = value();
    return mean + stddev * std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

}  // namespace arbook
