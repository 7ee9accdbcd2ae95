// The demo book's AR scene as `make demo` plays it: three pages visited by the replay script,
// one with its own intro and two linked partners sharing theirs, each item clicked by gaze.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Permissions.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "tracking/ExperienceControl.h"

using namespace arbook;

namespace {

// Whether `wanted` appears in `lines` in order (other lines may come between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    // The position only moves forward, so a wanted line that was logged too early does not count.
    auto at = lines.begin();
    for (auto& w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end()) return false;
        // Steps past the match, so a line wanted twice must be logged twice. The list below relies
        // on this: "trackable = page1" stands at the first visit and again at the return.
        ++at;
    }
    return true;
}

}  // namespace

TEST(DemoArScene, ReplayFindsAndLosesEachPagePlaysIntrosAndClicksByGaze) {
    const std::string book = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
    Log::SetStderr(false);
    LogCapture log;
    // Permissions, the controller and lastExperience are static state that outlives a scene. They
    // are reset so that tests run earlier in the same program can't change which intros play.
    Permissions::Reset();
    ExperienceControl::ClearController();
    ExperienceControl::lastExperience = 0;
    {
        // The engine lives only in this block, while the log capture outlives it. Messages written
        // during shutdown are therefore still captured and kept off stderr.
        Engine engine;
        Application::set_streamingAssetsPath(book + "/packaged");
        ImageTrackerService::Get().Use(
            std::make_unique<ReplayImageTracker>(ReplayScript::Load(book + "/tracker/ARDemo.replay.json")));
        SceneManager::OpenBook(Book::Open(book));
        ASSERT_TRUE(SceneManager::LoadScene("scenes/AR_Main.scene.json"));
        // 1120 steps of 1/60 s are about 18.7 simulated seconds. The step is fixed, so the result
        // does not depend on how fast the machine runs. A longer replay script needs more steps
        // here.
        for (int f = 0; f < 1120; ++f) engine.Step(1.0 / 60.0);
    }
    Log::SetStderr(true);
    const auto lines = log.Messages();
    EXPECT_TRUE(InOrder(
        lines,
        {"Trackable add: page1", "Trackable add: page2", "Trackable add: page3", "trackable = page1",
         "Narrator: the dinosaur wakes up on the page", "Narrator: the dinosaur appears",
         "Narrator: the dinosaur roars", "Narrator: the dinosaur page is out of view", "trackable = page2",
         "Narrator: the volcano and the rocket share one intro", "Narrator: the volcano erupts",
         "trackable = page3", "Narrator: the volcano page is out of view", "Turning on Rocket page",
         "Narrator: the rocket lifts off", "trackable = page1", "Narrator: the dinosaur wakes up on the page",
         "Narrator: the dinosaur roars"}));
    // InOrder accepts extra lines in between, so a repeated intro or click would pass it; these
    // counts catch that.
    EXPECT_EQ(log.Count("Narrator: the volcano and the rocket share one intro"), 1)
        << "partners share one intro";
    EXPECT_EQ(log.Count("Narrator: the rocket lifts off"), 1) << "one click per look";
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{});
}
