// What authored timeline events do through TimelineEventHelper: scaling in and out, the object's
// particle system, and its legacy animation.

#include <gtest/gtest.h>

#include "experiences/TimelineEventHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"

using namespace arbook;

namespace {

struct Stage {
    Stage() { engine.CreateScene("Timeline"); }
    // Rounds to whole frames at 60 a second, so 0.25 s is 15 steps.
    void Seconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i) engine.Step(1.0 / 60);
    }
    // Constructed before the engine and destroyed after it.
    LogCapture log;
    Engine engine;
};

// The first scale-in remembers the authored 2, which later scale-ins reuse whatever the scale is
// by then.
TEST(TimelineEventHelper, ScalingInAgainGrowsToTheScaleOfTheFirstScaleIn) {
    Stage stage;
    SceneObject* o = SceneObject::Create("Planet");
    o->transform()->set_localScale(Vec3(2));
    auto* helper = o->AddComponent<TimelineEventHelper>();
    helper->ScaleObjectIn(0.5f);
    // Zero at once, before any frame has run.
    EXPECT_EQ(o->transform()->localScale(), Vec3(0));
    stage.Seconds(0.25);
    EXPECT_GT(o->transform()->localScale().x, 1.0f) << "ease-out-back is past halfway by half time";
    stage.Seconds(0.3);
    EXPECT_EQ(o->transform()->localScale(), Vec3(2));
    helper->ScaleObjectOut(0.5f);
    stage.Seconds(0.6);
    EXPECT_EQ(o->transform()->localScale(), Vec3(0));
    // A decoy: if the target were read again here, the last check would find 7 instead of 2.
    o->transform()->set_localScale(Vec3(7));
    helper->ScaleObjectIn(0.5f);
    stage.Seconds(0.6);
    EXPECT_EQ(o->transform()->localScale(), Vec3(2));
}

TEST(TimelineEventHelper, StartsStopsAndRestartsTheObjectsParticles) {
    Stage stage;
    SceneObject* o = SceneObject::Create("Sparks");
    // Inactive until playOnAwake is cleared, so only the helper can start the particles.
    o->SetActive(false);
    auto* sparks = o->AddComponent<ParticleSystem>();
    sparks->main.playOnAwake = false;
    // Longer than the whole test, so no particle dies and the count can be compared exactly after
    // the stop.
    sparks->main.startLifetime = 5;
    sparks->emission.rateOverTime = 60;
    auto* helper = o->AddComponent<TimelineEventHelper>();
    o->SetActive(true);
    helper->StartParticleSystem();
    stage.Seconds(0.5);
    EXPECT_TRUE(sparks->isEmitting());
    const int alive = sparks->particleCount();
    // At 60 a second, half a second emits about 30.
    EXPECT_GT(alive, 10);
    helper->StopParticleSystem();
    stage.Seconds(0.5);
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_EQ(sparks->particleCount(), alive) << "live particles finish their lives";
    helper->ResetAndPlayParticleSystem();
    // The rewind happens within the call, with no frame in between.
    EXPECT_EQ(sparks->time(), 0.0f);
    EXPECT_TRUE(sparks->isEmitting());
}

TEST(TimelineEventHelper, PlayAnimationWithoutAnAnimationSaysSo) {
    Stage stage;
    auto* helper = SceneObject::Create("Plain")->AddComponent<TimelineEventHelper>();
    helper->PlayAnimation();
    helper->StartParticleSystem();  // and no particle system is no trouble
    // The exact list shows that the missing animation is an error while the missing particle
    // system logs none.
    EXPECT_EQ(stage.log.Messages(LogLevel::Error),
              std::vector<std::string>{"No Animation on object to play in timeline!"});
}

}  // namespace
