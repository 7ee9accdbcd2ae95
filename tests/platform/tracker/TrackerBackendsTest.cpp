/*
 * Checks that text names select tracker backends and camera sources, and that an unusable name
 * gives null and a message quoting it. One error string serves all calls, so each message is
 * checked straight after the call that wrote it.
 */
#include <gtest/gtest.h>

#include "platform/tracker/TrackerBackends.h"

using namespace arbook;

TEST(TrackerBackends, NamesTheBackendsAndExplainsBadNames) {
    std::string error;
    EXPECT_EQ(TrackerBackends::MakeImageTracker("opencv", error)->backendName(), "opencv");
    EXPECT_EQ(TrackerBackends::MakeImageTracker("replay", error)->backendName(), "replay");
    EXPECT_EQ(TrackerBackends::MakeImageTracker("vuforia", error), nullptr);
    EXPECT_EQ(error, "unknown tracker \"vuforia\" (expected replay, replay:FILE or opencv)");
    EXPECT_EQ(TrackerBackends::MakeImageTracker("replay:/none/x.json", error), nullptr);
    EXPECT_EQ(error, "/none/x.json: cannot be read");
    EXPECT_EQ(TrackerBackends::MakeCameraSource("device:front", error), nullptr);
    EXPECT_EQ(error, "camera source \"device:front\": expected a device number");
    // Opening is a separate step, so the path is enough here whether or not the machine has such a
    // device.
    auto device = TrackerBackends::MakeCameraSource("/dev/video9", error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->description(), "/dev/video9");
    std::string synthetic = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/camera/demo_path.json";
    EXPECT_EQ(TrackerBackends::MakeCameraSource("synthetic:" + synthetic, error)->description(), "synthetic:" + synthetic);
}
