/*
 * Drives the AR back button through hovering, the end of hovering and a click, and checks the
 * reticle, the current page and the open scene. Each test writes a small book with a Main and a
 * Menu scene, loads Main from the JSON below and steps one frame before looking up the button,
 * page and reticle. The tests then call the button's handlers directly, without a gaze. After a
 * click, the half-second ScreenFade in Main sets how long it takes until Menu opens.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gaze/ARBackButton.h"
#include "gaze/GazeReticle.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "support/BookFiles.h"
#include "tracking/ExperienceControl.h"

namespace arbook {
namespace {

using nlohmann::json;

// The AR scene's back button under its anchor, a reticle, a screen fade and one page controller.
const json kScene = json::parse(R"([
  {"name": "Fade", "components": [{"type": "ScreenFade", "fields": {"fadeTime": 0.5}}]},
  {"name": "GazeReticle", "components": [{"type": "GazeReticle", "fields": {"reticle": "#reticle"}}],
   "children": [{"id": "reticle", "name": "Reticle"}]},
  {"name": "Page", "components": [{"type": "ExperienceControl"}]},
  {"name": "Anchor", "components": [{"type": "ARBackButtonAnchor"}],
   "children": [{"name": "Back", "components": [{"type": "BoxCollider"},
                                                {"type": "ARBackButton", "fields": {"sceneName": "Menu"}}]}]}
])");

// The three pointers lead to objects of the Main scene, so they must not be used once Menu has
// replaced it. Logging to stderr is a global switch, which is why the destructor turns it back on.
class BackButton : public ::testing::Test {
protected:
    BackButton() {
        Log::SetStderr(false);
        book.Write("project.json", {{"scenes", {"scenes/Main.scene.json", "scenes/Menu.scene.json"}}});
        book.Write("scenes/Main.scene.json", {{"objects", kScene}});
        book.Write("scenes/Menu.scene.json", {{"objects", json::array({{{"name", "MenuRoot"}}})}});
        SceneManager::OpenBook(Book::Open(book.root()));
        EXPECT_TRUE(SceneManager::LoadScene("Main"));
        engine.Step(1.0 / 60);
        // The page's first loss has hidden the anchor.
        button = engine.FindObjectOfType<ARBackButton>(true);
        page = engine.Find("Page")->GetComponent<ExperienceControl>();
        reticle = GazeReticle::instance();
    }
    ~BackButton() override { Log::SetStderr(true); }
    bool ReticleShown() const { return reticle->reticle->activeSelf(); }

    Engine engine;
    testing::BookFiles book;
    ARBackButton* button = nullptr;
    ExperienceControl* page = nullptr;
    GazeReticle* reticle = nullptr;
};

TEST_F(BackButton, FindsItsAnchorAndShowsTheReticleWhileHovered) {
    ASSERT_NE(button, nullptr);
    // The argument true lets the search find inactive objects, which it must, as the anchor is
    // hidden by now.
    EXPECT_EQ(button->arBackButtonAnchor.get(), engine.FindObjectOfType<ARBackButtonAnchor>(true));
    EXPECT_FALSE(button->arBackButtonAnchor->sceneObject()->activeSelf());
    // Switched off first, so that only Hovering can have made the reticle visible.
    reticle->ToggleOnOff(false);
    button->Hovering();
    EXPECT_TRUE(ReticleShown());
}

// One combination of the three conditions, with the result expected when hovering ends. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct EndHoverCase {
    const char* name;
    bool connected;  // the anchor belongs to the page
    bool introPlayed;
    bool usesReticle;
    bool reticleStays;
};

class EndHover : public BackButton, public ::testing::WithParamInterface<EndHoverCase> {};

TEST_P(EndHover, HidesTheReticleUnlessThePageHasPlayedItsIntroAndUsesTheReticle) {
    const EndHoverCase& c = GetParam();
    page->usesReticle = c.usesReticle;
    if (c.introPlayed) page->PlayExperience();  // a page without an intro has played it at once
    auto* anchor = button->arBackButtonAnchor.get();
    if (c.connected) anchor->ConnectToExperience(page);
    // Shown beforehand, so that a hidden reticle afterwards is the work of EndHovering.
    reticle->ToggleOnOff(true);
    button->EndHovering();
    EXPECT_EQ(ReticleShown(), c.reticleStays);
}

// In the first case all three conditions hold and the reticle stays. Each other case turns off
// exactly one of them, which shows that each is needed by itself.
INSTANTIATE_TEST_SUITE_P(Pages, EndHover,
                         ::testing::Values(EndHoverCase{"PageWithReticleAfterItsIntro", true, true, true,
                                                        true},
                                           EndHoverCase{"PageWithoutReticle", true, true, false, false},
                                           EndHoverCase{"PageBeforeItsIntroEnded", true, false, true, false},
                                           EndHoverCase{"NoPage", false, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackButton, ClickForgetsThePageFadesOutAndThenOpensTheMenuScene) {
    // Makes this page the current one; without it the check that the click empties
    // currentController would prove nothing.
    page->TrackingFound();
    ASSERT_FALSE(ExperienceControl::currentController.empty());
    Screen::set_sleepTimeout(SleepTimeout::NeverSleep);
    button->Clicked();
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_TRUE(ExperienceControl::currentController.empty());
    // 29 frames are about 0.48 s, just short of the 0.5 s fade. The three frames after the check
    // bring it to 0.53 s, when Menu must be open.
    for (int i = 0; i < 29; ++i) engine.Step(1.0 / 60);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main") << "still fading";
    for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // The sleep setting is static and outlives this test's engine, so it is put back for the tests
    // that follow.
    Screen::Reset();
}

}  // namespace
}  // namespace arbook
