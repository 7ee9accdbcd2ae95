#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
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
    std::array<int, 6> tris_{0, 3, 1, 3, 0, 2};
};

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
    EXPECT_NEAR(glm::length(hit.point - c.ray.GetPoint(hit.distance)), 0.0f, 1e-4f);
}

const Ray forwardFromOrigin(Vec3(0), Vec3(0, 0, 1));

INSTANTIATE_TEST_SUITE_P(
    Physics, Raycasts,
    ::testing::Values(
        RaycastCase{"NearestOfSeveral",
                    [](World& w) {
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
                        w.Add<BoxCollider>("around", Vec3(0))->size = Vec3(4);
                        w.Add<BoxCollider>("ahead", Vec3(0, 0, 6));
                    },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, "ahead", 5.5f},
        RaycastCase{"RayStartingInsideASphereMissesIt",
                    [](World& w) { w.Add<SphereCollider>("around", Vec3(0, 0, 1))->radius = 3; },
                    forwardFromOrigin, Physics::Infinity, LayerMask::Everything, nullptr, 0},
        RaycastCase{"ScaledAndRotatedBox",
                    [](World& w) {
                        auto* b = w.Add<BoxCollider>("box", Vec3(0, 0, 10));
                        b->center = Vec3(1, 0, 0);  // local +x: 2 world units towards the origin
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
    std::array<RaycastHit, 2> hits;
    ASSERT_EQ(Physics::RaycastNonAlloc(Ray(Vec3(0), Vec3(0, 0, 1)), hits), 2);
    EXPECT_EQ(hits[0].collider->sceneObject()->name(), "a");
    EXPECT_EQ(hits[1].collider->sceneObject()->name(), "b");
    std::array<RaycastHit, 8> all;
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vec3(0), Vec3(0, 0, 1)), all), 3);
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vec3(0), Vec3(0, 0, 1)), all, 5.0f), 1);
}

TEST(Physics, ReenabledAndDestroyedCollidersFollowTheirState) {
    World w;
    auto* box = w.Add<BoxCollider>("box", Vec3(0, 0, 5));
    const Ray ray(Vec3(0), Vec3(0, 0, 1));
    box->set_enabled(false);
    EXPECT_FALSE(Physics::Raycast(ray));
    box->set_enabled(true);
    EXPECT_TRUE(Physics::Raycast(ray));
    w.engine.DestroyImmediate(box->sceneObject());
    EXPECT_FALSE(Physics::Raycast(ray));
}

TEST(LayerMask, NamesFromTheProjectMapToLayersAndMasks) {
    LayerMask::ResetNames();
    LayerMask::SetLayerName(8, "Gaze");
    LayerMask::SetLayerName(9, "Region");
    EXPECT_EQ(LayerMask::NameToLayer("Gaze"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Missing"), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "Region");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Gaze", "Region", "Missing"}), (1 << 8) | (1 << 9));
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Gaze"), -1);
}

}  // namespace
