/*
 * Runs one spin per axis and compares the object's rotation part-way through and after the end,
 * stepping the engine by hand at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "experiences/SpinInTimeline.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace arbook;

namespace {

struct AxisCase {
    const char* name;
    SpinInTimeline::Axis axis;
    Vec3 around;
};

// Lets GoogleTest print the case's name instead of its raw bytes.
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class Spin : public ::testing::TestWithParam<AxisCase> {};

TEST_P(Spin, TurnsTheObjectItsTurnsAboutItsAxisInTheTimeGiven) {
    Engine engine;
    engine.CreateScene("Spin");
    auto* spin = SceneObject::Create("Globe")->AddComponent<SpinInTimeline>();
    spin->rotations = 2;
    spin->axis = GetParam().axis;
    spin->Spin(2.0f);
    // Two turns in 2 s is 360 degrees a second, so 0.25 s gives 90.
    for (int i = 0; i < 15; ++i) engine.Step(1.0 / 60);  // an eighth of the time: a quarter turn
    EXPECT_LT(Quat::Angle(spin->transform()->rotation(), Quat::AngleAxis(90, GetParam().around)), 0.5f);
    // In all 125 frames, about 2.08 s, pass the end; two whole turns must leave the object where
    // it began.
    for (int i = 0; i < 110; ++i) engine.Step(1.0 / 60);
    EXPECT_LT(Quat::Angle(spin->transform()->rotation(), Quaternion(1, 0, 0, 0)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(SpinInTimeline, Spin,
                         ::testing::Values(AxisCase{"X", SpinInTimeline::Axis::x, {1, 0, 0}},
                                           AxisCase{"Y", SpinInTimeline::Axis::y, {0, 1, 0}},
                                           AxisCase{"Z", SpinInTimeline::Axis::z, {0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
