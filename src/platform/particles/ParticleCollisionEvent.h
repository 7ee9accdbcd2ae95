#pragma once
// One particle's collision in the last simulation step, in world space.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace arbook {

struct ParticleCollisionEvent {
    Vec3 intersection{0};
    Vec3 normal{0};
    Vec3 velocity{0};  // before the bounce
    // The collider (World collisions) or the plane's transform (Planes).
    Ref<Component> colliderComponent;
    Ref<SceneObject> other;
};

}  // namespace arbook
