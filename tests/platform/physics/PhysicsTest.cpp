/*
 * Fires rays into small scenes and checks which collider answers, at what distance and with what
 * normal. Hand-written cases take one rule at a time, such as layers, distance limits or rays that
 * start inside a shape, in a World built for that case. The random scenes compare the Physics
 * queries with BruteForce, which asks the colliders one after another, and change the scene
 * between rounds so that the physics world has to keep up. The last test covers layer names, which
 * are shared state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

using namespace arbook;

namespace {

// A unit square in the XY plane facing -Z (towards a viewer at negative z).
class SquareMesh : public TriangleMesh {
public:
    SquareMesh() : TriangleMesh("Square") {}
    std::span<const Vec3> CollisionVertices() const override { return verts_; }
    std::span<const int> CollisionTriangles() const override { return tris_; }
    Bounds CollisionBounds() const override { return Bounds(Vec3(0), Vec3(1, 1, 0)); }

private:
    std::array<Vec3, 4> verts_{Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, -0.5f, 0), Vec3(-0.5f, 0.5f, 0),
                               Vec3(0.5f, 0.5f, 0)};
    // Both triangles run clockwise seen from -Z: for 0, 3, 1 the cross product (v3 - v0) x (v1 -
    // v0) is (0, 0, -1). Swapping two indices would turn a triangle to face the other way.
    std::array<int, 6> tris_{0, 3, 1, 3, 0, 2};
};

// A fresh engine with one scene for a single test. engine must stay declared before scene, because
// members are initialised in that order and the scene is made by the engine.
struct World {
    Engine engine;
    Scene& scene = engine.CreateScene("Physics");
    SquareMesh square;

    template <class C>
    C* Add(const char* name, Vec3 position, int layer = 0) {
        auto* o = SceneObject::Create(scene, name);
        o->transform()->set_position(position);
        o->set_layer(layer);
        return o->AddComponent<C>();
    }
};

struct RaycastCase {
    const char* name;
    // Runs against a new World inside the test. No pointers exist yet when the table is written,
    // so the result is matched by object name.
    std::function<void(World&)> build;
    Ray ray;
    float maxDistance;
    int layerMask;
    const char* expectedHit;  // null: nothing is hit
    float expectedDistance;
};

class Raycasts : public ::testing::TestWithParam<RaycastCase> {};

TEST_P(Raycasts, HitTheNearestEligibleCollider) {
    const auto& c = GetParam();
    World w;
    c.build(w);
    RaycastHit hit;
    const bool found = Physics::Raycast(c.ray, hit, c.maxDistance, c.layerMask);
    if (!c.expectedHit) {
        EXPECT_FALSE(found) << "hit " << (hit.collider ? hit.collider->sceneObject()->name() : "?");
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->sceneObject()->name(), c.expectedHit);
    EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f);
    // The point must lie on the ray at the reported distance, so the two cannot disagree.
    EXPECT_NEAR(glm::length(hit.point - c.ray.GetPoint(hit.distance)), 0.0f, 1e-4f);
}

const Ray forwardFromOrigin(Vec3(0), Vec3(0, 0, 1));

INSTANTIATE_TEST_SUITE_P(
    Physics, Raycasts,
    ::testing::Values(
        RaycastCase{"NearestOfSeveral",
                    [](World& w) {
                        // The farthest is added first, so the answer cannot come from the order of
                        // adding. The sphere of radius 0.5 gives 5 - 0.5 = 4.5. The box aside has
                        // the smallest z, but it spans x from 2.5 to 3.5 and the ray passes it.
                        w.Add<BoxCollider>("far", Vec3(0, 0, 10));
                        w.Add<SphereCollider>("near", Vec3(0, 0, 5));
                        w.Add<BoxCollider>("aside", Vec3(3, 0, 2));
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, "near", 4.5f},
        RaycastCase{"LayerMaskSkipsOtherLayers",
                    [](World& w) {
                        w.Add<BoxCollider>("onLayer8", Vec3(0, 0, 5), 8);
                        w.Add<BoxCollider>("onLayer9", Vec3(0, 0, 10), 9);
                    },
                    forwardFromOrigin, Physics::Infinity, 1 << 9, "onLayer9", 9.5f},
        RaycastCase{"DefaultMaskIgnoresIgnoreRaycastLayer",
                    [](World& w) {
                        w.Add<BoxCollider>("ignored", Vec3(0, 0, 5), LayerMask::IgnoreRaycastLayer);
                        w.Add<BoxCollider>("behind", Vec3(0, 0, 10));
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::DefaultRaycastLayers, "behind", 9.5f},
        RaycastCase{"DisabledColliderIsNotHit",
                    [](World& w) {
                        w.Add<BoxCollider>("disabled", Vec3(0, 0, 5))->set_enabled(false);
                        w.Add<BoxCollider>("behind", Vec3(0, 0, 10));
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, "behind", 9.5f},
        RaycastCase{"ColliderOnInactiveObjectIsNotHit",
                    [](World& w) {
                        // The child's own active flag stays on; only its parent is switched off,
                        // after the collider was added. The collider must follow the state of the
                        // chain above it.
                        auto* parent = SceneObject::Create(w.scene, "parent");
                        auto* child = SceneObject::Create(w.scene, "child", parent->transform());
                        child->transform()->set_position(Vec3(0, 0, 5));
                        child->AddComponent<BoxCollider>();
                        parent->SetActive(false);
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, nullptr, 0},
        RaycastCase{"BeyondMaxDistanceIsNotHit", [](World& w) { w.Add<BoxCollider>("box", Vec3(0, 0, 5)); },
                    forwardFromOrigin, 4.49f, LayerMask::Everything, nullptr, 0},
        RaycastCase{"AtMaxDistanceIsHit", [](World& w) { w.Add<BoxCollider>("box", Vec3(0, 0, 5)); },
                    forwardFromOrigin, 4.5f, LayerMask::Everything, "box", 4.5f},
        RaycastCase{"RayStartingInsideABoxMissesIt",
                    [](World& w) {
                        // A box of size 4 reaches 2 to each side, so the ray begins inside it.
                        // Leaving through the wall at z = 2 is no hit, and the next box answers at
                        // 6 - 0.5 = 5.5.
                        w.Add<BoxCollider>("around", Vec3(0))->set_size(Vec3(4));
                        w.Add<BoxCollider>("ahead", Vec3(0, 0, 6));
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, "ahead", 5.5f},
        RaycastCase{"RayStartingInsideASphereMissesIt",
                    [](World& w) { w.Add<SphereCollider>("around", Vec3(0, 0, 1))->set_radius(3); },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, nullptr, 0},
        RaycastCase{"ScaledAndRotatedBox",
                    [](World& w) {
                        // The centre offset of 1 is scaled to 2 and turned to world -z, so the
                        // middle lies at z = 8. The unit width scaled by 2 gives a half extent of
                        // 1 along the ray, which puts the near face at 7.
                        auto* b = w.Add<BoxCollider>("box", Vec3(0, 0, 10));
                        b->set_center(Vec3(1, 0, 0));  // local +x: 2 world units towards the origin
                        b->transform()->set_localScale(Vec3(2, 1, 1));
                        b->transform()->set_rotation(Quat::Euler(0, 90, 0));  // local +x is world -z
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, "box", 7.0f},
        RaycastCase{"MeshIsHitOnItsFrontFace",
                    [](World& w) { w.Add<MeshCollider>("square", Vec3(0, 0, 3))->sharedMesh = &w.square; },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, "square", 3.0f},
        RaycastCase{"MeshIsNotHitFromBehind",
                    [](World& w) { w.Add<MeshCollider>("square", Vec3(0, 0, -3))->sharedMesh = &w.square; },
                    Ray(Vec3(0), Vec3(0, 0, -1)), Physics::Infinity, LayerMask::Everything, nullptr, 0},
        RaycastCase{"MeshMissOutsideItsTriangles",
                    [](World& w) { w.Add<MeshCollider>("square", Vec3(0.8f, 0, 3))->sharedMesh = &w.square; },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Physics, HitNormalFacesTheRay) {
    World w;
    w.Add<BoxCollider>("box", Vec3(0, 0, 5));
    // Out of the first ray's way; the second goes straight up and meets its lowest point at 3 -
    // 0.5 = 2.5.
    auto* s = w.Add<SphereCollider>("ball", Vec3(0, 3, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(Vec3(0), Vec3(0, 0, 1)), hit));
    EXPECT_NEAR(glm::length(hit.normal - Vec3(0, 0, -1)), 0, 1e-5f);
    ASSERT_TRUE(Physics::Raycast(Ray(Vec3(0), Vec3(0, 1, 0)), hit));
    EXPECT_EQ(hit.collider, s);
    EXPECT_NEAR(glm::length(hit.normal - Vec3(0, -1, 0)), 0, 1e-5f);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-5f);
}

TEST(Physics, NonAllocFillsNearestFirstUpToCapacity) {
    World w;
    w.Add<BoxCollider>("c", Vec3(0, 0, 9));
    w.Add<BoxCollider>("a", Vec3(0, 0, 3));
    w.Add<BoxCollider>("b", Vec3(0, 0, 6));
    // Room for two of the three boxes, which were added out of order: the farthest must be the one
    // left out.
    std::array<RaycastHit, 2> hits;
    ASSERT_EQ(Physics::RaycastNonAlloc(Ray(Vec3(0), Vec3(0, 0, 1)), hits), 2);
    EXPECT_EQ(hits[0].collider->sceneObject()->name(), "a");
    EXPECT_EQ(hits[1].collider->sceneObject()->name(), "b");
    std::array<RaycastHit, 8> all;
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vec3(0), Vec3(0, 0, 1)), all), 3);
    // The near faces are at 2.5, 5.5 and 8.5, so a limit of 5 leaves one. The returned count, not
    // the array's size, tells how many entries were filled.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vec3(0), Vec3(0, 0, 1)), all, 5.0f), 1);
}

TEST(Physics, ReenabledAndDestroyedCollidersFollowTheirState) {
    World w;
    auto* box = w.Add<BoxCollider>("box", Vec3(0, 0, 5));
    const Ray ray(Vec3(0), Vec3(0, 0, 1));
    // No frame is run between a change and the next ray, so the physics world has to follow at
    // once.
    box->set_enabled(false);
    EXPECT_FALSE(Physics::Raycast(ray));
    box->set_enabled(true);
    EXPECT_TRUE(Physics::Raycast(ray));
    // The collider goes with its object, so box must not be used from here on.
    w.engine.DestroyImmediate(box->sceneObject());
    EXPECT_FALSE(Physics::Raycast(ray));
}

// A closed unit cube, front faces clockwise seen from outside.
class CubeMesh : public TriangleMesh {
public:
    // The low bits of i choose the sides: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5
    // (binary 101) is (0.5, -0.5, 0.5). A face lists its corners round the rim, so cutting it from
    // f[0] to f[2] gives two triangles that face the same way, 36 indices in total.
    CubeMesh() : TriangleMesh("Cube") {
        for (int i = 0; i < 8; ++i)
            verts_.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (auto& f : faces) tris_.insert(tris_.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    }
    std::span<const Vec3> CollisionVertices() const override { return verts_; }
    std::span<const int> CollisionTriangles() const override { return tris_; }
    Bounds CollisionBounds() const override { return Bounds(Vec3(0), Vec3(1)); }

private:
    std::vector<Vec3> verts_;
    std::vector<int> tris_;
};

struct Query {
    Ray ray;
    float maxDistance;
    int layerMask;
    QueryTriggerInteraction triggers;
};

// Every collider of the world asked in turn, in the order they were enabled, as the queries
// worked before the world kept bounds: what Raycast and RaycastAll must still answer.
std::vector<std::pair<RaycastHit, int>> BruteForce(const Query& q) {
    std::vector<std::pair<RaycastHit, int>> hits;
    // A direction shorter than 1e-6 has no usable heading and counts as hitting nothing.
    if (glm::dot(q.ray.direction, q.ray.direction) < 1e-12f) return hits;
    // Looks up the current engine's world, so a World must be alive when this is called.
    auto* world = Engine::Get().FindService<PhysicsWorld>();
    const Ray ray(q.ray.origin, q.ray.direction);
    const bool triggers = q.triggers == QueryTriggerInteraction::Collide ||
                          (q.triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    const auto& all = world->colliders();
    for (size_t i = 0; i < all.size(); ++i) {
        Collider* c = all[i];
        RaycastHit h;
        // The filters come first, then the shape's own test. No bounds are consulted here, so a
        // hit that only this list has points to the bounds kept by the physics world.
        if (c->isActiveAndEnabled() && LayerMask(q.layerMask).Contains(c->layer()) &&
            (!c->isTrigger || triggers) && c->Raycast(ray, h, q.maxDistance))
            hits.emplace_back(h, int(i));
    }
    return hits;
}

// Bit for bit (a degenerate shape's NaN included).
template <class T>
bool Same(const T& a, const T& b) {
    // Comparing with == would call identical NaNs different and +0 and -0 the same. Padding would
    // be compared too, so use this only for types without it, as with the float and Vec3 below.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Asks for the very numbers the collider's own Raycast gave: bounds may rule colliders out, but
// not alter a result.
void ExpectSameHit(const RaycastHit& a, const RaycastHit& b) {
    EXPECT_EQ(a.collider, b.collider);
    EXPECT_TRUE(Same(a.distance, b.distance)) << a.distance << " vs " << b.distance;
    EXPECT_TRUE(Same(a.point, b.point));
    EXPECT_TRUE(Same(a.normal, b.normal));
    EXPECT_EQ(a.triangleIndex, b.triangleIndex);
}

struct SceneCase {
    const char* name;
    unsigned seed;
    int objects;
    float spread;     // how far from the origin the objects and rays go
    float flattened;  // the chance of a zero scale
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SceneCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class RandomScenes : public ::testing::TestWithParam<SceneCase> {};

// Random hierarchies of boxes, spheres and meshes (rotated, scaled unevenly, mirrored, some
// flat, some in the same place as another, on layers, triggers, disabled, inactive), random rays
// aimed at them and past them, and between rounds of rays random changes: moves high and low in
// the hierarchy, new shapes, reparenting, enabling, activating, new colliders and destroyed ones.
TEST_P(RandomScenes, HitWhatEveryColliderAskedInTurnHits) {
    const auto& sc = GetParam();
    World w;
    CubeMesh cube;
    // One generator feeds all the choices, so adding or removing a single draw changes what
    // follows. Another standard library may turn the same seed into a different scene, since the
    // distributions are not fixed by the standard.
    std::mt19937 rng(sc.seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    auto vec = [&](float r) { return Vec3(uniform(-r, r), uniform(-r, r), uniform(-r, r)); };
    auto rotation = [&] { return Quat::Euler(vec(180)); };
    // One in ten is scaled evenly, one in ten is mirrored in y, and flattened is the chance of a
    // zero z, which leaves no volume. The draws are independent, so these can combine.
    auto scale = [&] {
        Vec3 s(uniform(0.3f, 2.5f), uniform(0.3f, 2.5f), uniform(0.3f, 2.5f));
        if (chance(0.1f)) s = Vec3(s.x);
        if (chance(0.1f)) s.y = -s.y;  // mirrored
        if (chance(sc.flattened)) s.z = 0;
        return s;
    };
    std::vector<Ref<SceneObject>> objects;
    // Tries up to eight random entries, passing over those whose object has been destroyed, as
    // entries are not taken out of the list. Callers must allow for null.
    auto pickObject = [&]() -> SceneObject* {
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries)
            if (auto* o = objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)].get())
                return o;
        return nullptr;
    };
    auto addObject = [&] {
        SceneObject* parent = chance(0.4f) ? pickObject() : nullptr;
        auto* o = SceneObject::Create(w.scene, "o" + std::to_string(objects.size()),
                                      parent ? parent->transform() : nullptr);
        o->transform()->set_localPosition(vec(parent ? 2.0f : sc.spread));
        o->transform()->set_localRotation(rotation());
        o->transform()->set_localScale(scale());
        // Truncation gives layers 0 to 3 in about equal shares, so the query mask of layers 1 and
        // 3 lets roughly half of them through.
        o->set_layer(chance(0.1f) ? LayerMask::IgnoreRaycastLayer : int(uniform(0, 4)));
        const float kind = uniform(0, 1);
        Collider* c;
        if (kind < 0.5f) {
            auto* b = o->AddComponent<BoxCollider>();
            // One box in ten is flat in y. The others get 0.1 on top of the random size, so they
            // start with some thickness in each direction.
            b->set_size(chance(0.1f) ? Vec3(uniform(0.2f, 2), 0, uniform(0.2f, 2)) : glm::abs(vec(2)) + 0.1f);
            if (chance(0.3f)) b->set_center(vec(1));
            c = b;
        } else if (kind < 0.85f) {
            auto* s = o->AddComponent<SphereCollider>();
            s->set_radius(uniform(0.1f, 1.5f));
            if (chance(0.3f)) s->set_center(vec(1));
            c = s;
        } else {
            auto* m = o->AddComponent<MeshCollider>();
            // The cast gives both arms of the conditional one type; two different derived pointers
            // have no common type of their own.
            m->sharedMesh = chance(0.5f) ? static_cast<TriangleMesh*>(&cube) : &w.square;
            c = m;
        }
        c->isTrigger = chance(0.15f);
        if (chance(0.1f)) c->set_enabled(false);
        if (chance(0.05f)) o->SetActive(false);
        objects.emplace_back(o);
        // A twin in the same place: equal distances, settled by the enable order.
        if (chance(0.05f) && !parent) {
            // Made only for roots, because it copies local values, which would land elsewhere
            // without the same parent. Only a box gets a twin collider; otherwise the twin stays a
            // bare object that later changes can still move or use as a parent.
            auto* twin = SceneObject::Create(w.scene, "twin");
            twin->transform()->set_localPosition(o->transform()->localPosition());
            twin->transform()->set_localRotation(o->transform()->localRotation());
            twin->transform()->set_localScale(o->transform()->localScale());
            twin->set_layer(o->layer());
            if (auto* b = dynamic_cast<BoxCollider*>(c)) {
                twin->AddComponent<BoxCollider>()->set_size(b->size());
                twin->GetComponent<BoxCollider>()->set_center(b->center());
            }
            objects.emplace_back(twin);
        }
    };
    // Each entry is one kind of change, and those that pick an object do nothing when none is
    // found or it lacks the component they need.
    const std::vector<std::function<void()>> changes = {
        [&] {
            if (auto* o = pickObject()) o->transform()->set_localPosition(vec(sc.spread * 0.5f));
        },
        [&] {
            if (auto* o = pickObject()) o->transform()->set_localRotation(rotation());
        },
        [&] {
            if (auto* o = pickObject()) o->transform()->set_localScale(scale());
        },
        [&] {
            if (auto* o = pickObject()) o->transform()->Translate(vec(1));
        },
        [&] {
            if (auto* o = pickObject())
                if (auto* b = o->GetComponent<BoxCollider>()) b->set_size(glm::abs(vec(2)));
        },
        [&] {
            if (auto* o = pickObject())
                if (auto* b = o->GetComponent<BoxCollider>()) b->set_center(vec(1));
        },
        [&] {
            if (auto* o = pickObject())
                if (auto* s = o->GetComponent<SphereCollider>()) s->set_radius(uniform(0, 2));
        },
        [&] {
            // Hanging o below its own descendant would close a loop in the hierarchy, so in that
            // case, or when p is null, o becomes a root.
            auto* o = pickObject();
            auto* p = pickObject();
            if (o)
                o->transform()->SetParent(
                    p && !p->transform()->IsChildOf(o->transform()) ? p->transform() : nullptr, chance(0.5f));
        },
        [&] {
            if (auto* o = pickObject())
                if (auto* c = o->GetComponent<Collider>()) c->set_enabled(!c->enabled());
        },
        [&] {
            if (auto* o = pickObject()) o->SetActive(!o->activeSelf());
        },
        [&] {
            if (auto* o = pickObject()) o->set_layer(int(uniform(0, 4)));
        },
        [&] {
            if (auto* o = pickObject())
                if (auto* c = o->GetComponent<Collider>()) c->isTrigger = !c->isTrigger;
        },
        [&] { addObject(); },
        [&] {
            // The entry in objects then reads as null, which pickObject passes over.
            if (auto* o = pickObject()) w.engine.DestroyImmediate(o);
        },
    };
    auto query = [&] {
        Vec3 origin = vec(sc.spread * 1.5f);
        Vec3 dir = vec(1);
        // 85% of the rays are meant for an object, off its position by up to 1 on each axis,
        // because purely random rays would seldom hit anything in a wide scene.
        if (auto* o = chance(0.85f) ? pickObject() : nullptr)
            dir = o->transform()->position() + vec(1) - origin;
        const int masks[] = {LayerMask::Everything, LayerMask::DefaultRaycastLayers, 1 << 1 | 1 << 3};
        const QueryTriggerInteraction t[] = {QueryTriggerInteraction::UseGlobal,
                                             QueryTriggerInteraction::Ignore,
                                             QueryTriggerInteraction::Collide};
        // Truncating 0 to 2.99 gives 0, 1 or 2; a limit below 3 keeps the index inside the arrays.
        return Query{Ray(origin, dir), chance(0.5f) ? Physics::Infinity : uniform(0, sc.spread * 3),
                     masks[int(uniform(0, 2.99f))], t[int(uniform(0, 2.99f))]};
    };

    for (int i = 0; i < sc.objects; ++i) addObject();
    int rays = 0, hits = 0;
    // 12 rounds of 150 make 1800 rays for a scene. Changes follow a round, so the next one asks a
    // world whose bounds have to be up to date again.
    for (int round = 0; round < 12; ++round) {
        for (int q = 0; q < 150; ++q) {
            const Query qu = query();
            SCOPED_TRACE(testing::Message() << "round " << round << ", ray " << q);
            auto expected = BruteForce(qu);
            // The nearest, the first enabled of equal ones; then every hit, nearest first.
            RaycastHit nearest;
            // Strictly less keeps the earlier of two equal distances, which is the one enabled
            // first.
            for (size_t i = 0; i < expected.size(); ++i)
                if (i == 0 || expected[i].first.distance < nearest.distance) nearest = expected[i].first;
            // The sort must be stable: expected is in enable order, and equal distances have to
            // keep it to match RaycastAll.
            std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
                return a.first.distance < b.first.distance;
            });
            RaycastHit hit;
            const bool found = Physics::Raycast(qu.ray, hit, qu.maxDistance, qu.layerMask, qu.triggers);
            ++rays;
            ASSERT_EQ(found, !expected.empty());
            if (found) {
                ++hits;
                ExpectSameHit(hit, nearest);
            }
            const auto all = Physics::RaycastAll(qu.ray, qu.maxDistance, qu.layerMask, qu.triggers);
            ASSERT_EQ(all.size(), expected.size());
            for (size_t i = 0; i < all.size(); ++i) ExpectSameHit(all[i], expected[i].first);
        }
        for (int c = 0; c < 25; ++c)
            changes[std::uniform_int_distribution<size_t>(0, changes.size() - 1)(rng)]();
    }
    // The rays are aimed at objects: a good share of them hit, so the table is not one of misses.
    EXPECT_GT(hits, rays / 10);
}

// Spread and number set the character of a scene: 400 objects over 300 units each way lie far
// apart, while 300 within 1.5 overlap so heavily that a ray can meet many at once.
INSTANTIATE_TEST_SUITE_P(Physics, RandomScenes,
                         ::testing::Values(SceneCase{"FewObjectsClose", 1, 20, 4, 0.05f},
                                           SceneCase{"ARoomOfThem", 2, 120, 10, 0.01f},
                                           SceneCase{"ManyObjectsFarOut", 3, 400, 300, 0},
                                           SceneCase{"ManyInOnePlace", 4, 300, 1.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerMask, NamesFromTheProjectMapToLayersAndMasks) {
    // The names are static and shared between tests, so the test starts from the built-in set and
    // restores it at the end.
    LayerMask::ResetNames();
    LayerMask::SetLayerName(8, "Gaze");
    LayerMask::SetLayerName(9, "Region");
    EXPECT_EQ(LayerMask::NameToLayer("Gaze"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Missing"), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "Region");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // The unknown name adds no bits: 256 + 512 = 768. Its -1 from NameToLayer could not be used as
    // a shift.
    EXPECT_EQ(LayerMask::GetMask({"Gaze", "Region", "Missing"}), (1 << 8) | (1 << 9));
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Gaze"), -1);
}

}  // namespace
