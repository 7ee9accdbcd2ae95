/*
 * Checks two small components that take values from another transform: one copies chosen
 * coordinates of a target's position, the other multiplies the start size of particle systems by
 * the scale of the object above them. The alignment is tried both by a direct call and over
 * several seconds of frames, where a flag decides whether it follows at all. Captured log lines
 * stand in for what cannot be read from the scene.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "space/AlignObject.h"
#include "space/Sun_Scale.h"

namespace arbook {
namespace {

class Align : public ::testing::Test {
protected:
    Align() {
        Log::SetStderr(false);
        engine.CreateScene("Space");
    }
    ~Align() override { Log::SetStderr(true); }
    // Rounds to the nearest frame, so 6 seconds are 360 steps.
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) engine.Step(1.0 / 60.0);
    }
    LogCapture log;
    Engine engine;
};

TEST_F(Align, EachAxisChoiceCopiesItsCoordinatesOfTheTarget) {
    using A = AlignObject::Axis;
    // The object stands at (1, 2, 3) and the target at (7, 8, 9), so the digits show which
    // coordinates were copied: XZ gives (7, 2, 9), with the object's own 2 kept.
    const std::pair<A, Vec3> cases[] = {{A::X, {7, 2, 3}},  {A::Y, {1, 8, 3}},  {A::Z, {1, 2, 9}},
                                        {A::XZ, {7, 2, 9}}, {A::XY, {7, 8, 3}}, {A::YZ, {1, 8, 9}},
                                        {A::XYZ, {7, 8, 9}}};
    SceneObject* target = SceneObject::Create("Rocket");
    target->transform()->set_position(Vec3(7, 8, 9));
    for (auto [axis, expected] : cases) {
        SceneObject* o = SceneObject::Create("Shadow");
        o->transform()->set_position(Vec3(1, 2, 3));
        auto* a = o->AddComponent<AlignObject>();
        a->target = target->transform();
        a->AlignAxis(axis);
        EXPECT_EQ(o->transform()->position(), expected) << int(axis);
    }
}

// Both objects have a target and an axis; only the `move` flag separates them. The still one even
// has all three axes chosen, so any alignment would show.
TEST_F(Align, ItLogsWhereItStandsAndFollowsOnlyWhenAskedToMove) {
    SceneObject* target = SceneObject::Create("Rocket");
    target->transform()->set_position(Vec3(4, 5, 6));
    SceneObject* still = SceneObject::Create("Still");
    still->transform()->set_position(Vec3(1, 2.5f, 3));
    auto* s = still->AddComponent<AlignObject>();
    s->target = target->transform();
    s->axis = AlignObject::Axis::XYZ;
    SceneObject* follower = SceneObject::Create("Follower");
    auto* f = follower->AddComponent<AlignObject>();
    f->target = target->transform();
    f->axis = AlignObject::Axis::Y;
    f->move = true;
    Run(6);
    EXPECT_TRUE(log.Contains("Still Position is: (1.00, 2.50, 3.00)"));
    EXPECT_EQ(still->transform()->position(), Vec3(1, 2.5f, 3)) << "not asked to move, even after its wait";
    // The follower was never placed, so X and Z stay at 0 and only the target's 5 comes across.
    EXPECT_EQ(follower->transform()->position(), Vec3(0, 5, 0));
}

TEST(SunScale, TheGlowAndFlaresStartAsLargeAsTheSunIsScaled) {
    Log::SetStderr(false);
    LogCapture log;
    Engine engine;
    engine.CreateScene("Space");
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform()->set_localScale(Vec3(3));
    std::vector<ParticleSystem*> systems;
    // "Flares_big" is left out on purpose: its absence has to be logged without keeping these two
    // from being scaled.
    for (const char* name : {"Glow", "Flares"}) {
        auto* ps = SceneObject::Create(name, sun->transform())->AddComponent<ParticleSystem>();
        ps->main.startSize = 0.5f;
        systems.push_back(ps);
    }
    // Added after its children, so they are there to be found by name when it starts.
    sun->AddComponent<Sun_Scale>();
    engine.Step(1.0 / 60.0);
    // 0.5 times the sun's scale of 3 is 1.5. The start size is a curve, hence the evaluation.
    for (auto* ps : systems) EXPECT_FLOAT_EQ(ps->main.startSize.Evaluate(0, 0), 1.5f);
    EXPECT_TRUE(log.Contains("Sun_Scale on 'Sun': no child \"Flares_big\" with a particle system to scale"));
    Log::SetStderr(true);
}

}  // namespace
}  // namespace arbook
