#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace arbook {

void PhysicsWorld::Add(Collider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void PhysicsWorld::Remove(Collider* c) { std::erase(colliders_, c); }

}  // namespace arbook
