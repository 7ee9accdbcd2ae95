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

    // Whether bounds() changes only with the transform and the shape's own setters (which call
    // ShapeChanged), so the world may keep it between queries. Shapes that cannot tell (a mesh can
    // be edited where the collider does not see it) are tested by every query.
    virtual bool keepsBounds() const { return false; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The shape changed: bounds the world keeps for it are out of date.
    void ShapeChanged();

    // Nearest entry of `ray` (unit direction, world space) with distance >= 0; fills point,
    // normal, distance (and mesh details).
    virtual bool IntersectRay(const Ray& ray, RaycastHit& hit) const = 0;

private:
    friend class PhysicsWorld;
    class PhysicsWorld* world_ = nullptr;  // the world it takes part in, while enabled
    int worldIndex_ = -1;                  // its place in that world's enable order
    bool boundsStale_ = false;             // queued to refresh its kept bounds
};

}  // namespace arbook
