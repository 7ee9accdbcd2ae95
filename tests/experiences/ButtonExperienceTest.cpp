/*
 * Checks that a button page lets one button play at a time, and that a trigger item turns on the
 * experience above it. Buttons have no sound or timing of their own, so a playing state lasts
 * until another click, a reset or target loss ends it. Hovering is simulated by setting the
 * reticle's remembered interaction and calling the hover methods directly.
 */
#include <gtest/gtest.h>

#include "experiences/ButtonExperience.h"
#include "experiences/InteractiveButton.h"
#include "experiences/InteractiveExperienceTrigger.h"
#include "experiences/PageScene.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct ButtonPage {
    PageScene s;
    ButtonExperience* experience = nullptr;
    InteractiveButton* A = nullptr;
    InteractiveButton* B = nullptr;

    ButtonPage() {
        experience = s.MakePage<ButtonExperience>("Buttons", false);
        A = s.AddItem<InteractiveButton>("A");
        B = s.AddItem<InteractiveButton>("B");
        s.page->SetActive(true);
        s.Step();
    }
};

// Playing and Idle each need both flags to agree, so they are not opposites: a button with only
// one flag set fails both.
bool Playing(const InteractiveButton* b) { return b->buttonPlaying() && b->IsTriggered(); }
bool Idle(const InteractiveButton* b) { return !b->buttonPlaying() && !b->IsTriggered(); }

}  // namespace

TEST(ButtonExperience, OneButtonPlaysAtATimeUntilResetOrTargetLoss) {
    ButtonPage p;
    EXPECT_EQ(p.A->buttonExperience.get(), p.experience);
    p.A->Clicked();
    EXPECT_TRUE(Playing(p.A));
    EXPECT_FALSE(p.s.ReticleShown());
    p.s.Step(200);
    EXPECT_TRUE(Playing(p.A)) << "a button does nothing else by itself";

    p.B->Clicked();
    EXPECT_TRUE(Idle(p.A));
    EXPECT_TRUE(Playing(p.B));
    p.B->Clicked();
    EXPECT_TRUE(Playing(p.B)) << "clicking the playing button does nothing";

    // A reset only returns the button to idle and leaves it visible, while the target loss below
    // also switches both items off.
    p.experience->ResetExperienceBehavior();
    EXPECT_TRUE(Idle(p.B));
    EXPECT_TRUE(p.B->sceneObject()->activeSelf());

    p.A->Clicked();
    p.experience->TargetLostBehavior();
    EXPECT_TRUE(Idle(p.A));
    EXPECT_FALSE(p.A->sceneObject()->activeSelf());
    EXPECT_FALSE(p.B->sceneObject()->activeSelf());
    p.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(p.A->sceneObject()->activeSelf());
    EXPECT_TRUE(p.s.ReticleShown());
}

TEST(ButtonExperience, HoverHidesTheReticleOnlyOverThePlayingButton) {
    ButtonPage p;
    p.s.reticle->previousGazeInteraction = p.B;
    p.B->Hovering();
    EXPECT_TRUE(p.s.ReticleShown());
    p.B->EndHovering();
    // Over an idle button the end of the hover clears the remembered interaction. Over the playing
    // one, below, it is kept and the reticle comes back.
    EXPECT_FALSE(p.s.reticle->previousGazeInteraction);

    p.A->Clicked();
    p.s.reticle->previousGazeInteraction = p.A;
    p.A->Hovering();
    EXPECT_FALSE(p.s.ReticleShown());
    p.A->EndHovering();
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_TRUE(p.s.reticle->previousGazeInteraction == p.A);
}

TEST(InteractiveExperienceTrigger, ClickTurnsItsExperienceOnAndItStaysTriggered) {
    PageScene s;
    auto* experience = s.MakePage<ButtonExperience>("Buttons", false);
    // Puts the trigger one level deeper than the page, so finding its experience means climbing
    // past a parent that has none.
    SceneObject* holder = PageScene::Child(s.page, "Holder");
    auto* trigger = s.AddItem<InteractiveExperienceTrigger>("Go", holder);
    auto* button = s.AddItem<InteractiveButton>("A");
    s.page->SetActive(true);
    s.Step();
    EXPECT_EQ(trigger->pageExperience.get(), experience) << "the nearest experience above";
    // Switched off first, so that finding it active after the click shows the trigger turned the
    // experience on.
    button->sceneObject()->SetActive(false);
    s.reticle->ToggleOnOff(false);

    trigger->Clicked();
    EXPECT_TRUE(trigger->IsTriggered());
    EXPECT_TRUE(button->sceneObject()->activeSelf()) << "its experience was turned on";
    s.Step(200);
    EXPECT_TRUE(trigger->IsTriggered());
    trigger->Hovering();
    EXPECT_FALSE(s.ReticleShown());
    trigger->EndHovering();
    EXPECT_TRUE(s.ReticleShown());

    trigger->TargetLost();
    EXPECT_FALSE(trigger->sceneObject()->activeSelf());
    // Target loss hides the trigger but does not clear its triggered state, unlike the buttons
    // above.
    EXPECT_TRUE(trigger->IsTriggered());
}
