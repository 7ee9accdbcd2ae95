#pragma once
// Ray queries against the colliders of the current engine. Disabled colliders and colliders on
// inactive objects are never hit; a ray that starts inside a solid collider does not hit it.

#include <limits>
#include <span>
#include <vector>

#include "platform/physics/LayerMask.h"
#include "platform/physics/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace arbook {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Nearest hit within `maxDistance` on the layers of `layerMask`.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every hit, nearest first, at most one per collider.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Infinity, int layerMask = LayerMask::DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Writes the nearest hits into `results` (as many as fit) and returns how many it wrote.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Infinity,
                               int layerMask = LayerMask::DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Whether queries hit trigger colliders when asked with UseGlobal.
    static bool queriesHitTriggers;
};

}  // namespace arbook
