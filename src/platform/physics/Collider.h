#pragma once
// Base of the shapes rays can hit. A collider takes part in queries while it is enabled and its
// scene object is active in the hierarchy; its layer is its scene object's.

#include <limits>

#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace arbook {

class Collider : public Component {
public:
    bool isTrigger = false;

    int layer() const;
    // World-space box around the shape.
    virtual Bounds bounds() const = 0;

    // This collider alone, whatever its layer; a ray starting inside a solid shape misses it.
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Nearest entry of `ray` (unit direction, world space) with distance >= 0; fills point,
    // normal, distance (and mesh details).
    virtual bool IntersectRay(const Ray& ray, RaycastHit& hit) const = 0;
};

}  // namespace arbook
