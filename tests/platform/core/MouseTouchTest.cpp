/*
 * Feeds MouseTouch a button state and position per frame and checks the single touch it produces.
 */
#include <gtest/gtest.h>

#include "platform/core/MouseTouch.h"

namespace arbook {
namespace {

TEST(MouseTouch, AHeldButtonIsOneFingerThatBeginsMovesAndEndsWithTheMouse) {
    MouseTouch mouse;
    std::vector<Touch> t;
    mouse.Apply(t, false, Vec2(5, 5));
    EXPECT_TRUE(t.empty()) << "no finger while the button is up";
    struct Step {
        bool held;
        Vec2 at;
        TouchPhase phase;
        Vec2 delta;
    };
    // Each delta is measured from the previous position: (14, 50) - (10, 20) = (4, 30). The
    // release still reports its own movement, (0, 2).
    for (Step s : {Step{true, Vec2(10, 20), TouchPhase::Began, Vec2(0)},
                   Step{true, Vec2(10, 20), TouchPhase::Stationary, Vec2(0)},
                   Step{true, Vec2(14, 50), TouchPhase::Moved, Vec2(4, 30)},
                   Step{false, Vec2(14, 52), TouchPhase::Ended, Vec2(0, 2)}}) {
        t.clear();
        mouse.Apply(t, s.held, s.at);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].fingerId, MouseTouch::kFinger);
        EXPECT_EQ(t[0].phase, s.phase);
        EXPECT_EQ(t[0].position, s.at);
        EXPECT_EQ(t[0].deltaPosition, s.delta);
    }
    t.clear();
    // The Ended touch is reported for one call only.
    mouse.Apply(t, false, Vec2(0));
    EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace arbook
