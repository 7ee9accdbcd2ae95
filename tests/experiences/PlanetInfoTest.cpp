/*
 * Checks the planet information panel against a small book written to disk: PlanetInfo loads a
 * planet's text by name, fills the body and title and sizes the body to the text, and PlanetSwitch
 * passes on the satellite chosen in a dropdown. The Panel fixture sets the screen, writes the
 * files and points the asset database at them before it adds PlanetInfo, then steps one frame so
 * that the component can set itself up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SpaceScene.h"
#include "experiences/PlanetInfo.h"
#include "experiences/PlanetSwitch.h"
#include "platform/content/AssetDatabase.h"
#include "platform/core/Screen.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/BookFiles.h"

namespace arbook {
namespace {

using testing::SpaceScene;

// The main camera with the information panel, and a book holding two planet texts.
class Panel : public SpaceScene {
public:
    explicit Panel(float screenInches = 6) {
        // At 200 dots per inch, the height in pixels is inches times 200, so 6 inches become 1200
        // pixels.
        Screen::SetResolution(720, int(screenInches * 200));
        Screen::set_dpi(200);
        WriteText("assets/resources/Mars.txt", "Mars is red.TABIt has two moons.");
        WriteText("assets/resources/Phobos.txt", "Phobos is a small moon.");
        WriteText("assets/Secret.txt", "not a planet");
        engine.Service<AssetDatabase>().set_root(book.root());
        SceneObject* cam = Make("ARCamera");
        cam->set_tag("MainCamera");
        SceneObject* canvas = Make("Canvas");
        SceneObject* body = Make("Body", canvas);
        body->AddComponent<RectTransform>()->set_sizeDelta(Vec2(400, 100));
        content = body->AddComponent<Text>();
        content->fontSize = 40;
        title = Make("Title", canvas)->AddComponent<Text>();
        info = cam->AddComponent<PlanetInfo>();
        info->contentText = content;
        info->planetNameText = title;
        // The font size and the component's links are checked after this frame, so the text fields
        // have to be assigned before it.
        Step();
    }
    // The screen settings are global and would otherwise carry over into later tests.
    ~Panel() { Screen::Reset(); }

    void WriteText(const std::string& relative, const std::string& text) {
        const auto path = std::filesystem::path(book.root()) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(path) << text;
    }
    testing::BookFiles book;
    Text* content = nullptr;
    Text* title = nullptr;
    PlanetInfo* info = nullptr;
};

TEST(PlanetInfo, APlanetsTextFillsThePanelWithItsTabsAndAHeightForEveryCharacter) {
    Panel p;
    ASSERT_TRUE(p.info->planetSwitchScript);
    EXPECT_EQ(p.info->planetSwitchScript->sceneObject(), p.info->sceneObject());
    EXPECT_TRUE(AudioManager::IsPlaying("Space"));
    p.info->LoadTextToScrollBar("Mars");
    EXPECT_EQ(p.content->text(), "Mars is red.\tIt has two moons.");
    EXPECT_EQ(p.title->text(), "Mars");
    EXPECT_EQ(p.info->planetSwitchScript->planetName, "Mars");
    const std::string raw = "Mars is red.TABIt has two moons.";
    // The height is 5 units per character of the raw text, where the TAB marker counts as three:
    // 12 + 3 + 17 = 32 characters give 160. The displayed text has 30, since the marker becomes
    // one tab. The width stays at 400.
    EXPECT_EQ(p.info->rectTransform->sizeDelta(), Vec2(400, 5.0f * float(raw.size())));
}

TEST(PlanetInfo, AMissingTextAsksForItAndStillSetsTheTitle) {
    Panel p;
    // The second name points to a file that does exist, one folder above the resources, yet it is
    // reported as missing just like the first.
    for (const char* name : {"Pluto", "../Secret"}) {
        p.info->LoadTextToScrollBar(name);
        EXPECT_EQ(p.content->text(), std::string("Please add ") + name + ".txt to Resources folder");
        EXPECT_EQ(p.title->text(), name);
        EXPECT_EQ(p.info->planetSwitchScript->planetName, name);
        EXPECT_TRUE(p.log.Contains(std::string("PlanetInfo on 'ARCamera': the book has no text resource \"") +
                                   name + "\" (assets/resources/" + name + ".txt)"));
    }
    EXPECT_EQ(p.info->rectTransform->sizeDelta(), Vec2(400, 100)) << "the layout stays";
}

TEST(PlanetInfo, OnlyAScreenUnderFiveInchesTallGetsTheSmallFont) {
    // Exactly 5 inches keeps the fixture's size of 40, which pins the limit as strictly less than
    // 5.
    const std::pair<float, int> cases[] = {{4, 25}, {5, 40}, {6, 40}};
    for (auto [inches, size] : cases) {
        Panel p(inches);
        EXPECT_EQ(p.content->fontSize, size) << inches << " inches";
    }
}

TEST(PlanetSwitch, MarsAndJupiterShowTheirChosenSatelliteAndOtherPlanetsChangeNothing) {
    Panel p;
    PlanetSwitch* sw = SpaceScene::Make("Satellites")->AddComponent<PlanetSwitch>();
    auto* mars = SpaceScene::Make("Mars satellites")->AddComponent<Dropdown>();
    mars->captionText = SpaceScene::Make("Caption")->AddComponent<Text>();
    // No option is chosen explicitly, so the dropdown stands at its first entry, and that is the
    // satellite expected below.
    mars->AddOptions(std::vector<std::string>{"Phobos", "Deimos"});
    sw->marsSatellites = mars;
    p.Step();
    p.info->LoadTextToScrollBar("Mars");
    sw->ChangeSatellites("Saturn");
    EXPECT_EQ(p.title->text(), "Mars");
    sw->ChangeSatellites("Mars");
    EXPECT_EQ(p.title->text(), "Phobos");
    EXPECT_EQ(p.content->text(), "Phobos is a small moon.");
    // No dropdown is assigned for this planet, so the panel keeps the previous satellite and the
    // log names the unset field.
    sw->ChangeSatellites("Jupiter");
    EXPECT_EQ(p.title->text(), "Phobos");
    EXPECT_TRUE(
        p.log.Contains("PlanetSwitch on 'Satellites': jupiterSatellites is not set; no satellite to show"));
}

}  // namespace
}  // namespace arbook
