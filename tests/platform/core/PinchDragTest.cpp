/*
 * Drives PinchDrag with a held flag and a drag amount, and checks the two touches it makes, using
 * their distance as a pinch reader would.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/PinchDrag.h"
#include "platform/core/Screen.h"

namespace arbook {
namespace {

// The change in distance between the two fingers this frame, as a pinch reader computes it.
float Spread(const std::vector<Touch>& t) {
    const float now = glm::length(t[0].position - t[1].position);
    const float before =
        glm::length((t[0].position - t[0].deltaPosition) - (t[1].position - t[1].deltaPosition));
    return now - before;
}

TEST(PinchDrag, AHeldDragSpreadsTwoFingersAboutTheCentreUntilReleased) {
    Screen::SetResolution(800, 600);
    PinchDrag pinch;
    std::vector<Touch> t;
    pinch.Apply(t, false, 0);
    EXPECT_TRUE(t.empty());

    // The centre of 800 x 600 is (400, 300), and the fingers start 200 apart, at x 300 and 500.
    pinch.Apply(t, true, 0);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[0].position, Vec2(300, 300));
    EXPECT_EQ(t[1].position, Vec2(500, 300));

    t.clear();
    // A drag of 30 widens the gap from 200 to 230 while the midpoint stays put.
    pinch.Apply(t, true, 30);
    EXPECT_EQ(t[1].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Spread(t), 30);
    EXPECT_EQ((t[0].position + t[1].position) * 0.5f, Vec2(400, 300));

    t.clear();
    pinch.Apply(t, true, -1000);  // no closer than the closest
    EXPECT_FLOAT_EQ(glm::length(t[0].position - t[1].position), PinchDrag::kClosest);
    // The deltas must report the limited movement, from 230 to kClosest, not the -1000 asked for.
    EXPECT_FLOAT_EQ(Spread(t), PinchDrag::kClosest - 230);

    t.clear();
    pinch.Apply(t, true, 0);
    EXPECT_EQ(t[0].phase, TouchPhase::Stationary);

    t.clear();
    pinch.Apply(t, false, 0);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    t.clear();
    pinch.Apply(t, false, 0);
    EXPECT_TRUE(t.empty());
    // The resolution is shared state, so it is put back for other tests.
    Screen::Reset();
}

}  // namespace
}  // namespace arbook
