#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace arbook {

bool Physics::queriesHitTriggers = true;

namespace {

template <class F>
void ForEachHit(const Ray& given, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                F&& onHit) {
    auto* engine = Engine::Current();
    if (!engine) return;
    const auto* world = engine->FindService<PhysicsWorld>();
    if (!world) return;
    if (glm::dot(given.direction, given.direction) < 1e-12f) return;
    const Ray ray(given.origin, given.direction);  // a caller may have set an unnormalised direction
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    for (Collider* c : world->colliders()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!LayerMask(layerMask).Contains(c->layer())) continue;
        if (c->isTrigger && !hitTriggers) continue;
        RaycastHit h;
        if (c->Raycast(ray, h, maxDistance)) onHit(h);
    }
}

}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    bool found = false;
    ForEachHit(ray, maxDistance, layerMask, triggers, [&](const RaycastHit& h) {
        // Ties keep the collider enabled first.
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
    std::vector<RaycastHit> hits;
    ForEachHit(ray, maxDistance, layerMask, triggers, [&](const RaycastHit& h) { hits.push_back(h); });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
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
