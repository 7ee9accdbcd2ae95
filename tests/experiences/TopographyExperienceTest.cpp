/*
 * Drives a landscape page through turning on, being lost, being found and turning off, and watches
 * its timeline, content and sounds. LandscapePage extends SpaceScene, which supplies the engine
 * and the "Wind" and "Chime" items named here. Timeline and volume changes advance only while
 * frames are stepped, so the expected positions follow from the seconds stepped.
 */
#include <gtest/gtest.h>

#include "SpaceScene.h"
#include "experiences/TopographyExperience.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelineAsset.h"
#include "platform/timeline/TimelinePlayer.h"

namespace arbook {
namespace {

using testing::SpaceScene;

class LandscapePage : public SpaceScene {
public:
    LandscapePage() {
        SceneObject* page = Make("Page");
        content = Make("Content", Make("Landscape", page));
        player = page->AddComponent<TimelinePlayer>();
        player->playOnAwake = false;
        player->set_asset(TimelineAsset::Read(nlohmann::json::parse(R"({"duration": 10, "tracks": []})"),
                                              "t.timeline.json", nullptr));
        experience = page->AddComponent<TopographyExperience>();
        experience->ambiance = "Wind";
        experience->ding = "Chime";
        // Volume changes take one second, which the halfway check below relies on.
        experience->changeTime = 1;
        experience->experience = player;
        experience->ReloadContentObjects();
    }
    // The item is dereferenced unchecked, so "Wind" must be in the catalogue.
    AudioItem& Wind() { return *AudioManager::GetAudioItem("Wind"); }
    SceneObject* content = nullptr;
    TimelinePlayer* player = nullptr;
    TopographyExperience* experience = nullptr;
};

TEST(TopographyExperience, TurningOnShowsTheLandscapeAndPlaysItsSequence) {
    LandscapePage p;
    p.experience->TurnOnExperience();
    EXPECT_TRUE(p.content->activeSelf());
    EXPECT_TRUE(p.player->isPlaying());
}

// Loss and turning off differ: the first keeps the timeline's position for the next turn-on, the
// second goes back to 0.
TEST(TopographyExperience, ALostPagePausesTheSequenceWhereItWasAndTurningOffStopsIt) {
    LandscapePage p;
    p.experience->TurnOnExperience();
    p.experience->PlayAmbiance();
    int killed = 0;
    // The counter goes in as a parameter because a coroutine keeps its parameters in its own
    // frame, while captures would die with the temporary lambda. The loop never ends by itself, so
    // only the scheduler can end it.
    RoutineScheduler::Instance().Run([](int* k) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++*k;
        }
    }(&killed));
    p.StepSeconds(2);
    p.experience->TargetLost();
    EXPECT_FALSE(p.content->activeSelf());
    EXPECT_TRUE(p.player->isPaused());
    EXPECT_NEAR(p.player->time(), 2.0, 0.02);
    EXPECT_FALSE(AudioManager::IsPlaying("Wind"));
    EXPECT_EQ(RoutineScheduler::Instance().count(), 0) << "every routine of the scheduler ends";
    p.experience->TurnOnExperience();
    p.Step();
    // The tolerance covers the one frame stepped since resuming.
    EXPECT_NEAR(p.player->time(), 2.0, 0.03) << "found again: on from where it was";
    p.experience->TurnOffExperience();
    EXPECT_FALSE(p.player->isPlaying());
    EXPECT_EQ(p.player->time(), 0);
    EXPECT_FALSE(p.content->activeSelf());
}

TEST(TopographyExperience, TheAmbianceStartsOnceChimesTakeTheirPitchAndVolumeChangesOverTime) {
    LandscapePage p;
    p.experience->PlayAmbiance();
    p.experience->PlayAmbiance();
    // Two calls, one voice: the second finds the ambiance already playing.
    EXPECT_EQ(p.engine.Service<AudioService>().mixer().soundingCount(), 1);
    p.experience->Ding(2.0f);  // the half-second chime an octave up is over in a quarter second
    p.StepSeconds(0.2);
    EXPECT_TRUE(AudioManager::IsPlaying("Chime"));
    p.StepSeconds(0.1);
    EXPECT_FALSE(AudioManager::IsPlaying("Chime"));
    p.experience->ChangeAmbianceVolume(0.2f);
    p.StepSeconds(0.5);
    // Halfway from 1 to 0.2 is 0.6.
    EXPECT_NEAR(p.Wind().volume(), 0.6f, 0.02f);
    p.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(p.Wind().volume(), 0.2f);
    // An unknown id is reported and must not be followed as an item.
    p.experience->VolumeOverTime(1, "Nowhere");
    EXPECT_TRUE(
        p.log.Contains("TopographyExperience on 'Page': no audio item \"Nowhere\" to change the volume of"));
}

}  // namespace
}  // namespace arbook
