/*
 * Steps the full-screen fade through time and checks its overlay, flags and callbacks, alone and
 * together with SimpleSceneLoad. A fade takes half a second, so 0.25 seconds is its middle and 0.6
 * is safely past its end. ScreenFade::Instance() follows the scenes: it is set when a scene with a
 * fade loads and cleared when that fade is destroyed.
 */
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "shell/ScreenFade.h"
#include "shell/SimpleSceneLoad.h"
#include "ShellFixture.h"

using namespace arbook;
using arbook::testing::ShellTest;

namespace {

// Both helpers ask for the instance on each call, so after a scene change they read the new
// overlay. They need a fade to exist. Alpha runs from 0, clear, to 1, opaque.
float OverlayAlpha() { return ScreenFade::Instance()->fadeImage()->color().w; }
bool OverlayActive() { return ScreenFade::Instance()->fade->activeSelf(); }

TEST_F(ShellTest, FadeOutThenLoadLeavesTheNewSceneToFadeItselfIn) {
    WriteFadeScene("Menu", false, 0, 0, false);
    WriteFadeScene("AR", true, 0.25f, 1, true);
    WriteProject({"Menu", "AR"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    engine.Step(1.0 / 60);
    ScreenFade* menuFade = ScreenFade::Instance();
    menuFade->GetComponent<SimpleSceneLoad>()->LoadSceneFadeOut("AR");
    EXPECT_TRUE(menuFade->isFading());
    StepSeconds(0.25);
    // One frame moves alpha by about 0.033, so the tolerance allows for a frame more or less.
    EXPECT_NEAR(OverlayAlpha(), 0.5f, 0.05f);
    StepSeconds(0.3);  // opaque, then the load lands in the next frame's first step
    ASSERT_NE(SceneManager::GetSceneByName("AR"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("Menu"), nullptr);
    // Fetched again, because menuFade was destroyed along with the Menu scene and must not be used
    // from here on.
    ScreenFade* arFade = ScreenFade::Instance();
    ASSERT_NE(arFade, nullptr);
    EXPECT_FALSE(arFade->isFading()) << "the new scene waits timeBeforeFadeIn first";
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1.0f);
    // AR has been open for a few hundredths of a second, so this passes its wait of 0.25 seconds
    // and the fade-in has just begun; the 0.55 below outlasts it.
    StepSeconds(0.3);
    EXPECT_TRUE(arFade->isFading());
    StepSeconds(0.55);
    EXPECT_FALSE(arFade->isFading());
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0.0f);
    EXPECT_FALSE(OverlayActive()) << "a finished fade-in hides the overlay";
}

TEST_F(ShellTest, FadeOutEndsOpaqueAndClearsIsFadingEvenWithoutACallback) {
    WriteFadeScene("Menu", false, 0, 0, false);
    WriteProject({"Menu"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    ScreenFade* fade = ScreenFade::Instance();
    fade->FadeOut(nullptr);
    EXPECT_TRUE(OverlayActive());
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0.0f);
    StepSeconds(0.6);
    EXPECT_FALSE(fade->isFading());
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1.0f);
    EXPECT_TRUE(OverlayActive()) << "the overlay stays opaque and active";
    EXPECT_TRUE(fade->isOpaque());
    // Alpha is still 1 right after this call, so isOpaque cannot go by alpha alone.
    fade->FadeIn();
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1.0f);
    EXPECT_FALSE(fade->isOpaque()) << "a fade-in that has just begun is on its way to clear";
}

TEST_F(ShellTest, FadeInDuringFadeOutLeavesBothTweensOnTheOverlay) {
    WriteFadeScene("Menu", false, 0, 0, false);
    WriteProject({"Menu"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    ScreenFade* fade = ScreenFade::Instance();
    int outDone = 0, inDone = 0;
    // The fade-out runs from 0 to 0.5 seconds and the fade-in from 0.25 to 0.75. The checks at
    // 0.55 fall between the two ends, those at 0.85 after both.
    fade->FadeOut([&] { ++outDone; });
    StepSeconds(0.25);
    fade->FadeIn([&] { ++inDone; });
    StepSeconds(0.3);
    EXPECT_EQ(outDone, 1) << "the fade-out was not cancelled";
    EXPECT_EQ(inDone, 0);
    // For the same reason, false here does not mean that the overlay is at rest.
    EXPECT_FALSE(fade->isFading()) << "the flag is one for both: the fade-out's end clears it";
    EXPECT_TRUE(OverlayActive()) << "the fade-in is still running";
    StepSeconds(0.3);
    EXPECT_EQ(inDone, 1);
    EXPECT_FALSE(fade->isFading());
    EXPECT_FALSE(OverlayActive());
}

TEST_F(ShellTest, ClearScreenFadeMakesTheOverlayTransparentAtOnce) {
    WriteFadeScene("Menu", false, 0, 1, true);
    WriteProject({"Menu"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    ScreenFade* fade = ScreenFade::Instance();
    fade->ClearScreenFade();
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0.0f);
    EXPECT_FALSE(fade->isFading());
    // Unlike a finished fade-in, clearing leaves the overlay object active.
    EXPECT_TRUE(OverlayActive());
}

TEST_F(ShellTest, ASecondScreenFadeRemovesItsOwnObject) {
    WriteFadeScene("Menu", false, 0, 0, false);
    WriteFadeScene("Extra", false, 0, 0, false);
    WriteProject({"Menu", "Extra"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    // A Ref can be tested after its object is destroyed, as is done below; a plain pointer would
    // dangle.
    Ref<ScreenFade> first(ScreenFade::Instance());
    // Additive keeps Menu open, so two fades meet and the newer one has to give way.
    ASSERT_TRUE(SceneManager::LoadScene("Extra", LoadSceneMode::Additive));
    engine.Step(1.0 / 60);
    EXPECT_EQ(ScreenFade::Instance(), first.get());
    EXPECT_EQ(engine.FindObjectsOfType<ScreenFade>().size(), 1u);
    // Extra stays open, but its fade is already gone, so nothing takes the first one's place.
    SceneManager::UnloadSceneAsync(*first->sceneObject()->scene());
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_FALSE(first);
    EXPECT_EQ(ScreenFade::Instance(), nullptr) << "a destroyed fade clears the instance";
}

TEST_F(ShellTest, FadingOutWithoutAScreenFadeStillLoadsTheScene) {
    Write("scenes/Bare.scene.json", {{"objects", {{{"name", "Loader"}, {"components", {{{"type", "SimpleSceneLoad"}}}}}}}});
    WriteFadeScene("Menu", false, 0, 0, false);
    WriteProject({"Bare", "Menu"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Bare"));
    LogCapture log;
    // With no fade to wait for, the scene is there after a single frame, and the log says why it
    // was not faded.
    engine.FindObjectOfType<SimpleSceneLoad>()->LoadSceneFadeOut("Menu");
    engine.Step(1.0 / 60);
    EXPECT_NE(SceneManager::GetSceneByName("Menu"), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("No ScreenFade in the scene"));
}

}  // namespace
