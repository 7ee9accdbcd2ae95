/*
 * Checks how replay scripts are parsed: which entry answers for a frame, what is filled in by
 * default, and what the errors say. The error cases run through one helper that turns the
 * exception into its text, so the whole message is compared, including the file name and the JSON
 * path of the fault.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/tracker/replay/ReplayScript.h"

using namespace arbook;

namespace {

// Returns an empty string when the text parses, so a bad script that is wrongly accepted fails the
// comparison with its expected message.
std::string ErrorOf(const std::string& text) {
    try {
        ReplayScript::Parse(text, "scene.replay.json");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ReplayScript, RangesCoverTheirFramesInclusively) {
    // The entries are out of frame order on purpose, and the ranges are written both as a string
    // and as an array of two numbers.
    auto script = ReplayScript::Parse(R"({"frames": [
        {"frames": "10-12", "tracked": [{"name": "Page2", "position": [1, 2, 3]}]},
        {"frames": [0, 4], "noState": true},
        {"frame": 5, "tracked": []}]})",
                                      "s.json");
    ASSERT_EQ(script.entries().size(), 3u);
    EXPECT_TRUE(script.Find(0)->noState);
    EXPECT_TRUE(script.Find(4)->noState);
    EXPECT_TRUE(script.Find(5)->tracked.empty());
    EXPECT_FALSE(script.Find(5)->noState);
    // Frames 6 to 9 lie in a gap between entries: a gap gives null, whereas an entry with an empty
    // list says that nothing is tracked.
    EXPECT_EQ(script.Find(6), nullptr);
    EXPECT_EQ(script.Find(12)->tracked.at(0).name, "Page2");
    // The entry has no id, so its name serves as one.
    EXPECT_EQ(script.Find(12)->tracked.at(0).id, "Page2");
    EXPECT_EQ(script.Find(12)->tracked.at(0).position, Vec3(1, 2, 3));
    EXPECT_EQ(script.Find(13), nullptr);
    // The highest frame covered by an entry, here 12 from the first one, not the end of the last
    // entry in the list.
    EXPECT_EQ(script.lastFrame(), 12);
}

struct BadScript {
    const char* name;
    const char* text;
    const char* error;
};

class ReplayScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ReplayScriptErrors, NameTheFileAndTheJsonPath) {
    // The match is exact, so a reworded message must be changed in the table too.
    EXPECT_EQ(ErrorOf(GetParam().text), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayScriptErrors,
    ::testing::Values(
        BadScript{"NotAnObject", R"([])", "scene.replay.json: $: expected an object with \"frames\""},
        BadScript{"BothNoStateAndTracked", R"({"frames": [{"frame": 1, "tracked": [], "noState": true}]})",
                  "scene.replay.json: frames[0]: needs exactly one of \"noState\" or \"tracked\""},
        BadScript{"RangeBackwards", R"({"frames": [{"frames": "3-1", "tracked": []}]})",
                  "scene.replay.json: frames[0].frames: last frame comes before the first"},
        BadScript{"RangeNotNumbers", R"({"frames": [{"frames": "a-b", "tracked": []}]})",
                  "scene.replay.json: frames[0].frames: expected \"first-last\", got \"a-b\""},
        BadScript{"PositionOfTwoNumbers",
                  R"({"frames": [{"frame": 0, "tracked": [{"name": "P", "position": [1, 2]}]}]})",
                  "scene.replay.json: frames[0].tracked[0].position: expected an array of 3 numbers"},
        BadScript{"UnknownField", R"({"frames": [{"frame": 0, "tracked": [{"nam": "P"}]}]})",
                  "scene.replay.json: frames[0].tracked[0].nam: unknown field"},
        BadScript{"OverlappingFrames",
                  R"({"frames": [{"frames": "0-9", "tracked": []}, {"frame": 9, "noState": true}]})",
                  "scene.replay.json: frames[1]: overlaps the frames of frames[0]"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(ReplayScript, InvalidJsonNamesTheFile) {
    std::string error = ErrorOf("{");
    // Finding the text at position 0 makes this a prefix check, which leaves the detail after it
    // free to vary.
    EXPECT_EQ(error.rfind("scene.replay.json: $: not valid JSON", 0), 0u) << error;
}

TEST(ReplayScript, MissingFileNamesIt) {
    EXPECT_THROW(
        {
            try {
                ReplayScript::Load("/nonexistent/x.json");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "/nonexistent/x.json: cannot be read");
                // The message is checked here, then the exception is passed on so that
                // EXPECT_THROW sees it. If nothing were thrown, the outer check would fail.
                throw;
            }
        },
        std::runtime_error);
}
