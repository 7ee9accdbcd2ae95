#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace arbook {

namespace {

// Kept bounds are grown by this share of their size and distance from the origin, and every
// query's boxes by this share of the ray origin's distance: the exact shape tests work in each
// collider's local frame, whose rounding can report a hit a hair outside the shape, and such a
// hit must still lie inside the box the tree tests first. Larger only costs a few more candidates.
constexpr float kRelativeSlack = 1e-4f;
constexpr float kAbsoluteSlack = 1e-6f;

// The tree is rebuilt after this many refits per collider, before moved bounds loosen it much.
constexpr size_t kRefitsPerRebuild = 2;

float MaxAbs(const Vec3& v) { return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z))); }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the transform's inverse undoes it to within a hair of the slack above.
constexpr float kInverseTolerance = 1e-5f;

bool Invertible(const Transform& t) {
    const glm::mat3 a(t.localToWorldMatrix()), inverse(t.worldToLocalMatrix());
    const glm::mat3 e = a * inverse - glm::mat3(1.0f);
    for (int i = 0; i < 3; ++i)
        if (!(MaxAbs(e[i]) <= kInverseTolerance)) return false;  // NaN fails too
    return true;
}

}  // namespace

void PhysicsWorld::TransformChanged(Transform& t) {
    for (auto& c : t.sceneObject()->components())
        if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->world_)
            collider->world_->Changed(collider);
}

PhysicsWorld::PhysicsWorld(Engine&) { Transform::onWatchedChange = &TransformChanged; }

PhysicsWorld::~PhysicsWorld() {
    // Colliders leave in OnDisable, before their scenes go; any left are only forgotten.
    for (auto* c : colliders_) {
        c->world_ = nullptr;
        c->worldIndex_ = -1;
    }
}

void PhysicsWorld::Add(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    c->worldIndex_ = int(colliders_.size());
    c->boundsStale_ = false;
    colliders_.push_back(c);
    if (c->keepsBounds()) c->transform()->Watch();
    rebuild_ = true;
}

void PhysicsWorld::Remove(Collider* c) {
    if (c->world_ != this) return;
    const auto at = colliders_.begin() + c->worldIndex_;
    colliders_.erase(at);
    for (size_t i = size_t(c->worldIndex_); i < colliders_.size(); ++i) colliders_[i]->worldIndex_ = int(i);
    if (c->keepsBounds()) c->transform()->Unwatch();
    c->world_ = nullptr;
    c->worldIndex_ = -1;
    c->boundsStale_ = false;
    rebuild_ = true;  // the stale list may name `c`: the rebuild drops it unread
}

void PhysicsWorld::Changed(Collider* c) {
    if (rebuild_ || c->world_ != this || c->boundsStale_) return;
    c->boundsStale_ = true;
    stale_.push_back(c);
}

BoundsTree::Box PhysicsWorld::KeptBox(const Collider& c) {
    const Bounds b = c.bounds();
    // A shape on a (nearly) flattened transform, a zero scale somewhere above it, has no inverse
    // to test rays in, and what its test then reports need not lie in its bounds; nor can
    // anything be said of bounds that are not finite. Every ray's search enters such a box.
    if (!Finite(b.center) || !Finite(b.extents) || !Invertible(*c.transform())) {
        const float inf = std::numeric_limits<float>::infinity();
        return {Vec3(-inf), Vec3(inf)};
    }
    const Vec3 e = glm::abs(b.extents);
    const float slack = kRelativeSlack * (MaxAbs(b.center) + MaxAbs(e)) + kAbsoluteSlack;
    return {b.center - e - slack, b.center + e + slack};
}

float PhysicsWorld::QueryPad(const Ray& ray) { return kRelativeSlack * MaxAbs(ray.origin); }

void PhysicsWorld::Rebuild() {
    std::vector<BoundsTree::Box> boxes;
    treeIndex_.assign(colliders_.size(), -1);
    treeIds_.clear();
    unkept_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        c->boundsStale_ = false;
        if (!c->keepsBounds()) {
            unkept_.push_back(int(i));
            continue;
        }
        treeIndex_[i] = int(treeIds_.size());
        treeIds_.push_back(int(i));
        boxes.push_back(KeptBox(*c));
    }
    tree_.Build(boxes);
    stale_.clear();
    rebuild_ = false;
    refitsSinceBuild_ = 0;
}

void PhysicsWorld::Refresh() {
    if (!rebuild_ && !stale_.empty()) {
        for (Collider* c : stale_) {
            c->boundsStale_ = false;
            if (const int id = treeIndex_[size_t(c->worldIndex_)]; id >= 0)
                tree_.Refit(uint32_t(id), KeptBox(*c));
        }
        refitsSinceBuild_ += stale_.size();
        stale_.clear();
        if (refitsSinceBuild_ > kRefitsPerRebuild * colliders_.size() + 16) rebuild_ = true;
    }
    if (rebuild_) Rebuild();
}

}  // namespace arbook
