/*
 * Checks how the head's orientation reaches the camera and the sphere around it. The first group
 * plays a head path through the gyroscope service and compares the camera with the heading taken
 * at the start. The other test needs no head path: it looks at the corrective rotation, a static
 * value that carries over from one engine to the next.
 */
#include <gtest/gtest.h>

#include "VrScene.h"
#include "platform/device/GyroscopeService.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The head's pose at the start of the scene and later; the camera must start facing the world's
// forward and then turn as the head turned since.
struct HeadCase {
    const char* name;
    HeadPose start;
    HeadPose later;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class GyroHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(GyroHead, CameraStartsAheadAndTurnsWithTheHead) {
    const HeadCase& c = GetParam();
    VrScene vr;
    auto& gyro = vr.engine.Service<GyroscopeService>();
    // The start pose is held until 0.5 s and the later one is reached at 1.0 s. The samples at
    // 0.25 s and 1.25 s therefore both fall where the head is still.
    gyro.UseHeadPath(HeadPath(std::vector<HeadPath::Key>{{0, c.start}, {0.5, c.start}, {1.0, c.later}}));
    vr.StepSeconds(0.25);
    const Vec3 f0 = vr.head->transform()->forward();
    EXPECT_NEAR(f0.x, 0, 1e-3f) << "heading taken off at start";
    // Starting at yaw -45 and pitch 35, the forward vector must have x = 0 but y = sin 35 = 0.574.
    EXPECT_NEAR(f0.y, std::sin(c.start.pitch * Mathf::Deg2Rad), 1e-3f) << "the tilt is not";
    vr.StepSeconds(1);
    // Yaw is relative to the start, while pitch and roll are absolute with their signs turned.
    // From yaw 180 to yaw 100 with pitch -30 gives Euler(30, -80, 0).
    const Quaternion expected = Quat::Euler(-c.later.pitch, c.later.yaw - c.start.yaw, -c.later.roll);
    EXPECT_LT(Quat::Angle(vr.head->transform()->rotation(), expected), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(VrFrame, GyroHead,
                         ::testing::Values(HeadCase{"LevelThenTurnRight", {0, 0, 0}, {60, 0, 0}},
                                           HeadCase{"FacingEastThenLookUp", {90, 0, 0}, {90, 40, 0}},
                                           HeadCase{
                                               "FacingSouthThenTurnLeftAndDown", {180, 0, 0}, {100, -30, 0}},
                                           HeadCase{"StartTiltedUpThenLevel", {-45, 35, 0}, {0, 0, 0}},
                                           HeadCase{"HeadTiltedRight", {20, 0, 0}, {20, 10, 25}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GyroController, NoRotateTurnsEveryLaterSphereAround) {
    ResetVrStatics();
    for (int scene = 0; scene < 2; ++scene) {
        Engine engine;
        engine.CreateScene("360");
        SceneObject* sphere = SceneObject::Create("Sphere");
        SceneObject* cam = SceneObject::Create("Camera");
        cam->SetActive(false);
        auto* gyro = cam->AddComponent<GyroController>();
        gyro->sphere = sphere->transform();
        // Set in the first scene but not in the second, whose sphere must still be turned by 180
        // degrees.
        gyro->noRotate = scene == 0;
        cam->SetActive(true);
        EXPECT_EQ(GyroController::correctiveRotation, 180.0f);
        EXPECT_TRUE(Input::gyro().enabled);
        for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);
        EXPECT_NEAR(sphere->transform()->eulerAngles().y, 180.0f, 1e-3f) << "scene " << scene;
    }
}

}  // namespace
