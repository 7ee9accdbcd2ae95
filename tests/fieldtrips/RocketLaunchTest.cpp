// The rockets of the launch trip: one shaken on its pad and flown, and one launched by its
// animator with smoke, flames and three sounds.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/FutureRocketLaunch.h"
#include "fieldtrips/RocketLaunch.h"
#include "platform/content/AssetDatabase.h"
#include "platform/core/Random.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/timeline/AnimationClip.h"
#include "platform/timeline/Animator.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Gives the roll in degrees with a sign, so that leaning to either side can be compared with zero:
// 359.5 becomes -0.5, while 0.5 stays as it is.
float Roll(const Transform* t) {
    float z = Quat::ToEuler(t->rotation()).z;
    return z > 180 ? z - 360 : z;
}

// The component sits on the pad, and the rocket is its child. Shaking and flight are read from the
// child's roll and local height, apart from the pad's own position.
struct PadRocket {
    RocketLaunch* launch;
    Transform* rocket;
};

// Rocket is assigned before the component wakes, as Add runs the lambda while the object is
// inactive. One frame passes before the pair is returned, so no test shakes or launches in the
// frame of creation.
PadRocket MakePadRocket(TripScene& s) {
    PadRocket p{};
    p.launch = s.Add<RocketLaunch>("Pad", [&](RocketLaunch& r) {
        r.transform()->set_localPosition(Vec3(1, 0, 5));
        r.Rocket = SceneObject::Create("Rocket", r.transform());
        p.rocket = r.Rocket->transform();
    });
    s.Step();
    return p;
}

TEST(PadRocket, AShakeRocksItToEitherSideOfUprightATenthOfASecondASwing) {
    TripScene s;
    // A fixed seed makes every run the same, and the checks below still allow a range for each
    // swing instead of one exact angle.
    Random::InitState(3);
    PadRocket p = MakePadRocket(s);
    p.launch->Shake();
    for (int swing = 0; swing < 6; ++swing) {
        SCOPED_TRACE(swing);
        s.Step(6);  // a swing ends every 0.1 s
        const float roll = Roll(p.rocket);
        // Even swings end between 0 and 1 degree, odd ones between -1 and 0. The small margin is
        // for rounding where a swing ends right at a limit.
        if (swing % 2 == 0) {
            EXPECT_GE(roll, -1e-3f);
            EXPECT_LE(roll, 1 + 1e-3f);
        } else {
            EXPECT_GE(roll, -1 - 1e-3f);
            EXPECT_LE(roll, 1e-3f);
        }
    }
}

TEST(PadRocket, ALaunchDuringTheShakeStraightensItAtOnceThenFliesItUpSlowlyAtFirst) {
    TripScene s;
    PadRocket p = MakePadRocket(s);
    p.launch->shakeMultiplier = 5;
    p.launch->Shake();
    // Nine frames are 0.15 s, which is half-way through the second swing, so the launch interrupts
    // a movement instead of falling between two.
    s.Step(9);
    p.launch->Launch();
    s.Step(6);
    EXPECT_NEAR(Roll(p.rocket), 0, 1e-3f) << "upright 0.1 s later";
    // Counted from the end of the 0.1 s straightening. Half-way through a ten-second flight the
    // quartic curve gives 0.5 to the fourth power, 0.0625, so 0.625 of the 10 units. The height
    // grows by about 0.5 a second here, so the tolerance forgives a little under a tenth of a
    // second.
    s.StepSeconds(5);
    EXPECT_NEAR(p.rocket->localPosition().y, 10 * 0.0625f, 0.05f)
        << "quartic ease-in: a sixteenth at half time";
    s.StepSeconds(5.1);
    EXPECT_NEAR(p.rocket->localPosition().y, 10, 1e-3f) << "flySpeed x 10";
    EXPECT_NEAR(Roll(p.rocket), 0, 1e-3f) << "no more shaking";
}

TEST(PadRocket, DisabledItIsBackOnThePad) {
    TripScene s;
    PadRocket p = MakePadRocket(s);
    p.launch->Launch();
    s.StepSeconds(3);
    // Moves the pad itself away by hand. The flight moves only the child, so without this the
    // position check would hold even if disabling restored nothing.
    p.launch->transform()->set_localPosition(Vec3(9, 9, 9));
    p.launch->sceneObject()->SetActive(false);
    EXPECT_EQ(p.launch->transform()->localPosition(), Vec3(1, 0, 5));
    // Read after the disabling and compared with itself ten frames later: three seconds into the
    // flight, a tween still running would have raised it.
    const float y = p.rocket->localPosition().y;
    s.Step(10);
    EXPECT_EQ(p.rocket->localPosition().y, y) << "its tweens are cancelled";
}

class Future : public ::testing::Test {
protected:
    // Without an animator the anim field stays unset, which is the case where Launch must do
    // nothing. The three sounds come from different files, so the source's clip tells which stage
    // the rocket has reached.
    FutureRocketLaunch* MakeRocket(bool withAnimator) {
        auto clip = [](const char* file) { return AssetDatabase::Get().Load<AudioClip>(file); };
        // A source that is live before the rocket asks it to play.
        auto* speaker = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
        speaker->set_playOnAwake(false);
        return s.Add<FutureRocketLaunch>("Rocket", [&](FutureRocketLaunch& r) {
            Transform* t = r.transform();
            t->set_position(Vec3(2, 0, 6));
            // Each smoke starts inactive and does not play by itself, so whatever the tests find
            // shown or playing was switched on by the rocket.
            auto smoke = [&](const char* name) {
                auto* ps = SceneObject::Create(name, t)->AddComponent<ParticleSystem>();
                ps->main.playOnAwake = false;
                ps->sceneObject()->SetActive(false);
                return ps;
            };
            r.MainSmoke = smoke("MainSmoke");
            r.MainSmoke2 = smoke("MainSmoke2");
            r.BottomSmoke = smoke("BottomSmoke");
            r.BottomSmoke2 = smoke("BottomSmoke2");
            r.thrusterSmoke = {smoke("ThrusterSmoke1"), smoke("ThrusterSmoke2")};
            SceneObject* flame = SceneObject::Create("Flame", t);
            flame->SetActive(false);
            r.thrusters = {flame};
            r.audioSource = speaker;
            r.spawnSFX = clip("audio/clips/short.wav");
            r.launchBuildUpSFX = clip("audio/clips/loop.wav");
            r.LaunchSFX = clip("audio/clips/guide.wav");
            if (withAnimator) {
                auto* animator = r.sceneObject()->AddComponent<Animator>();
                // The Lift clip has no curves and so moves nothing. The test can place the rocket
                // by hand without the animation overriding it.
                animator->triggers.push_back(AnimatorTrigger{
                    "Launch",
                    std::make_shared<AnimationClip>("Lift", 4.0f, AnimationClip::Wrap::ClampForever,
                                                    std::vector<CurveBinding>{}),
                    0.25f, false});
                r.anim = animator;
            }
        });
    }
    // Quarter-second steps make the 29 s build-up 116 steps instead of 1740 frames. The count is
    // cut to a whole number, so pass multiples of 0.25; anything beyond the last full step is
    // dropped.
    void StepLong(double seconds) {
        for (int i = 0; i < int(seconds / 0.25); ++i) s.engine.Step(0.25);
    }
    TripScene s;
};

TEST_F(Future, EnabledItShowsItsIdleSmokeAndPlaysTheSpawnSoundAMomentLater) {
    FutureRocketLaunch* r = MakeRocket(true);
    // No frame has run yet: the idle smoke has to be on as soon as the rocket is enabled.
    // MainSmoke2 is left off until the take-off.
    EXPECT_TRUE(r->MainSmoke->sceneObject()->activeSelf());
    EXPECT_TRUE(r->BottomSmoke->sceneObject()->activeSelf());
    EXPECT_TRUE(r->thrusterSmoke[1]->sceneObject()->activeSelf());
    EXPECT_FALSE(r->MainSmoke2->sceneObject()->activeSelf());
    EXPECT_EQ(r->audioSource->clip(), r->spawnSFX);
    EXPECT_TRUE(r->audioSource->isPlaying()) << "waiting its 0.15 s";
}

TEST_F(Future, WithoutAnAnimatorLaunchDoesNothing) {
    FutureRocketLaunch* r = MakeRocket(false);
    s.Step();
    r->Launch();
    EXPECT_FALSE(r->thrusterSmoke[0]->isPlaying());
    EXPECT_EQ(r->audioSource->clip(), r->spawnSFX) << "no build-up sound";
    // Goes past the 29 s mark, so a take-off that was merely scheduled would show its flames and
    // smoke by now.
    StepLong(31);
    EXPECT_FALSE(r->thrusters[0]->activeSelf());
    EXPECT_FALSE(r->MainSmoke->isPlaying());
}

TEST_F(Future, ALaunchBuildsUpForTwentyNineSecondsThenTakesOffAndKeepsRisingUntilReset) {
    FutureRocketLaunch* r = MakeRocket(true);
    s.Step();
    r->Launch();
    EXPECT_TRUE(r->thrusterSmoke[0]->isPlaying());
    EXPECT_EQ(r->audioSource->clip(), r->launchBuildUpSFX);
    EXPECT_FLOAT_EQ(r->audioSource->volume(), 0.2f);
    // Stops one quarter step short of 29 s; the two steps that follow reach 29.25 s and cross the
    // take-off.
    StepLong(28.75);
    EXPECT_FALSE(r->thrusters[0]->activeSelf()) << "not yet";
    StepLong(0.5);
    EXPECT_EQ(r->anim->currentClip(), "Lift") << "the animator's Launch trigger";
    EXPECT_TRUE(r->thrusters[0]->activeSelf());
    // At take-off the flames replace the thruster smoke, which goes off as a whole object, while
    // all four main and bottom smokes play.
    EXPECT_FALSE(r->thrusterSmoke[0]->sceneObject()->activeSelf());
    for (auto* smoke : {r->MainSmoke.get(), r->MainSmoke2.get(), r->BottomSmoke.get(), r->BottomSmoke2.get()})
        EXPECT_TRUE(smoke->isPlaying()) << smoke->sceneObject()->name();
    EXPECT_EQ(r->audioSource->clip(), r->LaunchSFX);
    EXPECT_FLOAT_EQ(r->audioSource->volume(), 1.0f);

    r->transform()->set_position(Vec3(2.5f, 3, 6.5f));  // where the take-off animation left it
    // Its x of 2 differs from the current 2.5, so the checks can tell that rising takes x from
    // initialPos but goes on from the current height of 3.
    r->initialPos = Vec3(2, 0, 6);
    r->KeepRising();
    EXPECT_FALSE(r->anim->enabled());
    s.StepSeconds(2);
    // Two seconds at 1.5 units a second add 3 units. One frame's rise is 0.025, so the tolerance
    // covers being a single frame off.
    EXPECT_NEAR(r->transform()->position().y, 3 + 2 * 1.5f, 0.03f);
    EXPECT_FLOAT_EQ(r->transform()->position().x, 2) << "straight above where it took off";
    // Undoes what take-off and rising changed: the place, the flames, the disabled animator and
    // the rising flag. It also hides the rocket.
    r->ResetPos();
    EXPECT_EQ(r->transform()->position(), Vec3(2, 0, 6));
    EXPECT_FALSE(r->thrusters[0]->activeSelf());
    EXPECT_FALSE(r->sceneObject()->activeSelf());
    EXPECT_TRUE(r->anim->enabled());
    EXPECT_FALSE(r->rising);
}

}  // namespace
