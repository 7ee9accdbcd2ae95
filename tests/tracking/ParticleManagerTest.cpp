#include <gtest/gtest.h>

#include "OverlayScene.h"
#include "platform/tween/Tweens.h"
#include "tracking/ParticleManager.h"

namespace arbook {
namespace {

using testing::OverlayScene;

const Vec3 kPagePosition(0, 0, 0.5f);  // where the replay script puts a found page

// Frames stepped until `done` holds (at most a second's worth).
template <class F>
int StepsUntil(OverlayScene& s, F done) {
    int n = 0;
    while (!done() && n < 60) {
        s.Step();
        ++n;
    }
    return n;
}

TEST(ParticleManager, FollowsTheFoundPageAndHidesAtTheOriginWhenItIsLost) {
    OverlayScene s;
    s.AddPage("A");
    s.Open("A*20 -");
    EXPECT_FALSE(s.particles->sceneObject()->activeSelf()) << "no page found yet";
    s.Step(10);
    ASSERT_TRUE(s.particles->sceneObject()->activeInHierarchy());
    EXPECT_EQ(s.particles->transform()->position(), kPagePosition);
    // The page's own effect shows with the manager; the teleport and transition effects were
    // stopped and hidden by the first loss and stay so until a transition.
    EXPECT_TRUE(s.sparkles->isPlaying());
    EXPECT_GT(s.sparkles->particleCount(), 0);
    ParticleSystem* teleport = s.particles->teleport.get();
    EXPECT_FALSE(teleport->sceneObject()->activeSelf());
    EXPECT_FALSE(s.particles->transition->sceneObject()->activeSelf());
    s.Step(11);
    EXPECT_FALSE(s.particles->sceneObject()->activeSelf());
    EXPECT_EQ(s.particles->transform()->position(), Vec3(0));
    EXPECT_EQ(s.sparkles->particleCount(), 0);
    EXPECT_EQ(teleport->particleCount(), 0);
    EXPECT_TRUE(teleport->isStopped());
}

TEST(ParticleManager, TransitionGrowsOverItsTweenTimesThenTheScreenFadesBeforeTheCompletion) {
    OverlayScene s;
    s.AddPage("A");
    s.Open("A*400");
    s.Step(2);
    bool completed = false;
    s.particles->TransitionEffect([&] { completed = true; });
    ParticleSystem* transition = s.particles->transition.get();
    EXPECT_TRUE(transition->sceneObject()->activeInHierarchy());
    EXPECT_TRUE(transition->isPlaying());
    struct Check {
        int frame;  // since the call, 60 a second
        float scale;
    };
    // 0 -> 0.2 over 1.4 s, then -> 20 over 3 s, both linear; the second tween, made as the first
    // completes, advances from the next frame on.
    int at = 0;
    for (Check c :
         {Check{42, 0.1f}, Check{84, 0.2f}, Check{174, 0.2f + 19.8f * 89 / 180}, Check{265, 20.0f}}) {
        s.Step(c.frame - at);
        at = c.frame;
        EXPECT_NEAR(transition->transform()->localScale().x, c.scale, 0.02f) << "frame " << c.frame;
        EXPECT_FALSE(completed);
    }
    // The fade starts as the view is full (within a frame of the float clock) and takes 0.5 s.
    const int toFade = StepsUntil(s, [&] { return s.fade->isFading(); });
    EXPECT_LE(toFade, 2);
    EXPECT_FALSE(completed);
    const int toComplete = StepsUntil(s, [&] { return completed; });
    EXPECT_NEAR(toComplete, 30, 1);
}

TEST(ParticleManager, CancellingTheManagersTweensStopsTheTransition) {
    OverlayScene s;
    s.AddPage("A");
    s.Open("A*400");
    s.Step(2);
    bool completed = false;
    s.particles->TransitionEffect([&] { completed = true; });
    s.Step(100);
    // What the portals do on target loss.
    Tweens::Cancel(s.particles->sceneObject());
    s.particles->DisconnectFromExperience();
    s.Step(300);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(s.fade->isFading());
}

TEST(ParticleManager, WithoutAScreenFadeTheTransitionCompletesWhenTheViewIsFull) {
    OverlayScene s;
    DestroyImmediate(s.fade->sceneObject());
    s.AddPage("A");
    s.Open("A*400");
    bool completed = false;
    s.particles->TransitionEffect([&] { completed = true; });
    s.Step(264);
    EXPECT_FALSE(completed);
    EXPECT_LE(StepsUntil(s, [&] { return completed; }), 2);
}

TEST(ParticleManager, ADuplicateRemovesItselfAndLeavesTheSceneManagerInPlace) {
    OverlayScene s;
    s.Open("-");
    ASSERT_EQ(ParticleManager::Instance.get(), s.particles);
    auto* second = SceneObject::Create(*s.scene, "Second");
    second->AddComponent<ParticleManager>();
    s.Step();
    EXPECT_EQ(s.engine.Find("Second"), nullptr);
    EXPECT_EQ(ParticleManager::Instance.get(), s.particles);
    DestroyImmediate(s.particles->sceneObject());
    EXPECT_EQ(ParticleManager::Instance.get(), nullptr);
}

}  // namespace
}  // namespace arbook
