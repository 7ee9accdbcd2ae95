// `arbook validate` names the timeline items and 360 scenes that would do nothing.

#include <gtest/gtest.h>

#include "platform/content/BookValidator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/ScratchDir.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Writes a one-scene book with three gaps and expects exactly three warnings, in this order.
// Item's InteractiveTimeline lacks both a RecordProgress and a director and so is named twice; the
// Video360SceneManager lacks a player and is named once.
TEST(VideoSceneChecks, NameTimelineItemsThatCannotPlayAndA360SceneWithoutAPlayer) {
    // The setting is process-wide, so the last line of the test turns it back on for the tests
    // that follow.
    Log::SetStderr(false);
    Engine engine;
    ScratchDir dir;
    dir.Write("project.json", R"({"name": "Checks", "scenes": ["scenes/Page.scene.json"]})");
    dir.Write("scenes/Page.scene.json", R"({"objects": [
        {"name": "Page", "components": [{"type": "TimelineExperience"}], "children": [
            {"name": "Button", "children": [{"name": "Item", "components": [{"type": "InteractiveTimeline"}]}]}]},
        {"name": "Video", "components": [{"type": "Video360SceneManager"}]}]})");
    const ValidationReport report = BookValidator::Validate(dir.path());
    // Such gaps are reported as warnings and must not count as problems.
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(
        report.warnings,
        (std::vector<std::string>{
            "scenes/Page.scene.json: InteractiveTimeline on 'Item' has no RecordProgress on its object: its "
            "clicks are refused",
            "scenes/Page.scene.json: InteractiveTimeline on 'Item' has no director: its clicks are refused",
            "scenes/Page.scene.json: Video360SceneManager on 'Video' has no player: every 360 video goes "
            "straight back to the book"}));
    Log::SetStderr(true);
}

}  // namespace
