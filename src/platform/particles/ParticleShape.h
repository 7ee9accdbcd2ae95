#pragma once
// Where a new particle starts and which way it goes, in the shape's own space before the
// module's position, rotation and scale (those are applied here too).

#include "platform/core/Math.h"
#include "platform/particles/ParticleBuffer.h"
#include "platform/particles/ParticleModules.h"

namespace arbook {

class ParticleShape {
public:
    struct Spawn {
        Vec3 position{0};
        Vec3 direction{0, 0, 1};  // unit
    };
    static Spawn Sample(const ParticleShapeModule& shape, ParticleRandom& random);
};

}  // namespace arbook
