/*
 * What the collider shapes share: joining and leaving the physics world as the component is
 * enabled and disabled, and wrapping a shape's own IntersectRay with the distance limit.
 */
#include "platform/physics/Collider.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Collider, [](auto& t) { t.Field("isTrigger", &Collider::isTrigger); });

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

int Collider::layer() const { return sceneObject() ? sceneObject()->layer() : 0; }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Filled apart from `hit`, so a miss or a hit beyond maxDistance leaves the caller's value
    // untouched.
    RaycastHit h;
    if (!IntersectRay(ray, h) || h.distance > maxDistance) return false;
    h.collider = const_cast<Collider*>(this);
    hit = h;
    return true;
}

void Collider::ShapeChanged() {
    if (world_) world_->Changed(this);
}

void Collider::OnEnable() {
    if (auto* e = Engine::Current()) e->Service<PhysicsWorld>().Add(this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

}  // namespace arbook
