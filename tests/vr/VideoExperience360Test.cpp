// From a page into the 360 video scene: the portals, the hand-over of the video and its yaw, the
// transition in each display mode, GoStraightToVR, and clicks that come while a transition runs.

#include <gtest/gtest.h>

#include "PortalPage.h"
#include "vr/InteractiveVideo360.h"
#include "vr/Video360SceneManager.h"
#include "vr/VideoExperience360.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Puts a VideoExperience360 and two portals on the base scene's page. The portals differ in
// address and yaw (A 30, B -45), so the values handed over tell a test which of them was used.
// Every field is filled before the page is switched on, because components read their fields when
// they wake.
class Page360 : public ArPortalScene {
public:
    Page360(DisplayMode mode, bool particles, bool goStraight = false)
        : ArPortalScene(mode, particles, {"360Video"}) {
        // The handed-over video is static and outlives a scene, so whatever an earlier test left
        // is replaced before this page starts.
        Video360SceneManager::HandOver(std::string());
        experience = page->AddComponent<VideoExperience360>();
        experience->vrWarningScreen = warning;
        experience->GoStraightToVR = goStraight;
        A = AddPortal("A", "360/a", 30);
        B = AddPortal("B", "360/b", -45);
        page->SetActive(true);
    }
    InteractiveVideo360* AddPortal(const std::string& name, const std::string& address, float yaw) {
        SceneObject* o = SceneObject::Create(name, page->transform());
        o->AddComponent<BoxCollider>()->set_enabled(false);
        auto* portal = o->AddComponent<InteractiveVideo360>();
        portal->videoPath = address;
        portal->correctiveRotation = yaw;
        return portal;
    }
    int Teleports() const { return int(std::count(journal.begin(), journal.end(), "teleport")); }

    VideoExperience360* experience = nullptr;
    InteractiveVideo360* A = nullptr;
    InteractiveVideo360* B = nullptr;
};

struct ModeCase {
    const char* name;
    DisplayMode mode;
    bool particles;
    // Steps of 1/60 s from the click until 360Video is the active scene; the test allows three
    // either way.
    int framesToLoad;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class Portal360 : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Portal360, HandsOverItsVideoAndYawAndLoadsTheSceneOnceTheScreenIsOpaque) {
    const ModeCase& c = GetParam();
    Page360 ar(c.mode, c.particles);
    ar.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(ar.Gazeable("A"));
    EXPECT_TRUE(ar.Gazeable("B"));
    EXPECT_EQ(ar.A->pageExperience.get(), ar.experience);
    ar.B->Clicked();
    EXPECT_EQ(ar.journal.front(), "other off") << "every experience on the page goes off";
    EXPECT_FALSE(ar.Gazeable("A"));
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_TRUE(AudioManager::IsPlaying("Vortex"));
    bool warned = false;
    int frames = 0, transitioning = 0;
    // The load can take the warning object away, so it is held by a Ref and tested before
    // activeSelf is read. The limit of 900 frames leaves room for the mixed case's 811.
    for (Ref<SceneObject> warning(ar.warningObject);
         frames < 60 * 15 && TargetBook::Active() != "360Video";) {
        ar.engine.Step(1.0 / 60);
        ++frames;
        warned |= warning && warning->activeSelf();
        // Keeps the number of the last frame that still had the flag set, which the check below
        // compares with the frame of the load.
        if (StereoVRHelper::transitioning) transitioning = frames;
    }
    EXPECT_NEAR(frames, c.framesToLoad, 3);
    EXPECT_GE(transitioning, frames - 2) << "set all the way to the fade's end";
    EXPECT_EQ(warned, c.mode == DisplayMode::Mixed);
    EXPECT_FALSE(StereoVRHelper::transitioning) << "cleared just before the load";
    EXPECT_EQ(Video360SceneManager::videoPath, "360/b");
    EXPECT_FALSE(Video360SceneManager::clipHandedOver());
    EXPECT_EQ(GyroController::correctiveRotation, -45.0f);
    EXPECT_EQ(ar.Teleports(), c.particles ? 1 : 0);
}

// The counts are transition times at 60 frames a second plus one: the plain half-second fade gives
// 30 + 1 = 31, the particle effect's 1.5 s gives 90 + 1 = 91, and mixed mode's three half-second
// fades and twelve-second warning give 13.5 s, so 810 + 1 = 811.
INSTANTIATE_TEST_SUITE_P(VideoExperience360, Portal360,
                         ::testing::Values(ModeCase{"MonoWithTheParticleEffect", DisplayMode::Mono, true, 91},
                                           ModeCase{"HeadsetWithAPlainFade", DisplayMode::Headset, false, 31},
                                           // Out, in, the twelve-second warning, out.
                                           ModeCase{"MixedWithTheHeadsetWarning", DisplayMode::Mixed, false,
                                                    60 * 13 + 31}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoExperience360, GoStraightToVrEntersAtTheFirstTurnOnWithOneTransition) {
    Page360 ar(DisplayMode::Mono, true, /*goStraight=*/true);
    // Experience control turns an experience on twice when it also waits for the intro.
    ar.experience->TurnOnExperienceBehavior();
    // The first call already starts the transition, so this one must start no other; the single
    // teleport and the single load below prove it.
    ar.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_GT(ar.StepUntilOpen("360Video", 3), 0);
    EXPECT_EQ(ar.Teleports(), 1);
    EXPECT_EQ(ar.book->loads(), 1);
    // Nothing was clicked: the portal added first supplies the video and the yaw.
    EXPECT_EQ(Video360SceneManager::videoPath, "360/a");
    EXPECT_EQ(GyroController::correctiveRotation, 30.0f);
}

TEST(VideoExperience360, APortalClickedDuringATransitionChangesNothing) {
    Page360 ar(DisplayMode::Mono, true);
    ar.experience->TurnOnExperienceBehavior();
    ar.A->Clicked();
    // One frame puts B's click inside A's transition, which in this mode lasts about 90 frames.
    ar.engine.Step(1.0 / 60);
    ar.B->Clicked();
    EXPECT_GT(ar.StepUntilOpen("360Video", 3), 0);
    EXPECT_EQ(ar.Teleports(), 1);
    EXPECT_EQ(ar.book->loads(), 1);
    EXPECT_EQ(Video360SceneManager::videoPath, "360/a");
    EXPECT_EQ(GyroController::correctiveRotation, 30.0f);
}

TEST(VideoExperience360, LosingThePageLetsTheParticlesGoAndTheGazeOffThePortals) {
    Page360 ar(DisplayMode::Mono, true);
    ar.experience->TurnOnExperienceBehavior();
    ar.experience->TargetLostBehavior();
    EXPECT_FALSE(ar.Gazeable("A"));
    EXPECT_FALSE(ar.Gazeable("B"));
    // The whole journal is compared, so losing the page must leave no other entry, such as a
    // teleport or the switching off of other experiences.
    EXPECT_EQ(ar.journal, std::vector<std::string>{"particles disconnect"});
}

}  // namespace
