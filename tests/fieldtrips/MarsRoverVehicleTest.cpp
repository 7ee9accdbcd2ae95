// The rover against known paths and grounds: steering and wheel spin on flat ground, ground
// following over hills, the slope it settles to, a gap in the ground and a marker that jumps.

#include <gtest/gtest.h>

#include <cmath>

#include "fieldtrips/MarsRoverVehicle.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/HeightmapTerrain.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

using namespace arbook;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGround = 8;

struct Rover {
    MarsRoverVehicle* vehicle;
    SceneObject* marker;
    Transform* frontPivot;
    Transform* frontMesh;
    Transform* rearMesh;
};

class RoverTest : public ::testing::Test {
protected:
    RoverTest() { Log::SetStderr(false); }
    ~RoverTest() override { Log::SetStderr(true); }

    void Ground(std::function<float(float, float)> height, float size = 200, float rise = 1,
                int squares = 8) {
        terrain = HeightmapTerrain::Build(height, Vec3(size, rise, size), squares);
        SceneObject* g = SceneObject::Create("Ground");
        g->set_layer(kGround);
        g->AddComponent<MeshFilter>()->sharedMesh = terrain.get();
        g->AddComponent<MeshCollider>();
    }
    Rover MakeRover(Vec3 at = Vec3(0, 0, 0)) {
        Rover r{};
        r.marker = SceneObject::Create("Marker");
        r.marker->transform()->set_position(at);
        SceneObject* body = SceneObject::Create("Rover");
        body->SetActive(false);
        SceneObject* pivot = SceneObject::Create("FrontPivot", body->transform());
        pivot->transform()->set_localPosition(Vec3(0.5f, 0, 0.8f));
        r.frontPivot = pivot->transform();
        r.frontMesh = SceneObject::Create("FrontWheel", pivot->transform())->transform();
        r.rearMesh = SceneObject::Create("RearWheel", body->transform())->transform();
        r.vehicle = body->AddComponent<MarsRoverVehicle>();
        r.vehicle->target = r.marker->transform();
        r.vehicle->originOffset = Vec3(0, 30, 0);
        r.vehicle->distance = 60;
        r.vehicle->groundOffset = 0.3f;
        r.vehicle->layerMask = LayerMask(1 << kGround);
        r.vehicle->frontWheels.push_back(Wheels{r.frontPivot, r.frontMesh});
        r.vehicle->rearWheels.push_back(Wheels{nullptr, r.rearMesh});
        body->SetActive(true);
        return r;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    // The turn the wheel's mesh made in the last step, degrees.
    // (From the relative turn's own axis part: the cosine of so small an angle is 1 in floats.)
    static float Spun(const Quaternion& before, const Transform* mesh) {
        const Quaternion d = glm::inverse(before) * mesh->localRotation();
        return 2 * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)) * Mathf::Rad2Deg;
    }

    Engine engine;
    std::unique_ptr<Mesh> terrain;
};

TEST_F(RoverTest, ItStartsOnItsMarker) {
    Ground([](float, float) { return 0.0f; });
    Rover r = MakeRover(Vec3(3, 0, 4));
    EXPECT_EQ(r.vehicle->transform()->position(), Vec3(3, 0, 4));
}

// The marker runs a path at a steady pace; once the rover keeps up, the steering angle is
// angleMultiplier times its turn a frame (clamped to 35 degrees) and each wheel spins
// wheelRotationMultiplier times its distance a frame (clamped to 5 degrees).
struct PathCase {
    const char* name;
    float speed;     // units a second along the path
    float turnRate;  // degrees a second, positive to the right
    float steering;  // expected, degrees
    float spin;      // expected, degrees a frame
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class RoverPath : public RoverTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RoverPath, SteersAndSpinsItsWheelsByHowItMoves) {
    const PathCase& c = GetParam();
    Ground([](float, float) { return 0.0f; });
    Rover r = MakeRover();
    float heading = 0;  // degrees from +Z toward +X
    Vec3 at(0);
    float steering = 0, spinFront = 0, spinRear = 0;
    for (int f = 0; f < 240; ++f) {
        heading += c.turnRate * kDt;
        at += Vec3(std::sin(heading * Mathf::Deg2Rad), 0, std::cos(heading * Mathf::Deg2Rad)) * c.speed * kDt;
        r.marker->transform()->set_position(at);
        const Quaternion front = r.frontMesh->localRotation(), rear = r.rearMesh->localRotation();
        Step();
        steering = r.vehicle->steeringAngle();
        spinFront = Spun(front, r.frontMesh);
        spinRear = Spun(rear, r.rearMesh);
        EXPECT_LE(std::abs(steering), r.vehicle->maxWheelAngle + 1e-4f);
        EXPECT_LE(spinFront, r.vehicle->maxWheelRotationSpeed + 1e-3f);
    }
    EXPECT_NEAR(steering, c.steering, 0.05f);
    EXPECT_NEAR(spinFront, c.spin, 0.02f);
    EXPECT_NEAR(spinRear, c.spin, 0.02f);
    // The pivot has settled to the steering angle: a turn about the rover's up.
    EXPECT_NEAR(Quat::Angle(r.frontPivot->localRotation(), Quat::AngleAxis(c.steering, Vectors::up)), 0,
                0.2f);
    EXPECT_NEAR(r.vehicle->transform()->position().y, 0.3f, 1e-4f) << "its height above the ground";
}

INSTANTIATE_TEST_SUITE_P(Mars, RoverPath,
                         ::testing::Values(PathCase{"Straight", 1, 0, 0, 10.0f / 60},
                                           PathCase{"FastStraight", 60, 0, 0, 5},
                                           PathCase{"GentleRight", 1.5f, 30, 7.5f, 0.25f},
                                           PathCase{"GentleLeft", 1.5f, -30, -7.5f, 0.25f},
                                           PathCase{"SharpRight", 1.5f, 180, 35, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hills a metre high under a winding route: at every frame the rover's origin is within 3 cm of
// its height above the ground under it (the ground turns under it by a little each frame), and
// it stands square to the slope within a few degrees on average, as its tilt eases after the
// ground's.
TEST_F(RoverTest, FollowsTheGroundOverHillsAndStandsSquareOnIt) {
    Ground([](float u, float v) { return 0.5f + 0.5f * std::sin(u * 40) * std::cos(v * 30); }, 40, 1, 64);
    Rover r = MakeRover(Vec3(-8, 0, -8));
    float worstHeight = 0, tilt = 0;
    int tilted = 0;
    for (int f = 0; f < 600; ++f) {
        const float t = f * kDt;
        r.marker->transform()->set_position(Vec3(-8 + 1.5f * t, 0, -8 + 1.2f * t + std::sin(t) * 2));
        Step();
        const Vec3 p = r.vehicle->transform()->position();
        RaycastHit ground;
        ASSERT_TRUE(Physics::Raycast(Ray(p + Vec3(0, 30, 0), Vectors::down), ground, 60));
        worstHeight = std::max(worstHeight, std::abs(p.y - (ground.point.y + 0.3f)));
        if (f > 60) {
            tilt += Vectors::Angle(r.vehicle->transform()->up(), ground.normal);
            ++tilted;
        }
    }
    EXPECT_LT(worstHeight, 0.03f);
    EXPECT_LT(tilt / float(tilted), 6.0f);
}

// On an even 20-degree slope it comes to stand square to the ground, not halfway to it.
TEST_F(RoverTest, SettlesToTheFullSlopeOfTheGround) {
    Ground([](float u, float) { return u; }, 40, 40 * std::tan(20 * Mathf::Deg2Rad));
    Rover r = MakeRover(Vec3(0, 0, 0));
    r.marker->transform()->set_position(Vec3(0, 0, 2));
    Step(180);
    const Vec3 normal = glm::normalize(Vec3(-std::tan(20 * Mathf::Deg2Rad), 1, 0));
    EXPECT_LT(Vectors::Angle(r.vehicle->transform()->up(), normal), 0.5f);
}

TEST_F(RoverTest, OverAGapItStaysAndKeepsItsTurnWhileTheWheelsSpinOnAtTheLastRate) {
    SceneObject* g = SceneObject::Create("Ground");
    g->set_layer(kGround);
    auto* box = g->AddComponent<BoxCollider>();
    box->set_size(Vec3(100, 1, 100));
    g->transform()->set_position(Vec3(0, -0.5f, 0));
    Rover r = MakeRover();
    for (int f = 0; f < 30; ++f) {
        r.marker->transform()->set_position(Vec3(0.5f * f * kDt, 0, f * kDt));
        Step();
    }
    box->set_enabled(false);  // the ground is gone under it
    const Vec3 at = r.vehicle->transform()->position();
    const Quaternion facing = r.vehicle->transform()->rotation();
    Quaternion wheel = r.rearMesh->localRotation();
    Step();
    const float rate = Spun(wheel, r.rearMesh);
    EXPECT_GT(rate, 0);
    for (int f = 0; f < 20; ++f) {
        r.marker->transform()->set_position(Vec3(5, 0, 5));
        wheel = r.rearMesh->localRotation();
        Step();
        EXPECT_EQ(r.vehicle->transform()->position(), at);
        EXPECT_EQ(r.vehicle->transform()->rotation(), facing);
        EXPECT_NEAR(Spun(wheel, r.rearMesh), rate, 1e-3f);
    }
    box->set_enabled(true);
    Step();
    EXPECT_NE(r.vehicle->transform()->position(), at) << "the ground is found again";
}

TEST_F(RoverTest, AMarkerThatJumpsIsClosedOnByTheLerpFractionOfTheGapEachFrame) {
    Ground([](float, float) { return 0.0f; });
    Rover r = MakeRover();
    Step();
    r.marker->transform()->set_position(Vec3(0, 0, 30));
    const float fraction = r.vehicle->positionLerpSpeed * kDt;
    float gap = 30;
    for (int f = 0; f < 5; ++f) {
        const Quaternion wheel = r.rearMesh->localRotation();
        Step();
        gap *= 1 - fraction;
        EXPECT_NEAR(30 - r.vehicle->transform()->position().z, gap, 1e-3f);
        EXPECT_LE(Spun(wheel, r.rearMesh), 5.0f + 1e-3f);
    }
}

}  // namespace
