/*
 * Checks how a head pose becomes a phone attitude and how a head path is read and sampled. A table
 * of known poses goes through ToAttitude, and the resulting rotation is applied to two axes of the
 * phone. The path tests parse JSON with HeadPath::Read, then either sample the path at chosen
 * times or expect a ContentError that names the faulty place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/content/ContentError.h"
#include "platform/device/HeadPose.h"

using namespace arbook;

namespace {

// Where the phone's camera (out of its back) and the top of its screen point in the phone's world
// frame (east, north, up) for a head pose.
struct AttitudeCase {
    const char* name;
    // Listed as yaw, pitch, roll in degrees: positive yaw turns right, positive pitch looks up,
    // positive roll tilts right.
    HeadPose head;
    Vec3 back;
    Vec3 screenUp;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// AttitudeCase. Failures then show the case name.
void PrintTo(const AttitudeCase& c, std::ostream* os) { *os << c.name; }

class HeadAttitude : public ::testing::TestWithParam<AttitudeCase> {};

TEST_P(HeadAttitude, PointsThePhonesCameraWhereTheHeadLooks) {
    const AttitudeCase& c = GetParam();
    // The attitude rotates the phone's own axes into the world frame. In the phone's axes the
    // camera looks along -Z and the top of the screen is +Y, so rotating those two vectors pins
    // the whole orientation.
    const Quaternion a = c.head.ToAttitude();
    const Vec3 back = a * Vec3(0, 0, -1), up = a * Vec3(0, 1, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(back[i], c.back[i], 1e-5f) << "camera axis " << i;
        EXPECT_NEAR(up[i], c.screenUp[i], 1e-5f) << "screen-up axis " << i;
    }
}

// Despite the name this is about 0.7071, the sine and cosine of 45 degrees. For yaw 90 and pitch
// 45 the camera points equally east and up, and the screen's top leans back to the west.
const float kHalf = std::sqrt(0.5f);
const float kSin30 = 0.5f, kCos30 = std::sqrt(0.75f);

INSTANTIATE_TEST_SUITE_P(
    KnownPoses, HeadAttitude,
    ::testing::Values(AttitudeCase{"AheadFacesNorthUpright", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                      AttitudeCase{"TurnedRightFacesEast", {90, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                      AttitudeCase{"TurnedLeftFacesWest", {-90, 0, 0}, {-1, 0, 0}, {0, 0, 1}},
                      AttitudeCase{"TurnedAroundFacesSouth", {180, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                      AttitudeCase{
                          "LookingUpThirtyDegrees", {0, 30, 0}, {0, kCos30, kSin30}, {0, -kSin30, kCos30}},
                      AttitudeCase{"LookingStraightDown", {0, -90, 0}, {0, 0, -1}, {0, 1, 0}},
                      AttitudeCase{"HeadTiltedRight", {0, 0, 90}, {0, 1, 0}, {1, 0, 0}},
                      AttitudeCase{"RightAndUpHalfway", {90, 45, 0}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys may leave angles out, and those read as 0. At t=1.5 the pose is halfway between the first
// two keys: yaw 45, pitch -10. At t=3 it is halfway from 2 to 4: yaw (90+30)/2 = 60, pitch -10,
// roll 5. Times 0 and 9 lie outside the keys and take the nearest end.
TEST(HeadPath, InterpolatesBetweenKeysAndHoldsBeyondThem) {
    const HeadPath path = HeadPath::Read(
        nlohmann::json::parse(
            R"([{"time": 1, "yaw": 0}, {"time": 2, "yaw": 90, "pitch": -20}, {"time": 4, "yaw": 30, "roll": 10}])"),
        "head.json", "$.head");
    struct Sample {
        double time;
        HeadPose expected;
    };
    for (const Sample& s : {Sample{0, {0, 0, 0}}, Sample{1.5, {45, -10, 0}}, Sample{2, {90, -20, 0}},
                            Sample{3, {60, -10, 5}}, Sample{9, {30, 0, 10}}}) {
        const HeadPose p = path.Sample(s.time);
        EXPECT_NEAR(p.yaw, s.expected.yaw, 1e-4f) << "t=" << s.time;
        EXPECT_NEAR(p.pitch, s.expected.pitch, 1e-4f) << "t=" << s.time;
        EXPECT_NEAR(p.roll, s.expected.roll, 1e-4f) << "t=" << s.time;
    }
}

TEST(HeadPath, BadKeysNameTheirPlace) {
    struct Bad {
        const char* json;
        const char* where;
    };
    // Faults of the whole list are placed at $.head, faults of a key at its index and field. Equal
    // times blame the second key, so times must strictly increase.
    for (const Bad& b :
         {Bad{R"({"time": 0})", "$.head"}, Bad{"[]", "$.head"}, Bad{R"([{"yaw": 3}])", "$.head[0].time"},
          Bad{R"([{"time": 1}, {"time": 1}])", "$.head[1].time"}, Bad{R"([{"time": -1}])", "$.head[0].time"},
          Bad{R"([{"time": 0, "pitch": 95}])", "$.head[0].pitch"},
          Bad{R"([{"time": 0, "yaw": "left"}])", "$.head[0].yaw"},
          Bad{R"([{"time": 0, "heading": 3}])", "$.head[0].heading"}}) {
        try {
            HeadPath::Read(nlohmann::json::parse(b.json), "head.json", "$.head");
            // Reached only when Read returns without throwing, so an accepted bad path fails here.
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "head.json") << b.json;
            EXPECT_EQ(e.jsonPath(), b.where) << b.json;
        }
    }
}

}  // namespace
