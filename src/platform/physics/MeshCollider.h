#pragma once

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

namespace arbook {

// One-sided, as the original engine's mesh colliders: a ray hits only front faces, so a ray from
// inside a closed mesh leaves it without a hit.
class MeshCollider final : public Collider {
public:
    Ref<TriangleMesh> sharedMesh;

    Bounds bounds() const override;
    // Without a mesh of its own it takes the one drawn on its object (the render module says
    // which that is).
    void Awake() override;
    static inline TriangleMesh* (*meshOfObject)(const SceneObject&) = nullptr;

protected:
    bool IntersectRay(const Ray& ray, RaycastHit& hit) const override;
};

}  // namespace arbook
