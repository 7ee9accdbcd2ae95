// The small motion components: spins, the orbit, the pulse and the scrolling texture.

#include <gtest/gtest.h>

#include <cmath>

#include "experiences/GlobalValues.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "space/ObjectRotation.h"
#include "space/Rotate.h"
#include "space/RotateAround.h"
#include "space/Rotation.h"
#include "space/Scales.h"
#include "space/ScrollUV.h"

namespace arbook {
namespace {

// Gives each test an engine with an empty scene and a log it can search. Log output to stderr is
// muted for the test and switched back on afterwards.
class Space : public ::testing::Test {
protected:
    Space() {
        Log::SetStderr(false);
        engine.CreateScene("Space");
    }
    ~Space() override { Log::SetStderr(true); }
    void Run(double seconds, double dt = 1.0 / 60.0) {
        // Rounds instead of truncating, because a quotient such as 0.5 / (1/60) can land just
        // below 30 and would lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }
    // Returns the angle in degrees between two rotations, so small means close. It avoids
    // comparing Euler angles, which can differ for the same rotation.
    static float Near(const Quaternion& a, const Quaternion& b) { return Quat::Angle(a, b); }
    LogCapture log;
    Engine engine;
};

TEST_F(Space, RotateTurnsAboutTheWorldVerticalFromWhereItStood) {
    SceneObject* o = SceneObject::Create("Comet");
    o->transform()->set_eulerAngles(Vec3(20, 10, 0));
    o->AddComponent<Rotate>();
    engine.Step(1.0 / 60.0);  // Start records the angles, the first update turns
    Run(0.5);
    // One frame plus 30 more makes 31 turning frames. At 100 degrees a second that is about 51.7
    // degrees on top of the 10 it started with, and the tilt of 20 must stay.
    EXPECT_LT(Near(o->transform()->rotation(), Quat::Euler(20, 10 + 100 * (31.0f / 60), 0)), 0.05f);
}

TEST_F(Space, RotationAndObjectRotationTurnAboutTheirOwnAxes) {
    SceneObject* tilted = SceneObject::Create("Tilted");
    // The parent lies on its side, so an axis of the child no longer matches the world axis of the
    // same name. A turn about the world's axes would give a different local rotation.
    tilted->transform()->set_eulerAngles(Vec3(0, 0, 90));
    SceneObject* a = SceneObject::Create("A", tilted->transform());
    auto* r = a->AddComponent<Rotation>();
    r->direction = Vec3(1, 0, 0);
    r->speed = 30;
    SceneObject* b = SceneObject::Create("B", tilted->transform());
    b->AddComponent<ObjectRotation>()->planetSpeedRotation = 45;
    Run(2);
    EXPECT_LT(Near(a->transform()->localRotation(), Quat::Euler(60, 0, 0)), 0.1f);
    // 45 degrees a second for two seconds, with the sign reversed: a positive speed turns this one
    // the negative way about Y.
    EXPECT_LT(Near(b->transform()->localRotation(), Quat::Euler(0, -90, 0)), 0.1f);
}

TEST_F(Space, RotateAroundOrbitsByTheSquareOfTheFrameTimeSoSlowerAtHigherFrameRates) {
    // One second at each rate: the orbit is frames × dt² × year/days × the slider's factor.
    for (double dt : {1.0 / 30.0, 1.0 / 60.0}) {
        // Each rate gets its own engine and scene, so no time or angle carries over from the
        // other.
        Engine e;
        e.CreateScene("Orbit");
        SceneObject* cam = SceneObject::Create("ARCamera");
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        // The orbit looks for its speed factor on the main camera, so both the tag and this
        // component are needed.
        cam->AddComponent<GlobalValues>()->globalPlanetRotationAroundSun = 2;
        SceneObject* sun = SceneObject::Create("Sun");
        sun->transform()->set_position(Vec3(1, 0, 1));
        SceneObject* earth = SceneObject::Create("Earth");
        earth->transform()->set_position(Vec3(2, 0, 1));
        auto* orbit = earth->AddComponent<RotateAround>();
        orbit->centerMass = sun->transform();
        // 365.25 / 36.525 = 10.
        orbit->rotationAroundSunDays = 36.525f;  // ten "years" a second squared
        orbit->planetSpeedRotation = 15;
        const int frames = static_cast<int>(std::lround(1.0 / dt));
        for (int i = 0; i < frames; ++i) e.Step(dt);
        const Vec3 from = earth->transform()->position() - sun->transform()->position();
        const float angle = Vectors::SignedAngle(Vec3(1, 0, 0), from, Vec3(0, 1, 0));
        // At 30 frames this is 30 / 900 × 20 = 0.667 degrees, at 60 frames 60 / 3600 × 20 = 0.333:
        // half the orbit for twice the frames.
        const float expected = float(frames) * float(dt * dt) * 10.0f * 2.0f;
        EXPECT_NEAR(angle, expected, 0.01f) << "at " << 1 / dt << " frames a second";
        EXPECT_NEAR(glm::length(from), 1.0f, 1e-4);
        // The spin about its own axis, westward: speed × factor a second, plus the orbit's turn.
        const float spin = Quat::ToEuler(earth->transform()->rotation()).y;
        // The remainder folds whole turns away, so a spin reported as 330.67 degrees matches the
        // expected -29.33.
        EXPECT_NEAR(std::remainder(spin - (expected - 30.0f), 360.0f), 0.0f, 0.05f);
    }
}

TEST_F(Space, RotateAroundWithoutGlobalValuesOrbitsAtTheAuthoredSpeedAndSaysSo) {
    SceneObject* sun = SceneObject::Create("Sun");
    SceneObject* moon = SceneObject::Create("Moon");
    moon->transform()->set_position(Vec3(1, 0, 0));
    moon->AddComponent<RotateAround>()->centerMass = sun->transform();
    engine.Step(1.0 / 60.0);
    EXPECT_TRUE(log.Contains(
        "RotateAround on 'Moon': the main camera has no GlobalValues; the orbit speed factor is 1"));
    EXPECT_FLOAT_EQ(moon->GetComponent<RotateAround>()->speedFactor(), 1.0f);
}

TEST_F(Space, ScalesGrowsToFourInASecondAndAHalfThenSnapsBack) {
    SceneObject* o = SceneObject::Create("Pulse");
    auto* s = o->AddComponent<Scales>();
    Run(1.5);
    EXPECT_FLOAT_EQ(s->MaxScaleX, 4.0f);
    // The growth from 1 to 4 takes 1.5 seconds, 2 units a second, so the tolerance of 2 / 60 is
    // one frame's worth.
    EXPECT_NEAR(o->transform()->localScale().x, 4.0f, 2.0f / 60);
    int frames = 0;
    // Allows a few frames for the snap back and stops after three, so a scale that stays large
    // fails below instead of looping on.
    while (o->transform()->localScale().x > 1.5f && frames < 3) {
        engine.Step(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(o->transform()->localScale(), Vec3(1));
    EXPECT_LE(frames, 2);
}

TEST_F(Space, ScrollUVMovesItsOwnMaterialsTextureAndLeavesTheSharedOneAlone) {
    Material shared("Unlit/Texture", "lava");
    SceneObject* o = Primitives::CreatePrimitive(PrimitiveType::Quad);
    o->GetComponent<MeshRenderer>()->set_sharedMaterial(&shared);
    auto* scroll = o->AddComponent<ScrollUV>();
    scroll->direction = Vec2(0.5f, -1);
    scroll->speed = 0.2f;
    Run(2);
    // Direction × speed × time: 0.5 × 0.2 × 2 = 0.2 across and -1 × 0.2 × 2 = -0.4 down. The
    // renderer now returns the object's own copy, not the material assigned above.
    EXPECT_NEAR(o->GetComponent<MeshRenderer>()->sharedMaterial()->mainTextureOffset().x, 0.2f, 1e-4);
    EXPECT_NEAR(o->GetComponent<MeshRenderer>()->sharedMaterial()->mainTextureOffset().y, -0.4f, 1e-4);
    EXPECT_EQ(shared.mainTextureOffset(), Vec2(0));
}

}  // namespace
}  // namespace arbook
