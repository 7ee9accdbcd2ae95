/*
 * Loads scenes by address and by name through SceneLoader and steps the engine until the work,
 * which is spread over frames, has finished. Results are read from SceneManager, the log, the
 * callbacks and the number of routines on the scheduler. currentAddressableScene() gives one
 * holder shared by all callers, so its handle is cleared before and after each test.
 */
#include <vector>

#include "platform/content/addressables/Addressables.h"
#include "platform/routines/RoutineScheduler.h"
#include "shell/SceneLoader.h"
#include "ShellFixture.h"

using namespace arbook;
using arbook::testing::ShellTest;

namespace {

class SceneLoaderTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SceneLoader::currentAddressableScene().handle = {};
        for (auto name : {"Menu", "VrA", "VrB"})
            Write(std::string("scenes/") + name + ".scene.json", {{"objects", {{{"name", std::string(name) + "Root"}}}}});
        // Menu is in the build list, while the two Vr scenes are known by address.
        WriteProject({"Menu"}, {{"vr/a", "scenes/VrA.scene.json"}, {"vr/b", "scenes/VrB.scene.json"}});
        Open();
        // An open Menu lets the tests tell the modes apart: Single replaces it, Additive keeps it.
        SceneManager::LoadScene("Menu");
    }
    void TearDown() override {
        SceneLoader::currentAddressableScene().handle = {};
        ShellTest::TearDown();
    }
};

TEST_F(SceneLoaderTest, AnAddressableLoadReportsProgressThenCompletesOnce) {
    LogCapture log;
    std::vector<float> progress;
    int completed = 0;
    // The callbacks write to locals by reference, so the load has to finish or be dropped before
    // the test returns.
    SceneLoader::currentAddressableScene().Load("vr/a", LoadSceneMode::Single,
                                                [&](float p) { progress.push_back(p); }, [&] { ++completed; });
    ASSERT_FALSE(progress.empty()) << "progress is reported at once";
    // Stops at the first completion, or after 10 frames if there is none, so a stuck load fails
    // instead of hanging.
    for (int i = 0; i < 10 && completed == 0; ++i) engine.Step(1.0 / 60);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(progress.back(), 1.0f);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Loading scene: vr/a", "Finished Loading scene"}));
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "VrA");
    EXPECT_EQ(SceneManager::GetSceneByName("Menu"), nullptr) << "single mode replaces the open scenes";
    // One more frame shows that the callback does not come again.
    engine.Step(1.0 / 60);
    EXPECT_EQ(completed, 1);
}

TEST_F(SceneLoaderTest, LoadingBWhileAIsHeldUnloadsAFirst) {
    auto& holder = SceneLoader::currentAddressableScene();
    holder.Load("vr/a", LoadSceneMode::Additive, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60);
    ASSERT_NE(SceneManager::GetSceneByName("VrA"), nullptr);
    // A copy, because the holder's own handle is replaced by the next load. It turns invalid below
    // although nobody touches it, so a copy does not keep the scene's operation alive.
    AsyncOperationHandle first = holder.handle;
    holder.Load("vr/b", LoadSceneMode::Additive, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60);
    EXPECT_EQ(SceneManager::GetSceneByName("VrA"), nullptr);
    EXPECT_NE(SceneManager::GetSceneByName("VrB"), nullptr);
    EXPECT_NE(SceneManager::GetSceneByName("Menu"), nullptr);
    EXPECT_FALSE(first.IsValid()) << "the unloaded scene's handle is released";
    EXPECT_TRUE(holder.handle.IsValid());
}

TEST_F(SceneLoaderTest, APlainLoadLeavesTheHeldAddressableHandleAlone) {
    auto& holder = SceneLoader::currentAddressableScene();
    holder.Load("vr/a", LoadSceneMode::Additive, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60);
    AsyncOperationHandle held = holder.handle;
    // False loads by scene name, true by address as in the last test. The holder must come out
    // with the same handle, still valid.
    SceneLoader::LoadScene("Menu", false);
    engine.Step(1.0 / 60);
    EXPECT_TRUE(holder.handle == held);
    EXPECT_TRUE(held.IsValid());
}

TEST_F(SceneLoaderTest, AnUnknownAddressFailsWithOneErrorAndTheCallerKeepsWaiting) {
    LogCapture log;
    int completed = 0;
    SceneLoader::currentAddressableScene().Load("vr/missing", LoadSceneMode::Single, nullptr, [&] { ++completed; });
    for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60);
    // A failed load does not call the completion callback, so a caller that waits for it needs
    // another way to notice the failure.
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(log.Contains("Finished Loading scene"));
    auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("vr/missing"), std::string::npos);
    EXPECT_NE(SceneManager::GetSceneByName("Menu"), nullptr) << "the open scene stays";
    // The routine has ended, although the caller was not told.
    EXPECT_EQ(RoutineScheduler::Instance().count(), 0);
}

TEST_F(SceneLoaderTest, TheLoadRunsOnTheSchedulerAndSurvivesTheSceneThatAskedForIt) {
    SceneLoader::LoadScene("vr/b", true);
    // The routine is counted as soon as LoadScene returns, before a frame has passed, and is gone
    // once the scene is open.
    EXPECT_EQ(RoutineScheduler::Instance().count(), 1);
    for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60);
    EXPECT_NE(SceneManager::GetSceneByName("VrB"), nullptr);
    EXPECT_EQ(RoutineScheduler::Instance().count(), 0);
}

}  // namespace
