#pragma once
// Smooth 3D gradient noise (Perlin's improved noise) for the particles' turbulence: about -1..1,
// zero at integer lattice points, the same everywhere and every run.

#include "platform/core/Math.h"

namespace arbook {

class ParticleNoise {
public:
    static float Sample(float x, float y, float z);
    // Three decorrelated samples: a direction field.
    static Vec3 Field(const Vec3& p) {
        return {Sample(p.x, p.y, p.z), Sample(p.x + 31.416f, p.y - 47.853f, p.z + 12.793f),
                Sample(p.x - 19.1f, p.y + 33.7f, p.z - 51.2f)};
    }
};

}  // namespace arbook
