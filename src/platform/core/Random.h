#pragma once
// Seedable random numbers: float ranges include the upper bound, integer ranges exclude it.

#include <cstdint>

namespace arbook {

class Random {
public:
    static void InitState(uint64_t seed);
    static float value();                    // [0, 1]
    static float Range(float min, float max);  // [min, max]
    static int Range(int min, int max);        // [min, max); min when max <= min
    static float Gaussian(float mean = 0.0f, float stddev = 1.0f);

private:
    static uint64_t Next();
    static inline uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace arbook
