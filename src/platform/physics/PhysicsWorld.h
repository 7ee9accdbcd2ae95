#pragma once
// The colliders of one engine that take part in queries, in the order they were enabled, and a
// bounding-volume tree over the world bounds of those whose bounds it may keep. Kept bounds are
// refreshed when a collider's transform (or one above it) or its shape changes, before the next
// query; the tree is rebuilt when colliders join or leave.

#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoundsTree.h"
#include "platform/physics/Ray.h"

namespace arbook {

class Collider;
class Transform;

class PhysicsWorld : public EngineService {
public:
    explicit PhysicsWorld(Engine&);
    ~PhysicsWorld() override;

    void Add(Collider* c);
    void Remove(Collider* c);
    // The collider moved or changed shape.
    void Changed(Collider* c);
    // In the order they were enabled: ties between hits go to the one enabled first.
    const std::vector<Collider*>& colliders() const { return colliders_; }

    // Calls `visit(index, limit)` for the index (in colliders()) of every collider `ray` may hit
    // within `limit`, kept bounds or not; `visit` may lower `limit` to what is left to search.
    // Rays of finite origin and direction only.
    template <class F>
    void ForEachCandidate(const Ray& ray, float limit, F&& visit);

private:
    static void TransformChanged(Transform& t);
    void Refresh();
    void Rebuild();
    static BoundsTree::Box KeptBox(const Collider& c);
    static float QueryPad(const Ray& ray);

    std::vector<Collider*> colliders_;
    std::vector<int> treeIndex_;  // per collider: its id in the tree, or -1 when tested every query
    std::vector<int> treeIds_;    // per tree id: its collider's index
    std::vector<int> unkept_;     // indices of colliders tested by every query
    std::vector<Collider*> stale_;
    BoundsTree tree_;
    bool rebuild_ = false;
    size_t refitsSinceBuild_ = 0;
};

template <class F>
void PhysicsWorld::ForEachCandidate(const Ray& ray, float limit, F&& visit) {
    Refresh();
    for (int i : unkept_) visit(i, limit);
    const BoundsTree::RayInfo info(ray.origin, ray.direction, QueryPad(ray));
    tree_.Raycast(info, limit, [&](uint32_t id, float& l) { visit(treeIds_[id], l); });
}

}  // namespace arbook
