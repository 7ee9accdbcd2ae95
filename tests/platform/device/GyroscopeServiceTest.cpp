/*
 * Checks how GyroscopeService turns a scripted head path and mouse drags into the attitude that
 * Input reports, stepping an engine at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/device/GyroscopeService.h"

using namespace arbook;

namespace {

// Uses the absolute dot product because q and -q are the same rotation; equal rotations give 0.
float Distance(const Quaternion& a, const Quaternion& b) { return 1.0f - std::abs(glm::dot(a, b)); }

class GyroscopeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input is shared between tests, so the enabled flag and attitude of an earlier one must
        // go.
        Input::Reset();
        engine.CreateScene("Empty");
    }
    void TearDown() override { Input::Reset(); }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just below 15 still gives 15
        // steps.
        for (int i = 0, n = int(s * 60 + 0.5); i < n; ++i) engine.Step(1.0 / 60);
    }
    Engine engine;
};

TEST_F(GyroscopeServiceTest, ReportsTheScriptedHeadOnlyWhileEnabled) {
    auto& gyro = engine.Service<GyroscopeService>();
    gyro.UseHeadPath(HeadPath({{0, {0, 0, 0}}, {1, {90, 0, 0}}}));
    const Quaternion before = Input::gyro().attitude;
    Seconds(0.5);
    EXPECT_LT(Distance(Input::gyro().attitude, before), 1e-6f) << "a disabled sensor reports nothing";
    Input::gyro().enabled = true;
    Seconds(0.25);
    // The path's time runs on while the sensor is disabled: 0.5 + 0.25 seconds gives three
    // quarters of 90, or 67.5 degrees.
    EXPECT_NEAR(gyro.pose().yaw, 90.0f * 0.75f, 1e-3f);
    Seconds(0.5);
    EXPECT_EQ(gyro.pose().yaw, 90.0f) << "the last key holds";
    EXPECT_LT(Distance(Input::gyro().attitude, gyro.pose().ToAttitude()), 1e-6f);
}

TEST_F(GyroscopeServiceTest, MouseDragTurnsTheHeadOnTopOfThePath) {
    auto& gyro = engine.Service<GyroscopeService>();
    Input::gyro().enabled = true;
    gyro.UseHeadPath(HeadPath(std::vector<HeadPath::Key>{{0, {10, 0, 0}}}));
    Input::AddMouseDrag(Vec2(100, -50));  // right and down
    Seconds(1.0 / 60);
    EXPECT_NEAR(gyro.pose().yaw, 10 + 100 * GyroscopeService::kDegreesPerPixel, 1e-4f);
    EXPECT_NEAR(gyro.pose().pitch, -50 * GyroscopeService::kDegreesPerPixel, 1e-4f);
    // No new drag arrives in this frame, so the yaw must keep the earlier turn without adding it
    // again.
    Seconds(1.0 / 60);
    EXPECT_NEAR(gyro.pose().yaw, 10 + 100 * GyroscopeService::kDegreesPerPixel, 1e-4f)
        << "a drag counts once";
}

}  // namespace

namespace {

TEST_F(GyroscopeServiceTest, WithoutAHeadItLeavesAttitudesAloneAndAnEmptyPathLooksAhead) {
    auto& gyro = engine.Service<GyroscopeService>();
    Input::gyro().enabled = true;
    const Quaternion raw = Quat::Euler(10, 20, 30);
    Input::SetGyroAttitude(raw);  // as an input script's "gyro" entries set it
    Seconds(0.1);
    EXPECT_LT(Distance(Input::gyro().attitude, raw), 1e-6f);
    // A path without keys still counts as a head, so the default pose now replaces the attitude
    // set by hand.
    gyro.UseHeadPath(HeadPath());
    Seconds(1.0 / 60);
    EXPECT_LT(Distance(Input::gyro().attitude, HeadPose{}.ToAttitude()), 1e-6f);
}

}  // namespace
