/*
 * Runs VR scenes with a manager from their first frame to the return, and checks when each part
 * happens and what each way out does: the timeline's end, the back button, ExitScene, or a reload
 * when there is no timeline. These tests build the VrScene, then the TargetBook, then add the
 * manager with its pauses, and step until the book reports another active scene. The book's count
 * of loads shows whether a return happened once. The last two tests drive back button components
 * without a manager.
 */
#include <gtest/gtest.h>

#include "VrScene.h"
#include "tracking/ExperienceControl.h"
#include "vr/VRBackButton.h"
#include "vr/VRBackButton1.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// When, in frames from the scene's first, each part of a narrated scene happened (-1: never).
struct Moments {
    int button = -1, timeline = -1, leaving = -1, loaded = -1;
};

// Steps until AR_Main is active or the frames run out, and notes the first frame of each event;
// what never happens stays at -1.
Moments Watch(VrScene& vr, TargetBook& book, int frames) {
    Moments m;
    for (int f = 1; f <= frames && m.loaded < 0; ++f) {
        vr.Step();
        // Checked before the anchor, manager and fade are read, because the load replaces the
        // scene they belong to.
        if (m.loaded < 0 && TargetBook::Active() == "AR_Main") {
            m.loaded = f;
            break;
        }
        if (m.button < 0 && vr.anchor->isShowing) m.button = f;
        if (m.timeline < 0 && vr.manager->director && vr.manager->director->isPlaying()) m.timeline = f;
        if (m.leaving < 0 && vr.fade->isFading()) m.leaving = f;
    }
    (void)book;
    return m;
}

// Pauses are in seconds, before and after the timeline; a negative after means that the timeline's
// end does not leave the scene.
struct PaceCase {
    const char* name;
    float before, after;
    Moments expected;  // with a one-second timeline and a half-second fade
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class NarratedScene : public ::testing::TestWithParam<PaceCase> {};

TEST_P(NarratedScene, ShowsTheButtonPlaysTheTimelineAndLeavesOnTime) {
    const PaceCase& c = GetParam();
    VrScene vr;
    TargetBook book({"AR_Main"});
    vr.AddManager(c.before, c.after);
    const Moments m = Watch(vr, book, 60 * 6);
    EXPECT_EQ(m.button, c.expected.button);
    EXPECT_EQ(m.timeline, c.expected.timeline);
    EXPECT_EQ(m.leaving, c.expected.leaving);
    EXPECT_EQ(m.loaded, c.expected.loaded);
}

// In PauseBeforeAndAfter the half-second pause moves the timeline from frame 1 to 31; 60 frames of
// timeline and 60 of pause put the fade at 151, and 30 frames of fade plus one for the load give
// 182. NoPauses has the same 31 frames between 62 and 93.
INSTANTIATE_TEST_SUITE_P(VrFrame, NarratedScene,
                         ::testing::Values(PaceCase{"NoPauses", 0, 0, {1, 1, 62, 93}},
                                           PaceCase{"PauseBeforeAndAfter", 0.5f, 1, {1, 31, 151, 182}},
                                           PaceCase{"StaysUntilTheBackButton", 0, -1, {1, 1, -1, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VRManager, WaitsForTheEntryFadeBeforeTheAmbienceAndTheButton) {
    VrScene vr;
    TargetBook book({"AR_Main"});
    // Started before the manager is added, so that the manager finds a fade already running. It
    // lasts half a second: the check at 0.4 s falls inside it, the one at 0.6 s after it.
    vr.fade->FadeIn();
    vr.AddManager(0, -1);
    vr.StepSeconds(0.4);
    EXPECT_FALSE(vr.anchor->isShowing);
    EXPECT_FALSE(AudioManager::IsPlaying("NeptuneAmbience"));
    vr.StepSeconds(0.2);
    EXPECT_TRUE(vr.anchor->isShowing);
    EXPECT_TRUE(AudioManager::IsPlaying("NeptuneAmbience"));
}

TEST(VRManager, TheBackButtonLeavesOnceEvenAfterTheTimelineBegunTheReturn) {
    VrScene vr;
    TargetBook book({"AR_Main"});
    vr.AddManager(0, 0);
    vr.StepSeconds(1.1);  // the timeline is over: the return is fading out
    ASSERT_TRUE(vr.fade->isFading());
    // Loads are compared with this count, so ones made during setup do not matter.
    const int before = book.loads();
    vr.anchor->reticleInteraction->Clicked();
    EXPECT_FALSE(AudioManager::IsPlaying("NeptuneAmbience")) << "the ambience fades out at once";
    vr.StepSeconds(1.5);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
    EXPECT_EQ(book.loads(), before + 1);
    // One more second, so that a second return begun by the click would have time to load and be
    // counted.
    vr.StepSeconds(1);
    EXPECT_EQ(book.loads(), before + 1);
}

TEST(VRManager, TheBackButtonFadesOutOnceStopsTheSoundAndReturns) {
    VrScene vr;
    TargetBook book({"AR_Main"});
    // The thirty-second timeline cannot end during the test, so only the click can cause the
    // return.
    vr.AddManager(0, -1, 30);
    vr.Step(2);
    vr.anchor->reticleInteraction->Clicked();
    EXPECT_FALSE(AudioManager::IsPlaying("NeptuneAmbience"));
    vr.StepSeconds(0.45);
    EXPECT_EQ(TargetBook::Active(), "VR");
    bool opaque = false;
    // Once a frame has ended opaque, each later frame before the load must be opaque too; a second
    // fade-out would start again from a lower alpha. The active scene is tested before the fade
    // image is read, since the load replaces it.
    for (int f = 0; f < 10 && TargetBook::Active() != "AR_Main"; ++f) {
        if (opaque) {
            EXPECT_EQ(vr.fadeImage->color().w, 1.0f) << "the return does not fade out a second time";
        }
        opaque = vr.fadeImage->color().w >= 1.0f;
        vr.Step();
    }
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
}

TEST(VRManager, ExitSceneLeavesAtOnce) {
    VrScene vr;
    TargetBook book({"AR_Main"});
    vr.AddManager(0, -1, 30);
    vr.Step(2);
    vr.manager->ExitScene();
    // Timeline and button must be off within the call, before any step; only the load takes the
    // fade's half second.
    EXPECT_FALSE(vr.manager->director->isPlaying());
    EXPECT_FALSE(vr.anchor->isShowing);
    EXPECT_FALSE(vr.anchor->sceneObject()->activeSelf());
    vr.StepSeconds(0.6);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
}

TEST(VRManager, ASceneWithoutATimelineStartsAgainAfterTenSeconds) {
    VrScene vr;
    // The book also holds "VR", so the scene can load itself again. Its name is active before and
    // after, so only loads() tells a reload from no reload.
    TargetBook book({"AR_Main", "VR"});
    vr.AddManager(0, 0, -1);
    vr.StepSeconds(VRManager::kReloadSeconds - 0.1);
    EXPECT_EQ(book.loads(), 0);
    vr.StepSeconds(0.2);
    EXPECT_EQ(book.loads(), 1);
    EXPECT_EQ(TargetBook::Active(), "VR");
}

TEST(VRManager, WithoutABackButtonToGazeAtItLeavesWhenTheTimelineEnds) {
    // Each pass leaves out one of the two parts needed for gazing at the button. The negative
    // pause would normally keep the scene open, but then the child could not get out, so the
    // timeline's end has to leave after all.
    for (bool anchor : {false, true}) {
        VrSceneOptions options;
        options.anchor = anchor;
        options.reticle = !anchor;
        VrScene vr(DisplayMode::Mono, options);
        TargetBook book({"AR_Main"});
        vr.AddManager(0, -1);
        vr.StepSeconds(2);
        EXPECT_EQ(TargetBook::Active(), "AR_Main") << (anchor ? "no reticle" : "no anchor");
        EXPECT_TRUE(vr.log.Contains(
            "This VR scene has no back button to gaze at: leaving it when its timeline ends"));
    }
}

TEST(VRBackButton, ClickLetsTheScreenSleepForgetsThePageAndReturns) {
    VrScene vr;
    TargetBook book({"AR_Main", "Menu"});
    auto* button = SceneObject::Create("Back")->AddComponent<VRBackButton>();
    button->sceneName = "Menu";
    // Set to the opposite first, so that the change made by the click can be seen.
    Screen::set_sleepTimeout(SleepTimeout::NeverSleep);
    vr.Step();
    button->Hovering();
    EXPECT_TRUE(vr.reticleVisual->activeSelf());
    button->Clicked();
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_TRUE(ExperienceControl::currentController.empty());
    vr.StepSeconds(1.2);
    // AR_Main is in the book as well, so this shows that the button follows its own sceneName.
    EXPECT_EQ(TargetBook::Active(), "Menu");
}

TEST(VRBackButton1, ShowsTheReticleWhileLookedAtAndRunsItsWiredClick) {
    VrScene vr;
    auto* button = SceneObject::Create("Back")->AddComponent<VRBackButton1>();
    int clicks = 0;
    button->OnBackButtonClick.AddListener([&] { ++clicks; });
    vr.Step();
    button->Hovering();
    EXPECT_TRUE(vr.reticleVisual->activeSelf());
    // This button takes the reticle away again when the gaze leaves it, and its click runs only
    // what was wired to OnBackButtonClick.
    button->EndHovering();
    EXPECT_FALSE(vr.reticleVisual->activeSelf());
    button->Clicked();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
