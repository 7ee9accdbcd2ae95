#pragma once
// The settings of a particle system, grouped as authors know them: main, emission, shape, the
// over-lifetime modules, noise, collision, texture sheet, trails and the renderer. Each module is
// a record of the ParticleSystem component and is authored as a JSON object under its name:
//
//   {"type": "ParticleSystem", "fields": {
//     "main": {"startLifetime": [1, 2], "startSpeed": 0.5, "maxParticles": 200},
//     "emission": {"rateOverTime": 40, "bursts": [{"time": 0, "count": 30}]},
//     "shape": {"shapeType": "Hemisphere", "radius": 0.1},
//     "colorOverLifetime": {"enabled": true, "color": {"gradient": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]]}},
//     "renderer": {"texture": "assets/particles/spark.png", "blendMode": "Additive"}}}
//
// Curves and random ranges over "time" run over the particle's life for the over-lifetime modules
// and over the system's duration for main and emission settings.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/particles/MinMaxCurve.h"
#include "platform/particles/MinMaxGradient.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace arbook {

class Transform;

// Local: particles move with the system's transform. World: once emitted they stay where they
// are in the world when the system moves.
enum class ParticleSystemSimulationSpace { Local, World };
// What the transform's scale applies to: the whole system by its own local scale (Local) or by
// its scale in the world (Hierarchy), or only the emitter shape (Shape).
enum class ParticleSystemScalingMode { Local, Hierarchy, Shape };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Circle, Box, Edge };
enum class ParticleSystemRenderMode { Billboard, Stretch, HorizontalBillboard, VerticalBillboard };
enum class ParticleSystemSortMode { None, Distance, OldestInFront, YoungestInFront };
// Material: additive when the material's shader is an additive one, else alpha-blended.
enum class ParticleSystemBlendMode { Material, Alpha, Additive };
enum class ParticleSystemCollisionType { Planes, World };

struct ParticleMainModule {
    float duration = 5;
    bool loop = true;
    // A looping system starts as if it had already run one whole duration.
    bool prewarm = false;
    MinMaxCurve startDelay = 0;
    MinMaxCurve startLifetime = 5;
    MinMaxCurve startSpeed = 5;
    MinMaxCurve startSize = 1;
    MinMaxCurve startRotation = 0;  // degrees
    MinMaxGradient startColor;
    // Times the world's gravity (0, -9.81, 0).
    float gravityModifier = 0;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
    // Plays whenever the system's object becomes active.
    bool playOnAwake = true;
    int maxParticles = 1000;
    // When set, each play takes a new seed from the engine's random numbers; otherwise every
    // play of the system repeats the same particles from `randomSeed`.
    bool autoRandomSeed = true;
    uint32_t randomSeed = 0;
};

struct ParticleBurst {
    float time = 0;
    MinMaxCurve count = 30;
    // 0 repeats for as long as the system emits.
    int cycleCount = 1;
    float repeatInterval = 0.01f;
    float probability = 1;
};

struct ParticleEmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10;     // particles a second
    MinMaxCurve rateOverDistance = 0;  // particles a unit the system moves (world units)
    std::vector<ParticleBurst> bursts;
};

// Where particles start and which way they go. Sphere: inside the sphere, outwards. Hemisphere:
// the +Z half of it. Cone: from a disc of `radius` in the X-Y plane, along +Z, spreading by
// `angle`. Circle: in the X-Y plane, outwards. Box: inside the unit box scaled by `scale`, along
// +Z. Edge: on the X axis from -radius to +radius, along +Y. `radiusThickness` is the share of
// the radius that emits, from the surface inwards (0: the surface only, 1: the whole volume);
// `arc` limits the circle, cone and edge-free shapes to an angle about Z.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1;
    float radiusThickness = 1;
    float angle = 25;  // degrees
    float arc = 360;   // degrees
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
    Vec3 scale{1};
    // 0: the shape's direction; 1: a random direction.
    float randomDirectionAmount = 0;
};

// Velocity added on top of the particle's own (not integrated into it), in the given space.
struct ParticleVelocityOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve x = 0, y = 0, z = 0;
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
};

// Multiplies the start colour.
struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    MinMaxGradient color;
};

// Multiplies the start size.
struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve size = 1;
};

struct ParticleRotationOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve angularVelocity = 45;  // degrees a second
};

// Turbulence: particles are pushed along a smooth 3D noise field that moves with time.
struct ParticleNoiseModule {
    bool enabled = false;
    float strength = 1;      // units a second at full noise
    float frequency = 0.5f;  // noise cells a unit
    float scrollSpeed = 0;   // how fast the field changes, a second
    int octaveCount = 1;
};

// Planes: each transform's X-Z plane, its up side solid. World: the scene's colliders on the
// `collidesWith` layers. A collision reflects the velocity (`bounce` of the normal part kept,
// `dampen` of the rest lost), costs `lifetimeLoss` of the start lifetime and kills particles
// slower than `minKillSpeed` afterwards.
struct ParticleCollisionModule {
    bool enabled = false;
    ParticleSystemCollisionType type = ParticleSystemCollisionType::Planes;
    std::vector<Ref<Transform>> planes;
    float dampen = 0;
    float bounce = 1;
    float lifetimeLoss = 0;
    float minKillSpeed = 0;
    float radiusScale = 1;
    int collidesWith = LayerMask::Everything;
    // Tells the components of the system's object and of the object hit (IParticleCollisionReceiver).
    bool sendCollisionMessages = false;
};

// A grid of cells in the texture, played over each particle's life.
struct ParticleTextureSheetAnimationModule {
    bool enabled = false;
    int numTilesX = 1;
    int numTilesY = 1;
    // 0..1 through the cells over a cycle.
    MinMaxCurve frameOverTime = MinMaxCurve::Over(ParticleCurve({{0, 0}, {1, 1}}));
    MinMaxCurve startFrame = 0;  // cells
    int cycleCount = 1;
};

// A streak behind each particle: drawn as a quad stretched back along the velocity over the
// distance the particle covers in `lifetime` (a share of its own life), `widthOverTrail` times
// its size wide.
//
// `minVertexDistance` is how far the particle moves before its trail gains a point: the streak
// grows in steps of that length (in the simulation's space), so a coarse trail shows no streak
// until the particle has gone one step. 0 is a smooth streak. Without `sizeAffectsWidth` the
// width is `widthOverTrail` alone, so particles of size 0 still leave trails.
struct ParticleTrailModule {
    bool enabled = false;
    float ratio = 1;  // share of particles that have a streak
    MinMaxCurve lifetime = 0.2f;
    MinMaxCurve widthOverTrail = 1;
    float minVertexDistance = 0;
    bool sizeAffectsWidth = true;
};

struct ParticleRendererModule {
    AssetRef<Material> material;
    // Overrides the material's main texture. Without either, particles are round soft dots.
    AssetRef<Texture> texture;
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    ParticleSystemBlendMode blendMode = ParticleSystemBlendMode::Material;
    ParticleSystemSortMode sortMode = ParticleSystemSortMode::None;
    // Stretch: the quad is `lengthScale` sizes long plus `velocityScale` times the speed.
    float velocityScale = 0;
    float lengthScale = 2;
};

}  // namespace arbook
