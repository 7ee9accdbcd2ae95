// The Moon trip's flow, and the straight-line toss.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/MoonWalk.h"
#include "fieldtrips/MoveToPoint.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

TEST(MoonTrip, TheReticleAndAmbienceComeWithTheBackButtonAndTheDescriptionAfterTimeBeforeVO) {
    TripScene s;
    // A gaze target hides the reticle when it starts unless told to keep it, as the Moon's do.
    s.anchor->reticleInteraction->hideOnEndHovering = false;
    s.Add<MoonWalk>("Moon", [](MoonWalk& m) { m.timeBeforeVO = 2; });
    s.Step(2);
    EXPECT_TRUE(s.anchor->isShowing);
    EXPECT_TRUE(AudioManager::IsPlaying("Space"));
    EXPECT_TRUE(s.reticle->isOn) << "the gaze reticle shows on the Moon";
    s.StepSeconds(1.9);
    EXPECT_FALSE(AudioManager::IsPlaying("4_Moon_Des"));
    s.StepSeconds(0.15);
    EXPECT_TRUE(AudioManager::IsPlaying("4_Moon_Des"));
}

TEST(MoonTrip, TheBackButtonLoadsTheBookRightAfterItsFadeEvenInMixedMode) {
    TripScene s(DisplayMode::Mixed);
    s.Add<MoonWalk>("Moon", [](MoonWalk&) {});
    s.Step();
    s.ClickBack();
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 3), 0.5, 0.05) << "no return through the headset warning";
}

TEST(Toss, TheObjectStartsAtStartAndFollowsAMovingTargetUntilItLandsOnIt) {
    TripScene s;
    SceneObject* from = SceneObject::Create("Start");
    from->transform()->set_position(Vec3(0, 1, 0));
    SceneObject* to = SceneObject::Create("Target");
    to->transform()->set_position(Vec3(4, 1, 0));
    auto* toss = s.Add<MoveToPoint>("Ball", [&](MoveToPoint& m) {
        m.start = from->transform();
        m.target = to->transform();
        m.moveSpeed = 2;
    });
    Transform* ball = toss->transform();
    EXPECT_EQ(ball->position(), Vec3(0, 1, 0));
    s.StepSeconds(1);
    EXPECT_NEAR(ball->position().x, 2, 0.05f);
    to->transform()->set_position(Vec3(4, 1, 2));  // it moves: the ball turns after it
    for (int f = 0; f < 120; ++f) {
        const float before = glm::distance(ball->position(), to->transform()->position());
        s.Step();
        const float after = glm::distance(ball->position(), to->transform()->position());
        EXPECT_LE(after, std::max(0.0f, before - 2 * float(VrScene::kDt)) + 1e-4f);
    }
    EXPECT_EQ(ball->position(), Vec3(4, 1, 2)) << "exactly on the target";
    toss->sceneObject()->SetActive(false);
    toss->sceneObject()->SetActive(true);
    // Enabled again, it starts over: at the start, and its first step made at once.
    EXPECT_NEAR(glm::distance(ball->position(), Vec3(0, 1, 0)), 2 * float(VrScene::kDt), 1e-4f);
}

}  // namespace
