#pragma once
// What a particle system hands the renderer for one draw: its live particles as instances of one
// textured quad, and how they face the camera and blend. A backend draws a batch in one instanced
// draw; the null device only counts it.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

class Texture;

enum class ParticleBlend { Alpha, Additive };

// How each quad is turned: towards the camera (rotated about the view axis by its own angle),
// lying flat (horizontal: in the world's X-Z plane), standing upright (vertical: facing the
// camera about world up only), or stretched along its `stretch` vector.
enum class ParticleFacing { Billboard, Horizontal, Vertical, Stretched };

// One particle as drawn. 40 bytes, tightly packed, so the array is the instance buffer as is.
struct ParticleInstance {
    float position[3];  // in the batch's space (see ParticleBatch::localToWorld)
    float size;         // edge length of the quad, world units
    float rotation;     // radians about the view axis
    float frame;        // texture-sheet cell, 0 .. tilesX * tilesY - 1
    uint32_t color;     // RGBA8, R in the low byte
    float stretch[3];   // Stretched: the quad's long axis in the batch's space, its full length
};
static_assert(sizeof(ParticleInstance) == 40);

struct ParticleBatch {
    const ParticleInstance* instances = nullptr;
    int count = 0;
    // Positions are multiplied by this (identity for systems simulated in world space).
    Mat4 localToWorld{1};
    // Null draws with the backend's round soft particle.
    const Texture* texture = nullptr;
    Color tint{1, 1, 1, 1};
    ParticleBlend blend = ParticleBlend::Alpha;
    ParticleFacing facing = ParticleFacing::Billboard;
    int tilesX = 1;
    int tilesY = 1;
};

}  // namespace arbook
