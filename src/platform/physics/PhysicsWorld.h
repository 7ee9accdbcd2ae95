#pragma once
// The colliders of one engine that take part in queries, in the order they were enabled.

#include <vector>

#include "platform/core/Engine.h"

namespace arbook {

class Collider;

class PhysicsWorld : public EngineService {
public:
    explicit PhysicsWorld(Engine&) {}
    void Add(Collider* c);
    void Remove(Collider* c);
    const std::vector<Collider*>& colliders() const { return colliders_; }

private:
    std::vector<Collider*> colliders_;
};

}  // namespace arbook
