/*
 * Plays the demo book from start to end without a real camera and judges the run by its log. A
 * replay script takes the tracker's place and moves the gaze, the engine is stepped a fixed number
 * of frames, and the messages are then checked for presence, for order and for the absence of
 * warnings and errors. The book, audio and tracker must be in place before the scene is loaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/AudioService.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"

using namespace arbook;

namespace {

// The position of each message in the log, -1 when absent.
std::vector<int> Positions(const std::vector<std::string>& log, const std::vector<std::string>& messages) {
    // Gives one entry per message, in the order asked for, using the first exact match. With a log
    // of {a, b, a}, asking for {a, c} gives {0, -1}.
    std::vector<int> out;
    for (const auto& m : messages) {
        int at = -1;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == m) {
                at = static_cast<int>(i);
                break;
            }
        out.push_back(at);
    }
    return out;
}

}  // namespace

// The demo book's model and sound pages, driven by their replay script: the gaze selects each
// item in turn.
TEST(DemoPages, GazeGrowsEachModelInAndHearsItsNarrationThenPlaysTheSoundsAndOpensThePopup) {
    LogCapture log;
    Log::SetStderr(false);
    const std::string root = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
    // Application state is global, so it is reset before the demo's own path is set.
    Application::Reset();
    Application::set_streamingAssetsPath(root + "/packaged");
    Engine engine;
    auto book = Book::Open(root);
    SceneManager::OpenBook(book);
    ASSERT_TRUE(engine.Service<AudioService>().LoadBook(root));
    ImageTrackerService::Get().Use(
        std::make_unique<ReplayImageTracker>(ReplayScript::Load(root + "/tracker/Experiences.replay.json")));
    ASSERT_TRUE(SceneManager::LoadScene("scenes/ExperiencesDemo.scene.json"));
    // 2240 steps of 1/60 s are about 37.3 seconds of book time, which must cover the whole story
    // below.
    for (int f = 0; f < 2240; ++f) engine.Step(1.0 / 60.0);
    Log::SetStderr(true);

    const std::vector<std::string> story = {"Turning on Models page",
                                            "Model Dinosaur grew in",
                                            "Narration Narration_Dinosaur of Dinosaur ended",
                                            "Model Volcano grew in",
                                            "Narration Narration_Volcano of Volcano ended",
                                            "Model Rocket grew in",
                                            "Narration Narration_Rocket of Rocket ended",
                                            "Turning on Sounds page",
                                            "Sound Vortex of Drum ended",
                                            "Sound whistling-deploy-woosh of Whistle ended",
                                            "Popup Flap opens"};
    const std::vector<int> at = Positions(log.Messages(), story);
    for (size_t i = 0; i < story.size(); ++i) {
        // Checked separately from the order, because an absent message has position -1 and any
        // found message after it would still pass the comparison.
        EXPECT_GE(at[i], 0) << story[i];
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << story[i] << " after " << story[i - 1];
        }
    }
    // front() is evaluated only when the expectation fails, so it is not called on an empty list.
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty()) << log.Messages(LogLevel::Warning).front();
}
