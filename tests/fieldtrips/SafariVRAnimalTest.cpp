// The safari: the binoculars frame in mono mode only, and the animals that perform when gazed
// at, one at a time: the call, the guide's line, the clips in order, back to idle.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/SafariVRAnimal.h"
#include "fieldtrips/SafariVRExperience.h"
#include "platform/timeline/Animation.h"
#include "platform/timeline/AnimationClip.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The clips carry no curves, since the tests look only at which name is playing. Length and wrap
// mode are all that shape the timing.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float seconds,
                                    AnimationClip::Wrap wrap = AnimationClip::Wrap::Once) {
    return std::make_shared<AnimationClip>(name, seconds, wrap, std::vector<CurveBinding>{});
}

class Safari : public ::testing::Test {
protected:
    // The name doubles as the id of the animal's call, and "Guide" plus the name as that of the
    // guide's line. The trip's audio catalogue has these for Lion and Zebra only, so a new animal
    // needs its items added there.
    SafariVRAnimal* MakeAnimal(const std::string& name, std::vector<std::shared_ptr<AnimationClip>> clips) {
        return s.Add<SafariVRAnimal>(name, [&](SafariVRAnimal& a) {
            a.sceneObject()->AddComponent<ReticleInteraction>();
            auto* animation = a.sceneObject()->AddComponent<Animation>();
            animation->playAutomatically = false;
            a.animalAnimation = animation;
            a.idleAnimationClip = Clip("Idle", 2, AnimationClip::Wrap::Loop);
            a.activeAnimationClips = std::move(clips);
            a.animalAudio = name;
            a.guideAudio = "Guide" + name;
        });
    }
    static bool Playing(SafariVRAnimal* a, const std::string& clip) {
        return a->animalAnimation->IsPlaying(clip);
    }
    // Fires the click directly, without the time a real gaze takes to fill, so the seconds in the
    // tests count from this call.
    static void Gaze(SafariVRAnimal* a) { a->reticleInteraction->ClickAction(); }

    TripScene s;
};

struct ModeCase {
    DisplayMode mode;
    bool binoculars;
};

// Has no scene member, unlike Safari, because the display mode is fixed when a TripScene is built
// and each case needs its own.
class SafariFrame : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SafariFrame, TheBinocularsFrameShowsInMonoModeOnly) {
    TripScene s(GetParam().mode);
    SceneObject* border = SceneObject::Create("Binoculars");
    auto* safari =
        s.Add<SafariVRExperience>("Safari", [&](SafariVRExperience& e) { e.binocularsBorder = border; });
    s.Step(2);
    EXPECT_EQ(border->activeSelf(), GetParam().binoculars);
    EXPECT_TRUE(AudioManager::IsPlaying("SafariMusic"));
    EXPECT_TRUE(s.anchor->isShowing);
    (void)safari;
}

INSTANTIATE_TEST_SUITE_P(Modes, SafariFrame,
                         ::testing::Values(ModeCase{DisplayMode::Mono, true},
                                           ModeCase{DisplayMode::Headset, false},
                                           ModeCase{DisplayMode::Mixed, false}),
                         [](const auto& info) { return std::string(ModeName(info.param.mode)); });

TEST_F(Safari, TheBackButtonFadesTheMusicAndReturnsToTheBook) {
    s.Add<SafariVRExperience>("Safari", [](SafariVRExperience&) {});
    s.Step(2);
    s.ClickBack();
    // Checked with no frame in between: music that has begun to fade out already counts as not
    // playing.
    EXPECT_FALSE(AudioManager::IsPlaying("SafariMusic"));
    EXPECT_GT(s.StepUntilActive("AR_Main", 2), 0);
}

// Rear (1 s), Shake (0.3 s, shorter than the cross-fade) and Bow (1 s): Rear at once, Shake and Bow
// together half a second later, idle at one second; the call at 0.5 s, the guide's line at 1 s,
// the animal free again when the line has played out.
TEST_F(Safari, AGazedAnimalCallsThenTheGuideSpeaksWhileItPlaysItsClipsInOrderBackToIdle) {
    SafariVRAnimal* lion = MakeAnimal("Lion", {Clip("Rear", 1), Clip("Shake", 0.3f), Clip("Bow", 1)});
    s.Step();
    EXPECT_TRUE(Playing(lion, "Idle")) << "idle from the start";
    Gaze(lion);
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), lion);
    struct At {
        double seconds;
        const char* clip;
        bool call, guide;
    };
    // Each moment lies well between two changes, so a frame more or less does not matter. The
    // half-second call runs from 0.5 to 1.0 s and the guide's line from 1.0 to 2.5 s, hence one
    // sound at a time.
    const At timeline[] = {{0.25, "Rear", false, false},
                           {0.75, "Bow", true, false},
                           {1.25, "Idle", false, true},
                           {2.0, "Idle", false, true}};
    double t = 0;
    for (const At& at : timeline) {
        SCOPED_TRACE(at.seconds);
        // The table holds times since the gaze, so only the difference from the last row is
        // stepped.
        s.StepSeconds(at.seconds - t);
        t = at.seconds;
        EXPECT_TRUE(Playing(lion, at.clip));
        EXPECT_EQ(AudioManager::IsPlaying("Lion"), at.call);
        EXPECT_EQ(AudioManager::IsPlaying("GuideLion"), at.guide);
        EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), lion);
    }
    // The line starts at 1 s and lasts 1.5 s, so the animal is free at 2.5 s. With t at 2.0 this
    // steps 0.55 s, to just after that.
    s.StepSeconds(0.5 + 0.5 + TripBook::kGuideSeconds - t + 0.05);
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), nullptr) << "free once the guide's line is over";
}

TEST_F(Safari, GazingAtThePerformingAnimalAgainChangesNothing) {
    SafariVRAnimal* lion = MakeAnimal("Lion", {Clip("Rear", 1)});
    s.Step();
    Gaze(lion);
    s.StepSeconds(0.4);
    Gaze(lion);
    // Now 0.55 s after the first gaze, where the call has just begun. Had the second gaze
    // restarted the performance, the call would wait until 0.9 s.
    s.StepSeconds(0.15);
    EXPECT_TRUE(AudioManager::IsPlaying("Lion")) << "the call keeps its time, not delayed by the second gaze";
    // Reaches 2.55 s, after the line's end at 2.5 s. A performance restarted at 0.4 s would hold
    // the animal until 2.9 s.
    s.StepSeconds(0.5 + TripBook::kGuideSeconds);
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), nullptr);
    Gaze(lion);
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), lion) << "and it can be gazed at again";
}

TEST_F(Safari, AnotherAnimalTakesOverAndTheFirstFadesBackToIdleWithItsSounds) {
    SafariVRAnimal* lion = MakeAnimal("Lion", {Clip("Rear", 3)});
    SafariVRAnimal* zebra = MakeAnimal("Zebra", {Clip("Kick", 3)});
    s.Step();
    Gaze(lion);
    // The lion's line began at 1.0 s, so the zebra interrupts it while it is being spoken.
    s.StepSeconds(1.1);
    ASSERT_TRUE(AudioManager::IsPlaying("GuideLion"));
    Gaze(zebra);
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), zebra);
    EXPECT_TRUE(Playing(lion, "Idle"));
    EXPECT_TRUE(Playing(zebra, "Kick"));
    EXPECT_FALSE(AudioManager::IsPlaying("Lion"));
    EXPECT_FALSE(AudioManager::IsPlaying("GuideLion")) << "fading out over half a second";
    // The lion's line would have ended 1.4 s after the zebra's gaze. Two seconds go past that
    // moment, yet stay inside the 2.5 s of the zebra's own turn, so a release left over from the
    // lion would show here.
    s.StepSeconds(2);
    EXPECT_TRUE(Playing(lion, "Idle")) << "its performance does not go on";
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), zebra)
        << "the lion's sounds no longer free the zebra";
    s.StepSeconds(0.6);
    EXPECT_EQ(SafariVRAnimal::currentSafariVRAnimal.get(), nullptr) << "the zebra's own line has played out";
}

}  // namespace
