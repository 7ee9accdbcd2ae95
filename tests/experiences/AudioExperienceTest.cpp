/*
 * Checks an audio page by calling its items and its experience directly, then reading the playing
 * sound, outlines, reticle and routine count. The fixture fills the page while it is inactive,
 * activates it and steps one frame, so its tests begin with wired, idle items. State that changes
 * inside a click is checked without a step, and state that depends on the sound's length is
 * awaited frame by frame. The last test shares one scene between a model page and a sound page,
 * because their routines run on the same scheduler.
 */
#include <gtest/gtest.h>

#include <string>

#include "experiences/AudioExperience.h"
#include "experiences/InteractiveAudio.h"
#include "experiences/InteractiveModel.h"
#include "experiences/ModelExperience.h"
#include "experiences/PageScene.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct AudioPage {
    PageScene s;
    AudioExperience* experience = nullptr;
    InteractiveAudio* X = nullptr;
    InteractiveAudio* Y = nullptr;

    AudioPage() {
        experience = s.MakePage<AudioExperience>("Sounds", false);
        X = Add("X", "Long");
        Y = Add("Y", "Short");
        s.page->SetActive(true);
        // Nothing here assigns the items' audioExperience or pageExperience. The first test relies
        // on activation and this frame having set them.
        s.Step();
    }
    InteractiveAudio* Add(const std::string& name, const std::string& audio) {
        auto* item = s.AddItem<InteractiveAudio>(name);
        item->audioID = audio;
        return item;
    }
};

// Has no exit of its own, so when the counter stops the routine must have been killed. The counter
// belongs to the caller and must outlive the routine.
Routine Forever(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame{};
    }
}

}  // namespace

TEST(AudioExperience, ClickPlaysTheSoundHidingTheOutlinesUntilItEnds) {
    AudioPage p;
    EXPECT_EQ(p.X->audioExperience.get(), p.experience);
    EXPECT_EQ(p.X->pageExperience.get(), p.experience);
    p.Y->Clicked();
    EXPECT_TRUE(AudioManager::IsPlaying("Short"));
    EXPECT_TRUE(p.Y->audioPlaying());
    EXPECT_TRUE(p.Y->IsTriggered());
    EXPECT_FALSE(p.X->outline()->activeSelf());
    EXPECT_FALSE(p.Y->outline()->activeSelf());
    EXPECT_FALSE(p.s.ReticleShown());

    const int frames = p.s.StepUntil([&] { return !p.Y->audioPlaying(); });
    // Counted from the click, so 28 to 32 frames pass for the short sound.
    EXPECT_NEAR(frames, 30, 2);
    EXPECT_FALSE(p.Y->IsTriggered());
    EXPECT_TRUE(p.X->outline()->activeSelf());
    EXPECT_TRUE(p.Y->outline()->activeSelf());
    EXPECT_TRUE(p.s.ReticleShown());
}

TEST(AudioExperience, ClickingThePlayingItemDoesNothingAndAnotherStopsTheFirstSoundBeforeItsOwn) {
    AudioPage p;
    p.X->Clicked();
    p.s.Step(10);
    p.X->Clicked();
    EXPECT_TRUE(p.X->audioPlaying());
    EXPECT_TRUE(AudioManager::IsPlaying("Long"));
    // IsPlaying would also be true for a restarted sound, so the routine count is what tells a
    // restart from an ignored click.
    EXPECT_EQ(p.s.scheduler().count(), 1) << "no second PlayAudio";

    p.Y->Clicked();
    // No frame has passed since the click, so the switch from one sound to the other happens
    // within Clicked().
    EXPECT_FALSE(AudioManager::IsPlaying("Long"));
    EXPECT_FALSE(p.X->audioPlaying());
    EXPECT_TRUE(AudioManager::IsPlaying("Short"));
    EXPECT_TRUE(p.Y->audioPlaying());
    EXPECT_FALSE(p.X->outline()->activeSelf());
}

TEST(AudioExperience, MissingAudioItemReturnsToIdleAtOnce) {
    AudioPage p;
    p.X->audioID = "Missing";
    p.X->Clicked();
    EXPECT_FALSE(p.X->audioPlaying());
    EXPECT_FALSE(p.X->IsTriggered());
    EXPECT_TRUE(p.X->outline()->activeSelf());
    EXPECT_TRUE(p.s.log.ContainsSubstring("\"Missing\" not found"));
}

TEST(AudioExperience, TargetLossStopsTheSoundAndHidesEveryItem) {
    AudioPage p;
    p.X->Clicked();
    p.experience->TargetLostBehavior();
    EXPECT_FALSE(AudioManager::IsPlaying("Long"));
    EXPECT_FALSE(p.X->sceneObject()->activeSelf());
    EXPECT_FALSE(p.Y->sceneObject()->activeSelf());
    p.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(p.X->sceneObject()->activeSelf());
    EXPECT_FALSE(p.X->audioPlaying());
}

// Turning one item off ends every routine on the shared scheduler, whoever started it.
TEST(AudioExperience, TurningAnItemOffKillsTheRoutinesOfOtherItemsAndExperiences) {
    PageScene s;
    auto* models = s.MakePage<ModelExperience>("Models", false);
    auto* model = s.AddItem<InteractiveModel>("Dino");
    model->model = PageScene::Child(model->sceneObject(), "DinoModel");
    model->audioID = "Long";
    // Gives the model a second routine, RotateModel, beside PlayModel.
    model->spin = true;
    auto* sounds = s.MakePage<AudioExperience>("Sounds", false);
    auto* sound = s.AddItem<InteractiveAudio>("Drum");
    sound->audioID = "Short";
    models->sceneObject()->SetActive(true);
    sounds->sceneObject()->SetActive(true);
    s.Step();

    int otherFrames = 0;
    s.scheduler().Run(Forever(&otherFrames));
    model->Clicked();
    // Waits until the grow-in tween is over before counting routines.
    s.StepUntil([&] { return model->scaleTween() == 0; });
    sound->Clicked();
    ASSERT_EQ(s.scheduler().count(), 4) << "RotateModel, PlayModel, PlayAudio and the other routine";

    s.StepUntil([&] { return !sound->audioPlaying(); });
    // The finished sound turned its item off, which took the other three routines with it.
    EXPECT_EQ(s.scheduler().count(), 0);
    const int frozen = otherFrames;
    const Quaternion pose = model->model->transform()->localRotation();
    s.Step(150);  // well past the end of the model's narration
    EXPECT_EQ(otherFrames, frozen);
    EXPECT_EQ(model->model->transform()->localRotation(), pose) << "its spin was killed";
    EXPECT_TRUE(model->modelPlaying()) << "its PlayModel was killed: nothing returns it to idle";
    EXPECT_TRUE(model->model->activeSelf());

    // And the other way round: a model's turn-off ends a playing sound's routine.
    sound->Clicked();
    models->ResetExperienceBehavior();
    EXPECT_EQ(s.scheduler().count(), 0);
    // Twice the roughly 30 frames the short sound lasts, so a living PlayAudio would have finished
    // by now.
    s.Step(60);
    EXPECT_TRUE(sound->audioPlaying()) << "its PlayAudio was killed";
}
