/*
 * Plays the science page through: a click moves the professor to the anchor and starts the
 * timeline, losing the target moves it back, and a reset stops the timeline and hides it. Each
 * test builds its own page, which is wired while inactive and then switched on, so the components
 * find their references already set.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "experiences/InteractiveSciencePopup.h"
#include "experiences/PageScene.h"
#include "experiences/ScienceExperience.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct SciencePage {
    PageScene s;
    ScienceExperience* experience = nullptr;
    InteractiveSciencePopup* item = nullptr;
    TimelinePlayer* director = nullptr;
    Transform* professor = nullptr;
    Transform* anchor = nullptr;

    SciencePage() {
        experience = s.MakePage<ScienceExperience>("Science", false);
        director = PageScene::Child(s.page, "Director")->AddComponent<TimelinePlayer>();
        // Off, so a playing director can only come from a click.
        director->playOnAwake = false;
        experience->playableDirector = director;
        // One second long and without tracks: it can play and end but moves nothing, so changes of
        // position come from the components.
        experience->scienceTimeline = TimelineAsset::Read(
            nlohmann::json::parse(R"({"duration": 1, "tracks": []})"), "science.timeline.json", nullptr);
        professor = PageScene::Child(s.page, "Professor")->transform();
        professor->set_position(Vec3(1, 0, 0));
        anchor = PageScene::Child(s.page, "Anchor")->transform();
        anchor->set_position(Vec3(0, 0, 3));
        item = s.AddItem<InteractiveSciencePopup>("Start");
        item->professor = professor;
        item->professorAnchor = anchor;
        s.page->SetActive(true);
        // Lets the components start and record the professor's original position before a test
        // clicks.
        s.Step();
    }
};

}  // namespace

TEST(ScienceExperience, ClickMovesThePresenterToTheAnchorAndPlaysTheScienceTimeline) {
    SciencePage p;
    // The page above sets none of these links; the components have to find each other.
    EXPECT_EQ(p.experience->sciencePopup.get(), p.item);
    EXPECT_EQ(p.item->pageExperience.get(), p.experience);
    EXPECT_EQ(p.item->playableDirector.get(), p.director);
    EXPECT_EQ(p.item->professorPositionOrig, Vec3(1, 0, 0));

    p.item->Clicked();
    EXPECT_EQ(p.professor->position(), Vec3(0, 0, 3));
    EXPECT_TRUE(p.director->isPlaying());
    EXPECT_EQ(p.director->asset, p.experience->scienceTimeline);
    EXPECT_FALSE(p.s.ReticleShown());
    p.s.Step(90);
    EXPECT_EQ(p.professor->position(), Vec3(0, 0, 3)) << "stays at the anchor after the timeline";
}

TEST(ScienceExperience, TargetLossReturnsThePresenterAndResetStopsTheTimelineAndHidesIt) {
    SciencePage p;
    p.item->Clicked();
    p.s.Step(10);
    p.experience->TargetLostBehavior();
    EXPECT_EQ(p.professor->position(), Vec3(1, 0, 0));

    // A second click works after the loss and sets the timeline going again for the reset to stop.
    p.item->Clicked();
    p.experience->ResetExperienceBehavior();
    EXPECT_FALSE(p.director->isPlaying());
    EXPECT_FALSE(p.professor->sceneObject()->activeSelf());
}

TEST(ScienceExperience, TurnsItsItemOnAndOffWithoutTouchingTheReticle) {
    SciencePage p;
    // Both starting states are tried, because code that forced the reticle on or off would go
    // unnoticed in one of them.
    for (bool shown : {true, false}) {
        p.s.reticle->ToggleOnOff(shown);
        p.experience->TurnOffExperienceBehavior();
        EXPECT_FALSE(p.item->sceneObject()->activeSelf());
        p.experience->TurnOnExperienceBehavior();
        EXPECT_TRUE(p.item->sceneObject()->activeSelf());
        p.experience->TargetFoundBehavior();
        p.experience->TargetLostBehavior();
        EXPECT_EQ(p.s.ReticleShown(), shown);
    }
}
