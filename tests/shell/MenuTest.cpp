/*
 * Runs the menu components inside a stepped engine: tests write scene files into a temporary book,
 * open it, make a choice and read the result from scenes, flags, text and log. WriteMenu builds
 * the menu that many of the tests share, while others write a small scene of their own or create
 * objects in code. The display mode lives in Flags, which the fixture connects through
 * DisplayModeHooks before each test and disconnects afterwards. Engine.Find returns null for an
 * inactive object, and the tests use this to tell whether a panel is shown.
 */
#include <functional>

#include "ShellFixture.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/DisplayModeHooks.h"
#include "shell/DisplayModeObjects.h"
#include "shell/ErrorBanner.h"
#include "shell/ExperimentMenuManager.h"
#include "shell/HelperMethods.h"
#include "shell/MainMenu.h"
#include "shell/MainMenuManager.h"
#include "shell/ScreenFade.h"
#include "shell/TextWithAnimatedDots.h"

using namespace arbook;
using nlohmann::json;

namespace {

// XRHelper's flags as the VR module keeps them.
struct Flags {
    // Static, so the pointers given to the hooks stay valid; the values outlast a test and are
    // reset in SetUp.
    static inline bool isStereo = false, mixedMode = false;
};

// Get is public because the case tables call it through a Menus&, and a test class derived from
// Menus could not reach a protected member that way.
class Menus : public arbook::testing::ShellTest {
public:
    // Call WriteMenu first, since the object named "Menu" comes from the scene it loads.
    template <class T>
    T* Get() {
        return engine.Find("Menu")->GetComponent<T>();
    }

protected:
    void SetUp() override {
        ShellTest::SetUp();
        Flags::isStereo = Flags::mixedMode = false;
        DisplayModeHooks::setStereoMode = [](bool s) { Flags::isStereo = s; };
        DisplayModeHooks::isStereo = &Flags::isStereo;
        DisplayModeHooks::mixedMode = &Flags::mixedMode;
        // A static that the menu itself turns on at its first visit, so without this reset the
        // result of a test would depend on those run before it.
        MainMenuManager::fadeInOnStart = false;
        Screen::Reset();
    }
    void TearDown() override {
        // The hooks are global too; cleared, they no longer lead later tests to these flags.
        DisplayModeHooks::setStereoMode = nullptr;
        DisplayModeHooks::isStereo = nullptr;
        DisplayModeHooks::mixedMode = nullptr;
        MainMenuManager::fadeInOnStart = false;
        ShellTest::TearDown();
    }
    // A menu with its managers, a fade, an error banner and the click sound; "AR" is a scene of
    // the book too.
    void WriteMenu() {
        WriteFadeScene("AR", false, 0, 0, false);
        nlohmann::json objects = json::array();
        // Names are what engine.Find looks up; ids are what fields refer to, with "#" in front.
        // The overlay starts inactive and is reached by the fade through "#overlay".
        objects.push_back({{"name", "Overlay"},
                           {"id", "overlay"},
                           {"active", false},
                           {"components", {{{"type", "Image"}, {"fields", {{"color", {0, 0, 0, 1}}}}}}}});
        objects.push_back({{"name", "Fade"},
                           {"components", {{{"type", "ScreenFade"}, {"fields", {{"fade", "#overlay"}}}}}}});
        objects.push_back({{"name", "Audio"}, {"components", {{{"type", "AudioManager"}}}}});
        // Inactive at first, so finding it later proves that the headset route has shown it.
        objects.push_back({{"name", "VrLoading"}, {"id", "vrLoading"}, {"active", false}});
        objects.push_back({{"name", "Banner"},
                           {"id", "banner"},
                           {"active", false},
                           {"components", {{{"type", "Text"}, {"id", "bannerText"}}}}});
        // The four components sit on one object, which lets Get reach each of them by type.
        objects.push_back(
            {{"name", "Menu"},
             {"components",
              {{{"type", "MainMenuManager"},
                {"fields", {{"arScene", "AR"}, {"vrLoadingPanel", "#vrLoading"}}}},
               {{"type", "MainMenu"}, {"fields", {{"arScene", "AR"}}}},
               {{"type", "ExperimentMenuManager"}},
               {{"type", "ErrorBanner"}, {"fields", {{"panel", "#banner"}, {"message", "#bannerText"}}}}}}});
        Write("scenes/Menu.scene.json", {{"objects", objects}});
        // Only these two scenes are in the build list. The test of missing scenes relies on
        // "Attic" and the experiment scenes not being there.
        WriteProject({"Menu", "AR"});
        std::filesystem::create_directories(root / "audio/clips");
        std::filesystem::copy_file(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/audio/clips/click.ogg",
                                   root / "audio/clips/click.ogg");
        // "Item1A" is the id that the click test asks AudioManager about, so the two must stay the
        // same.
        Write("audio/items.json",
              {{"items", {{{"id", "Item1A"}, {"subItems", {{{"file", "clips/click.ogg"}}}}}}}});
        // A failed ASSERT here leaves WriteMenu but not the test that called it, which would go on
        // without a menu.
        ASSERT_TRUE(engine.Service<AudioService>().LoadBook(root.string()));
        Open();
        ASSERT_TRUE(SceneManager::LoadScene("Menu"));
        engine.Step(1.0 / 60);
    }
    bool InAR() { return SceneManager::GetSceneByName("AR") != nullptr; }
};

TEST_F(Menus, ModeChoicesSetTheDisplayModeFlags) {
    struct Case {
        const char* name;
        std::function<void(Menus&)> choose;
        bool stereo, mixed;
        // False where the choice leaves mixedMode alone; mixed is then both the starting value and
        // the expected one.
        bool setsMixed;
    };
    // SetMode without an argument turns both flags on, while SetMode(true) turns mixed off. The
    // simple menu's SetMode has the opposite sense: true means mono.
    const Case cases[] = {
        {"phone screen", [](Menus& m) { m.Get<MainMenuManager>()->SetMode(false); }, false, false, true},
        {"headset", [](Menus& m) { m.Get<MainMenuManager>()->SetMode(true); }, true, false, true},
        {"headset with the phone's screen", [](Menus& m) { m.Get<MainMenuManager>()->SetMode(); }, true, true,
         true},
        {"select mode is the headset", [](Menus& m) { m.Get<MainMenuManager>()->SelectMode(); }, true, false,
         true},
        {"the simple menu's full screen is mono", [](Menus& m) { m.Get<MainMenu>()->SetMode(true); }, false,
         true, false},
        {"the simple menu's windowed is stereo", [](Menus& m) { m.Get<MainMenu>()->SetMode(false); }, true,
         true, false},
    };
    WriteMenu();
    // The cases share one menu, and no frame is stepped between them, so the headset route that
    // SelectMode starts does not get as far as loading a scene.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the opposite, so that every flag the choice sets is seen to change.
        Flags::isStereo = !c.stereo;
        Flags::mixedMode = c.setsMixed ? !c.mixed : c.mixed;  // the simple menu leaves it alone
        c.choose(*this);
        EXPECT_EQ(DisplayModeHooks::IsStereo(), c.stereo);
        EXPECT_EQ(DisplayModeHooks::MixedMode(), c.mixed);
    }
}

TEST_F(Menus, TheHeadsetRouteShowsItsPanelForTwelveSecondsThenLoadsTheARScene) {
    WriteMenu();
    // Turned off first, so that finding it on shows that SelectMode did it.
    Input::gyro().enabled = false;
    Get<MainMenuManager>()->SelectMode();
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_TRUE(Input::gyro().enabled);
    EXPECT_EQ(engine.Find("VrLoading"), nullptr) << "shown a frame later";
    engine.Step(1.0 / 60);
    EXPECT_NE(engine.Find("VrLoading"), nullptr);
    // With the frame above this makes about 11.92 seconds, just short of twelve; the next 0.2
    // brings it to about 12.12.
    StepSeconds(11.9);
    EXPECT_FALSE(InAR());
    StepSeconds(0.2);
    EXPECT_TRUE(InAR());
}

TEST_F(Menus, LoadSceneClicksFadesOutAndLoads) {
    WriteMenu();
    Get<MainMenuManager>()->LoadScene("AR");
    EXPECT_TRUE(AudioManager::IsPlaying("Item1A"));
    EXPECT_TRUE(ScreenFade::Instance()->isFading());
    // The load is expected between 0.4 and 0.6 seconds after the call, when the fade-out has
    // ended.
    StepSeconds(0.4);
    EXPECT_FALSE(InAR()) << "not before the screen is dark";
    StepSeconds(0.2);
    EXPECT_TRUE(InAR());
}

TEST_F(Menus, TheMenuFadesInOnEveryVisitButTheFirst) {
    WriteMenu();
    EXPECT_FALSE(ScreenFade::Instance()->isFading()) << "first visit after start-up";
    EXPECT_TRUE(MainMenuManager::fadeInOnStart);
    // The flag is static and survives the reload, so the second menu sees what the first one set.
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    engine.Step(1.0 / 60);
    EXPECT_TRUE(ScreenFade::Instance()->isFading());
}

TEST_F(Menus, ExperimentScenesAreNumberedWithTwoDigits) {
    struct Case {
        int number;
        const char* science;
        const char* chemistry;
    };
    // 9 and 10 lie on both sides of the point where the leading zero ends. Scenes are looked up by
    // name, so the spelling "Chemestry" has to match exactly.
    for (const Case& c :
         {Case{1, "ScienceAR_01", "ChemestryAR_01"}, Case{3, "ScienceAR_03", "ChemestryAR_03"},
          Case{9, "ScienceAR_09", "ChemestryAR_09"}, Case{10, "ScienceAR_10", "ChemestryAR_10"},
          Case{12, "ScienceAR_12", "ChemestryAR_12"}}) {
        EXPECT_EQ(ExperimentMenuManager::ScienceSceneName(c.number), c.science);
        EXPECT_EQ(ExperimentMenuManager::ChemistrySceneName(c.number), c.chemistry);
    }
}

TEST_F(Menus, ASceneThatIsNotInTheBookIsReportedOnTheScreenAndTheMenuStays) {
    WriteMenu();
    struct Case {
        const char* name;
        std::function<void(Menus&)> go;
        const char* scene;
    };
    const Case cases[] = {
        {"experiment", [](Menus& m) { m.Get<ExperimentMenuManager>()->gotoARScene(3); }, "ScienceAR_03"},
        {"chemistry", [](Menus& m) { m.Get<ExperimentMenuManager>()->gotoARSceneChemestry(12); },
         "ChemestryAR_12"},
        {"main menu", [](Menus& m) { m.Get<MainMenuManager>()->LoadScene("Attic"); }, "Attic"},
        {"simple menu", [](Menus& m) { m.Get<MainMenu>()->LoadScene("Attic"); }, "Attic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the banner of the case before, which could otherwise pass for this one's.
        Get<ErrorBanner>()->Hide();
        // Made anew for each case, so the count of one error below covers this case alone.
        LogCapture log;
        c.go(*this);
        // Longer than the 0.6 seconds in which a good load finishes, so a wrongly started fade or
        // load would have had time to show.
        StepSeconds(0.7);
        const std::string expected =
            std::string("The scene '") + c.scene + "' is not in this book's build list";
        ASSERT_NE(engine.Find("Banner"), nullptr);
        // rfind from position 0 only matches at the start, so the banner may say more after this
        // sentence.
        EXPECT_EQ(engine.Find("Banner")->GetComponent<Text>()->text().rfind(expected, 0), 0u);
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_FALSE(ScreenFade::Instance()->isFading()) << "the screen did not go dark";
        EXPECT_NE(SceneManager::GetSceneByName("Menu"), nullptr);
    }
}

TEST_F(Menus, AnimatedDotsCycleAfterTheBaseText) {
    // The Text has no text of its own here, so what is read below must come from the dots
    // component.
    Write("scenes/Dots.scene.json",
          {{"objects",
            {{{"name", "Label"},
              {"components",
               {{{"type", "Text"}},
                {{"type", "TextWithAnimatedDots"},
                 {"fields", {{"baseText", "Loading"}, {"timeoutBetweenDots", 0.5}}}}}}}}}});
    WriteProject({"Dots"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Dots"));
    std::vector<std::string> seen;
    // Each round lasts 0.5 seconds, one frame before the reading and the rest after it. The
    // readings thus fall just past 0, 0.5, 1, 1.5 and 2 seconds, clear of the moments when the
    // dots change.
    for (int i = 0; i < 5; ++i) {
        engine.Step(1.0 / 60);
        seen.push_back(engine.Find("Label")->GetComponent<Text>()->text());
        StepSeconds(0.5 - 1.0 / 60);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...", "Loading"}));
}

TEST_F(Menus, GetChildrenListsTheDirectChildrenInOrder) {
    auto& scene = engine.CreateScene("Tree");
    auto* parent = SceneObject::Create(scene, "Parent");
    auto* a = SceneObject::Create(scene, "A", parent->transform());
    auto* b = SceneObject::Create(scene, "B", parent->transform());
    SceneObject::Create(scene, "Grandchild", a->transform());
    // An inactive child still counts, so B is expected in the list while the grandchild is not.
    b->SetActive(false);
    EXPECT_EQ(HelperMethods::GetChildren(parent), (std::vector<SceneObject*>{a, b}));
    EXPECT_TRUE(HelperMethods::GetChildren(b).empty());
}

// headsetShown is the expected result, and name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct ModeCase {
    const char* name;
    bool stereo, mixed, headsetShown;
};

// Menus already derives from the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class MenuScreens : public Menus, public ::testing::WithParamInterface<ModeCase> {};

// The touch screen and the gaze screen of a menu: one is shown, the other hidden, whatever the
// scene authored.
TEST_P(MenuScreens, TheHeadsetGetsTheGazeScreenAndTheHandTheTouchScreen) {
    // Set before the scene loads, so the flags are in place when DisplayModeObjects starts.
    Flags::isStereo = GetParam().stereo;
    Flags::mixedMode = GetParam().mixed;
    json objects = json::array();
    objects.push_back(
        {{"name", "Screens"},
         {"components",
          {{{"type", "DisplayModeObjects"},
            {"fields", {{"handObjects", {"#touch"}}, {"headsetObjects", {"#gaze", "#gazeEvents"}}}}}}}});
    // The authored states are mixed on purpose of the check: the headset has to hide Touch and
    // show Gaze, and the hand has to hide GazeEvents. Leaving the scene as written would fail in
    // either mode.
    objects.push_back({{"name", "Touch"}, {"id", "touch"}});
    objects.push_back({{"name", "Gaze"}, {"id", "gaze"}, {"active", false}});
    objects.push_back({{"name", "GazeEvents"}, {"id", "gazeEvents"}});
    Write("scenes/Screens.scene.json", {{"objects", objects}});
    WriteProject({"Screens"});
    Open();
    ASSERT_TRUE(SceneManager::LoadScene("Screens"));
    engine.Step(1.0 / 60);
    const bool headset = GetParam().headsetShown;
    EXPECT_EQ(engine.Find("Touch") != nullptr, !headset);
    EXPECT_EQ(engine.Find("Gaze") != nullptr, headset);
    EXPECT_EQ(engine.Find("GazeEvents") != nullptr, headset);
}

// Mixed is stereo as well, yet gets the touch screen: the gaze screen needs stereo on and mixed
// off.
INSTANTIATE_TEST_SUITE_P(Modes, MenuScreens,
                         ::testing::Values(ModeCase{"PhoneScreen", false, false, false},
                                           ModeCase{"Headset", true, false, true},
                                           ModeCase{"Mixed", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
