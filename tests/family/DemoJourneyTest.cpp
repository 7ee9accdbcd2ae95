// The demo's journey, the book as a child uses it in one run: the input script and the camera
// path still lead through every screen to the end, and the run records the child's progress.
// (`make demo` records the same run and checks that every frame shows something.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/RunArbook.h"
#include "platform/cloud/CloudTestSupport.h"

namespace arbook {
namespace {

using testing::RunArbook;

TEST(DemoJourney, TheScriptVisitsEveryScreenInTurnAndTheChildsProgressIsRecorded) {
    testing::ScratchDir dir;
    const std::string store = "'" + (dir / "store.sqlite3") + "'";
    std::ofstream(dir / "password") << "demo-password-1\n";
    ASSERT_EQ(
        RunArbook("family --store " + store + " add-parent parent@example.com < '" + (dir / "password") + "'")
            .exitCode,
        0);
    for (const char* child : {"Ann", "Ben"})
        ASSERT_EQ(RunArbook("family --store " + store + " add-child parent@example.com " + child).exitCode,
                  0);

    ::setenv("ARBOOK_DEMO_PASSWORD", "demo-password-1", 1);
    auto run = RunArbook(
        "play content/demo --no-render --frames 5030 --permissions camera=deny+grant --cloud local:" + store +
        " --data '" + (dir / "persist") + "' --input content/demo/input/journey.json --tracker opencv " +
        "--camera synthetic:content/demo/camera/journey_path.json --log '" + (dir / "log.jsonl") + "'");
    ::unsetenv("ARBOOK_DEMO_PASSWORD");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(", 0 error(s) logged"), std::string::npos) << run.output;

    // Each screen in its turn: a step that no longer happens, or happens out of order, names itself.
    const std::vector<std::string> screens = {"Permission popup shown",  // the camera refused once
                                              "Scene loaded: MainMenu",
                                              "Adding child",
                                              "Scene loaded: AR_Main",
                                              "trackable = page1",
                                              "Narrator: the dinosaur appears",
                                              "Scene loaded: AR_Main",  // the AR/VR choice's transition
                                              "trackable = page4",
                                              "Model Dinosaur grew in",
                                              "Model Volcano grew in",
                                              "trackable = coloring1",
                                              "Coloring model Fish grew in",
                                              "trackable = page3",
                                              "Scene loaded: Neptune",
                                              "Narrator: When you are ready, look down",
                                              "Scene loaded: AR_Main",
                                              "Narrator: the rocket appears"};
    std::ifstream log(dir / "log.jsonl");
    size_t next = 0;
    for (std::string line; next < screens.size() && std::getline(log, line);) {
        const auto message = nlohmann::json::parse(line)["message"].get<std::string>();
        if (message.rfind(screens[next], 0) == 0) ++next;
    }
    EXPECT_EQ(next, screens.size()) << "the journey stopped before '"
                                    << screens[std::min(next, screens.size() - 1)] << "'\n"
                                    << run.output;

    // The second child was picked; the garden's models and the coloring page are its steps.
    auto progress = RunArbook("family --store " + store + " progress");
    ASSERT_EQ(progress.exitCode, 0) << progress.output;
    const std::string picked = progress.output.substr(progress.output.find("Ben (child id"));
    for (const char* line :
         {"Dinosaur                 33%    garden", "Volcano                  33%    garden",
          "Colouring                100%   fish"})
        EXPECT_NE(picked.find(line), std::string::npos) << line << "\n" << progress.output;
    EXPECT_NE(progress.output.find("no progress recorded"), std::string::npos) << "Ann read nothing\n"
                                                                               << progress.output;
}

}  // namespace
}  // namespace arbook
