// The demo book's space pages, played on the null device by the replay tracker: each page found in
// turn does what it is for, and nothing is reported wrong on the way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioService.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "platform/ui/Text.h"

namespace arbook {
namespace {

// Loads the demo book with its audio, tracker script and scene, then lets each test step to chosen
// frames and look objects up by path.
class SpaceDemo : public ::testing::Test {
protected:
    SpaceDemo() {
        Log::SetStderr(false);
        Random::InitState(5);
        // The application's settings are static and outlive a test, so they are cleared before
        // this book's path is set.
        Application::Reset();
        Application::set_streamingAssetsPath(root + "/packaged");
        SceneManager::OpenBook(Book::Open(root));
        // Failures here are only recorded: the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(engine.Service<AudioService>().LoadBook(root));
        // The replay tracker is installed before the scene loads. It takes the place of a camera
        // and finds the pages at scripted moments, which is why the tests can name exact frames.
        ImageTrackerService::Get().Use(
            std::make_unique<ReplayImageTracker>(ReplayScript::Load(root + "/tracker/Space.replay.json")));
        EXPECT_TRUE(SceneManager::LoadScene("scenes/SpaceDemo.scene.json"));
    }
    ~SpaceDemo() override { Log::SetStderr(true); }

    // The target is an absolute frame number, not a number of steps. A frame already passed does
    // nothing, so calls must go upwards.
    void RunTo(int frame) {
        while (Time::frameCount() < frame) engine.Step(1.0 / 60.0);
    }
    Transform* At(const std::string& path) const {
        SceneObject* o = engine.Find(path);
        return o ? o->transform() : nullptr;
    }
    // Returns -1 for a path that does not exist, which keeps a missing object apart from one
    // without children.
    int Children(const std::string& path) const {
        Transform* t = At(path);
        return t ? t->childCount() : -1;
    }

    // Initialised where it is declared, so the constructor can already build the other paths from
    // it.
    const std::string root = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
    LogCapture log;
    Engine engine;
};

TEST_F(SpaceDemo, EveryPageDoesWhatItIsForAndNothingIsReportedWrong) {
    RunTo(250);  // Jupiter has grown; the gaze rested on Io
    ASSERT_NE(At("Jupiter page/Planet/Jupiter"), nullptr);
    EXPECT_NEAR(At("Jupiter page/Planet/Jupiter")->localScale().x, 0.11f, 1e-4);
    EXPECT_EQ(At("Jupiter page/Info/Content/Panel/Title")->GetComponent<Text>()->text(), "Io");
    EXPECT_NE(At("Jupiter page/Info/Content/Panel/Body")->GetComponent<Text>()->text().find("volcanoes"),
              std::string::npos);

    RunTo(380);
    // Copies the rotation by value, so it still holds the earlier pose when the comparison is made
    // 90 frames later.
    const Quaternion earthOrbit = At("Solar system page/Orbits/Content/Earth orbit")->localRotation();
    RunTo(470);  // a second and a half later: the Earth is further round the Sun
    EXPECT_GT(Quat::Angle(earthOrbit, At("Solar system page/Orbits/Content/Earth orbit")->localRotation()),
              60.0f);
    EXPECT_EQ(Children("Solar system page/Sun/Content/Sun/Corona"), 8);

    RunTo(950);  // the globe's figures have all popped up
    for (const char* group : {"Nature", "Animals"}) {
        Transform* figures = At(std::string("Globe page/World/Content/Axis/Globe/") + group);
        ASSERT_NE(figures, nullptr) << group;
        for (int i = 0; i < figures->childCount(); ++i) {
            EXPECT_TRUE(figures->GetChild(i)->sceneObject()->activeSelf())
                << figures->GetChild(i)->sceneObject()->name();
            EXPECT_NEAR(figures->GetChild(i)->localScale().x, 1.0f, 1e-4);
        }
    }

    RunTo(1170);  // the land has risen from the page, the wind blows
    EXPECT_FLOAT_EQ(At("Mountains page/Landscape/Content/Terrain")->localScale().y, 1.0f);
    EXPECT_TRUE(AudioManager::IsPlaying("TopographyWind"));

    RunTo(1350);  // the star burns with every part
    const std::string star = "Star page/Sky/Content/Star/";
    EXPECT_EQ(Children(star + "Corona"), 48);
    EXPECT_EQ(Children(star + "Jets"), 5);
    EXPECT_EQ(Children(star + "Accretion Disk"), 24);
    EXPECT_NE(At(star + "Flare"), nullptr);
    // Streams come and go at random, so only their presence is checked, while the fixed parts
    // above have exact counts.
    EXPECT_GT(Children(star + "Prominence"), 0);
    EXPECT_GT(At(star + "ParticleCorona")->GetComponent<ParticleSystem>()->particleCount(), 20);

    const std::vector<std::string> pages = {"Jupiter page", "Solar system page", "Globe page",
                                            "Mountains page", "Star page"};
    // Walks the log once and moves on only when the page due next is named. Other messages in
    // between are ignored, but a page that is missing or out of order leaves the count short of
    // five.
    size_t next = 0;
    for (const std::string& m : log.Messages())
        if (next < pages.size() && m == "Turning on " + pages[next]) ++next;
    EXPECT_EQ(next, pages.size()) << "the pages turned on in order";
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty()) << log.Messages(LogLevel::Warning).front();
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
}

}  // namespace
}  // namespace arbook
