#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace arbook {

bool Physics::queriesHitTriggers = true;

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Calls `onHit(hit, index, limit)` for every eligible collider the ray hits within `maxDistance`,
// `index` being its place in the enable order; `onHit` may lower `limit` to skip farther ones.
// Colliders come in no particular order, or in enable order when `inOrder`.
template <class F>
void ForEachHit(const Ray& given, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                bool inOrder, F&& onHit) {
    auto* engine = Engine::Current();
    if (!engine) return;
    auto* world = engine->FindService<PhysicsWorld>();
    if (!world) return;
    if (glm::dot(given.direction, given.direction) < 1e-12f) return;
    const Ray ray(given.origin, given.direction);  // a caller may have set an unnormalised direction
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    const auto& colliders = world->colliders();
    auto test = [&](int index, float& limit) {
        const Collider* c = colliders[size_t(index)];
        if (!c->isActiveAndEnabled()) return;
        if (!LayerMask(layerMask).Contains(c->layer())) return;
        if (c->isTrigger && !hitTriggers) return;
        RaycastHit h;
        if (c->Raycast(ray, h, maxDistance)) onHit(h, index, limit);
    };
    if (!inOrder && Finite(ray.origin) && Finite(ray.direction)) {
        world->ForEachCandidate(ray, maxDistance, test);
        return;
    }
    // Nothing can be culled for a ray that is not finite: every collider is asked.
    for (size_t i = 0; i < colliders.size(); ++i) {
        float limit = maxDistance;
        test(int(i), limit);
    }
}

}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    bool found = false, unordered = false;
    int foundIndex = 0;
    ForEachHit(
        ray, maxDistance, layerMask, triggers, false, [&](const RaycastHit& h, int index, float& limit) {
            unordered = unordered || std::isnan(h.distance);
            // Ties keep the collider enabled first.
            if (found && !(h.distance < hit.distance || (h.distance == hit.distance && index < foundIndex)))
                return;
            hit = h;
            found = true;
            foundIndex = index;
            limit = h.distance;
        });
    if (!unordered) return found;
    // A degenerate shape (a zero scale) gave a distance that is not a number, which no order
    // ranks: the nearest is then the one the enable order settles on.
    found = false;
    ForEachHit(ray, maxDistance, layerMask, triggers, true, [&](const RaycastHit& h, int, float&) {
        if (!found || h.distance < hit.distance) hit = h;
        found = true;
    });
    return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<std::pair<RaycastHit, int>> found;
    bool unordered = false;
    auto collect = [&](const RaycastHit& h, int index, float&) {
        unordered = unordered || std::isnan(h.distance);
        found.emplace_back(h, index);
    };
    ForEachHit(ray, maxDistance, layerMask, triggers, false, collect);
    if (unordered) {  // see Raycast
        found.clear();
        ForEachHit(ray, maxDistance, layerMask, triggers, true, collect);
    } else {
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    // Nearest first; equal distances in the order the colliders were enabled.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first.distance < b.first.distance; });
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    for (auto& f : found) hits.push_back(f.first);
    return hits;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
    if (results.empty()) return 0;
    auto hits = RaycastAll(ray, maxDistance, layerMask, triggers);
    const size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return int(n);
}

}  // namespace arbook
