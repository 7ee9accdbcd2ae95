// The night sky: looking at a constellation reveals its label, sparkles and plays its sound; the
// one revealed before fades and falls silent, so one label shows at a time.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/ConstellationTrigger.h"
#include "fieldtrips/StarGaze.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/TextMesh.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Reveals constellations by calling their click action, steps time and reads label alpha, playing
// sounds and the shared `prevConstellationTrigger`. MakeConstellation builds each target with its
// gaze, label, sparkle and sound name. That static pointer ties the triggers together: a new
// reveal has to fade and silence the one it named before, and it must not carry over into another
// scene. The StarGaze tests cover the surrounding trip instead and time its way back to the book.
ConstellationTrigger* MakeConstellation(TripScene& s, const std::string& name, const std::string& sound) {
    return s.Add<ConstellationTrigger>(name, [&](ConstellationTrigger& c) {
        auto* gaze = c.sceneObject()->AddComponent<ReticleInteraction>();
        gaze->hideOnEndHovering = false;
        c.reticleInteraction = gaze;
        SceneObject* label = SceneObject::Create(name + " label", c.transform());
        c.labelText = label->AddComponent<TextMesh>();
        c.labelText->set_text(name);
        c.labelText->set_color(Color(0.9f, 0.8f, 0.3f, 1));
        c.particles = SceneObject::Create(name + " sparkle", c.transform())->AddComponent<ParticleSystem>();
        c.particles->main.playOnAwake = false;
        c.targetingAudio = sound;
    });
}

float Alpha(ConstellationTrigger* c) { return c->labelText->color().w; }

TEST(Sky, StarGazeShowsTheReticleAndTheBackButtonFadesBackToTheBook) {
    TripScene s;
    s.anchor->reticleInteraction->hideOnEndHovering = false;
    s.Add<StarGaze>("Sky", [](StarGaze&) {});
    s.Step(2);
    EXPECT_TRUE(s.reticle->isOn);
    EXPECT_TRUE(AudioManager::IsPlaying("Space"));
    s.ClickBack();
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 2), 0.5, 0.05);
}

TEST(Sky, StarGazeExitReturnsThroughTheReturnToMono) {
    TripScene s(DisplayMode::Mixed);
    auto* sky = s.Add<StarGaze>("Sky", [](StarGaze&) {});
    s.Step(2);
    sky->ExitScene();
    EXPECT_FALSE(s.anchor->sceneObject()->activeSelf());
    // In mixed mode the warning time comes on top of the half-second fade, so the expected return
    // is the sum of both.
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 8), 0.5 + StereoVRHelper::kWarningSeconds, 0.1);
}

TEST(Sky, LabelsStartTransparentInTheirOwnColour) {
    TripScene s;
    ConstellationTrigger* bear = MakeConstellation(s, "Great Bear", "Targeting");
    EXPECT_EQ(Alpha(bear), 0);
    // `defaultColor` keeps the authored alpha of 1 although the label itself is already at 0.
    // `transparentColor` differs from it in alpha alone, so fading between the two never shifts
    // the hue.
    EXPECT_EQ(bear->defaultColor, Color(0.9f, 0.8f, 0.3f, 1));
    EXPECT_EQ(bear->transparentColor, Color(0.9f, 0.8f, 0.3f, 0));
}

// A table of gazes over three constellations, each held a second and a half: after each, which
// label shows and whose sound plays.
struct Sequence {
    const char* name;
    std::vector<int> gazes;
    // Equals the last entry of `gazes`: {0, 1, 0} ends on 0, a label that has been faded out and
    // must come back.
    int shown;  // the label showing at the end
};

void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class Reveal : public ::testing::TestWithParam<Sequence> {};

TEST_P(Reveal, OneLabelShowsAtATimeTheLastGazedAt) {
    TripScene s;
    const char* sounds[] = {"Targeting", "Targeting2", "Targeting3"};
    std::vector<ConstellationTrigger*> sky = {MakeConstellation(s, "Great Bear", sounds[0]),
                                              MakeConstellation(s, "Orion", sounds[1]),
                                              MakeConstellation(s, "Swan", sounds[2])};
    s.Step();
    for (int g : GetParam().gazes) {
        // Called directly, without any head movement. The checks up to the next step run in the
        // same frame, so the pointer, the sounds and the sparkle must all change hands within this
        // call, while the labels take time.
        sky[g]->reticleInteraction->ClickAction();
        EXPECT_EQ(ConstellationTrigger::prevConstellationTrigger.get(), sky[g]);
        EXPECT_TRUE(AudioManager::IsPlaying(sounds[g]));
        EXPECT_TRUE(sky[g]->particles->isPlaying());
        for (size_t i = 0; i < sky.size(); ++i) {
            if (int(i) == g) continue;
            EXPECT_FALSE(AudioManager::IsPlaying(sounds[i])) << sounds[i];
        }
        s.StepSeconds(0.4);
        EXPECT_GT(Alpha(sky[g]), 0.3f) << "fading in, easing out";
        EXPECT_LT(Alpha(sky[g]), 1.0f);
        // Together with the 0.4 s above this makes 1.1 s, by which both the fade in and the fade
        // out must have reached their ends.
        s.StepSeconds(0.7);
        for (size_t i = 0; i < sky.size(); ++i)
            EXPECT_NEAR(Alpha(sky[i]), int(i) == g ? 1.0f : 0.0f, 1e-4f) << i;
    }
    EXPECT_EQ(ConstellationTrigger::prevConstellationTrigger.get(), sky[GetParam().shown]);
}

INSTANTIATE_TEST_SUITE_P(Sky, Reveal,
                         ::testing::Values(Sequence{"OneAfterAnother", {0, 1, 2}, 2},
                                           Sequence{"BackAndForth", {0, 1, 0}, 0},
                                           Sequence{"Single", {1}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sky, GazingAgainAtTheRevealedOneRestartsNeitherItsSoundNorItsFade) {
    TripScene s;
    ConstellationTrigger* bear = MakeConstellation(s, "Great Bear", "Targeting");
    s.Step();
    bear->reticleInteraction->ClickAction();
    s.StepSeconds(0.3);
    // Taken partway through the fade. If the second gaze started the fade over, the alpha one
    // frame later would be below this value.
    const float alpha = Alpha(bear);
    bear->reticleInteraction->ClickAction();
    s.Step();
    EXPECT_GT(Alpha(bear), alpha) << "the fade goes on from where it was";
    // Now a little over 0.55 s after the first gaze, so the sound has run out. Had the second gaze
    // at 0.3 s started it again, it would play until about 0.8 s and fail the check below.
    s.StepSeconds(0.25);  // the 0.5-s sound started once, at the first gaze
    EXPECT_FALSE(AudioManager::IsPlaying("Targeting"));
}

TEST(Sky, TheFirstRevealOfANewVisitHasNoLabelOfTheLastVisitToFade) {
    {
        // The inner block destroys this scene before the next one is made. The static pointer
        // outlives both, so it has to read as empty once its target is gone.
        TripScene first;
        ConstellationTrigger* bear = MakeConstellation(first, "Great Bear", "Targeting");
        first.Step();
        bear->reticleInteraction->ClickAction();
        first.StepSeconds(1.1);
    }
    TripScene again;
    EXPECT_FALSE(ConstellationTrigger::prevConstellationTrigger) << "what was revealed went with its scene";
    ConstellationTrigger* swan = MakeConstellation(again, "Swan", "Targeting3");
    again.Step();
    swan->reticleInteraction->ClickAction();
    again.StepSeconds(1.1);
    EXPECT_NEAR(Alpha(swan), 1, 1e-4f);
    EXPECT_TRUE(again.log.Messages(LogLevel::Error).empty());
}

}  // namespace
