/*
 * Checks what an ExperienceControl does when its page is found, lost, skipped or linked to
 * another. The fake overlays and the page's journaling experiences write into the one journal of
 * ArScene, so comparing it checks the order of calls across both. The page in charge is static
 * state, which ArScene's constructor clears, so every test builds its own scene. FakeOverlays
 * needs that scene and is built right after it.
 */
#include <gtest/gtest.h>

#include "platform/content/TypeRegistry.h"
#include "tracking/ArScene.h"
#include "tracking/FakeOverlays.h"

using namespace arbook;
using namespace arbook::testing;

using Journal = std::vector<std::string>;

TEST(ExperienceControl, EveryPageStartsLostAndTheButtonsStartHidden) {
    ArScene ar;
    FakeOverlays overlays(ar.journal, *ar.scene);
    ar.AddPage("A");
    // Open is not used here, since it would run the warm-up frame and clear the journal, losing
    // the very calls this test is about. An empty script still has replay frame 0, with nothing
    // tracked.
    ar.tracker->set_script(ArScene::Script({}));
    ar.engine.ActivateScene(*ar.scene);
    ar.engine.SetActiveScene(*ar.scene);
    EXPECT_EQ(ar.journal, Journal{"buttons.disable"}) << "created";
    ar.journal.clear();
    ar.Step();
    EXPECT_EQ(ar.journal, (Journal{"particles.disconnect", "back.disconnect", "buttons.disable",
                                   "reticle.off", "A.lost"}));
}

TEST(ExperienceControl, PageWithoutIntroTurnsEverythingOnAtItsFirstFound) {
    ArScene ar;
    FakeOverlays overlays(ar.journal, *ar.scene);
    SceneObject* page = ar.AddPage("A", {.usesReticle = true}, 2);
    // Just the first of the two experiences asks for this, so "A.on" is expected three times: once
    // in the intro-complete pass and twice in the full one.
    page->GetComponents<PageExperience>()[0]->enableOnIntroComplete = true;
    ar.Open("A A");
    ar.Step();
    EXPECT_EQ(ar.journal, (Journal{"reticle.on", "particles.connect A", "back.connect A", "buttons.disable",
                                   "A.on",  // the intro-complete pass: enableOnIntroComplete only
                                   "reticle.on", "A.on", "A.on"}));
    EXPECT_EQ(ar.log.Count("Turning on A"), 2);
    EXPECT_TRUE(ArScene::Control(page)->IntroPlayed());
    EXPECT_EQ(ExperienceControl::currentController.live(), ArScene::Control(page));
    EXPECT_EQ(ExperienceControl::lastExperience, 0);
    ar.journal.clear();
    ar.Step();
    EXPECT_TRUE(ar.journal.empty()) << "a page held in view is not started again";
}

TEST(ExperienceControl, LostPageDetachesTheOverlaysAndTellsItsExperiences) {
    ArScene ar;
    FakeOverlays overlays(ar.journal, *ar.scene);
    ar.AddPage("A", {}, 1);
    ar.Open("A -");
    ar.Step();
    // Drops the calls made when the page was found, leaving those of the loss.
    ar.journal.clear();
    ar.Step();
    EXPECT_EQ(ar.journal, (Journal{"particles.disconnect", "back.disconnect", "buttons.disable",
                                   "reticle.off", "A.lost"}));
    EXPECT_EQ(ExperienceControl::currentController.number(), 0) << "losing a page keeps it in charge";
}

TEST(ExperienceControl, BackButtonOverridePlacesTheAnchorWhileThePageIsFound) {
    ArScene ar;
    FakeOverlays overlays(ar.journal, *ar.scene);
    SceneObject* page = ar.AddPage("A");
    SceneObject* spot = SceneObject::Create(*ar.scene, "BackSpot", page->transform());
    spot->transform()->set_localPosition(Vec3(0.1f, 0.2f, 0.3f));
    spot->transform()->set_localScale(Vec3(0.5f));
    ArScene::Control(page)->backButtonAnchorOverride = spot->transform();
    ar.Open("A -");
    ar.Step();
    // The expected position is the spot's local one, although the script tracks the page at (0, 0,
    // 0.5): the page's pose is not added.
    EXPECT_NEAR(glm::distance(overlays.anchor()->position(), Vec3(0.1f, 0.2f, 0.3f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(overlays.anchor()->localScale(), Vec3(0.5f)), 0.0f, 1e-6f);
    ar.Step();
    EXPECT_NEAR(glm::length(overlays.anchor()->position()), 0.0f, 1e-6f);
}

TEST(ExperienceControl, FoundWhileTransitioningChangesNothing) {
    ArScene ar;
    FakeOverlays overlays(ar.journal, *ar.scene);
    bool transitioning = true;
    // This must come after ArScene is built, because its constructor sets the hook to null.
    ExperienceHooks::transitioning = &transitioning;
    SceneObject* page = ar.AddPage("A");
    ar.Open("A");
    ar.Step();
    EXPECT_TRUE(ar.journal.empty());
    EXPECT_FALSE(ArScene::Control(page)->IntroPlayed());
    EXPECT_TRUE(ExperienceControl::currentController.empty());
}

TEST(ExperienceControl, SkipAndTheAuthoredButtonOperationsReachTheButtons) {
    ArScene ar;
    FakeOverlays overlays(ar.journal, *ar.scene);
    SceneObject* page = ar.AddPage("A");
    ar.Open("-");
    ExperienceControl* control = ArScene::Control(page);
    EXPECT_TRUE(TypeRegistry::Invoke(*control, "TurnOnButtons"));
    EXPECT_TRUE(TypeRegistry::Invoke(*control, "TurnOffButtons"));
    // The script never shows the page, so skipping turns the experience on and marks the intro as
    // played without a found.
    control->SkipExperience();
    EXPECT_EQ(ar.journal,
              (Journal{"buttons.enable", "buttons.connect A", "buttons.disable", "buttons.disable", "A.on"}));
    EXPECT_TRUE(control->IntroPlayed());
}

TEST(ExperienceControl, WithoutOverlaysOrReticleInTheSceneTheCallsAreSkipped) {
    // There is no FakeOverlays here, so the journal holds the experience's own calls alone.
    ArScene ar;
    ar.AddPage("A");
    ar.Open("A - A");
    ar.Step(3);
    EXPECT_EQ(ar.journal, (Journal{"A.on", "A.lost", "A.on"}));
}

TEST(ExperienceControl, LinkedPageWhosePartnerIsMissingWarnsAndDoesNotShareTheIntro) {
    // B is entry 1 in the manager's list and the empty slot is entry 2. An offset of 1 therefore
    // lands on the empty slot, while 5 and -3 point to entries 6 and -2, outside the list.
    for (int numberOff : {5, -3, 1}) {
        ArScene ar;
        ar.AddPage("A");
        SceneObject* linked = ar.AddPage("B", {.linked = true, .numberOff = numberOff});
        ar.AddEmptyPageSlot();
        ar.Open("A B");
        // The first step finds A and the second finds B, which must take charge despite the
        // warning.
        ar.Step(2);
        auto warnings = ar.log.Messages(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << numberOff;
        EXPECT_NE(warnings[0].find("'B'"), std::string::npos);
        EXPECT_EQ(ExperienceControl::currentController.live(), ArScene::Control(linked));
    }
}

TEST(ExperienceControl, ClearControllerForgetsThePageInCharge) {
    ArScene ar;
    SceneObject* page = ar.AddPage("A");
    ar.Open("A");
    ar.Step();
    // Without a page in charge the check after the call would prove nothing.
    ASSERT_FALSE(ExperienceControl::currentController.empty());
    EXPECT_TRUE(TypeRegistry::Invoke(*ArScene::Control(page), "ClearController"));
    EXPECT_TRUE(ExperienceControl::currentController.empty());
}

TEST(ExperienceControl, CalledBeforeItIsCreatedItDrivesNoExperience) {
    ArScene ar;
    SceneObject* page = ar.AddPage("A");
    // Open has not run, so the scene is not yet active and its components are not created; both
    // calls must leave the experience alone.
    ArScene::Control(page)->TrackingLost();
    ArScene::Control(page)->SkipExperience();
    EXPECT_TRUE(ar.journal.empty());
}
