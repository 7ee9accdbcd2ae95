// Inside the 360 video scene, drawn on GLES: where the head looks, the view's centre shows the
// cube face that lies that way, and the portal's corrective yaw turns the whole picture.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Video360Scene.h"
#include "platform/device/GyroscopeService.h"
#include "platform/render/gles/GlesDevice.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

constexpr int kView = 48;

struct Face {
    const char* name;
    int r, g, b;
};
// As scripts/make_360_video.sh colours them.
constexpr Face kFaces[] = {{"FRONT", 0xD0, 0x30, 0x30}, {"RIGHT", 0x20, 0xB0, 0x40},
                           {"BACK", 0x30, 0x40, 0xD0},  {"LEFT", 0xE0, 0xC0, 0x20},
                           {"UP", 0x20, 0xC0, 0xD0},    {"DOWN", 0xC0, 0x30, 0xC0}};

// The face whose colour is nearest, or "none" when no face's colour is near.
std::string FaceOf(const uint8_t* p) {
    const Face* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (const Face& f : kFaces) {
        const int d = std::abs(p[0] - f.r) + std::abs(p[1] - f.g) + std::abs(p[2] - f.b);
        if (d < bestDistance) bestDistance = d, best = &f;
    }
    return bestDistance < 90 ? best->name : "none";
}

struct LookCase {
    const char* name;
    float correctiveRotation;
    float yaw, pitch;
    const char* face;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

struct HeadlessDevice {
    HeadlessDevice() : device(GlesDevice::CreateHeadless()) { Graphics::SetDevice(device); }
    ~HeadlessDevice() { Graphics::SetDevice(nullptr); }
    std::shared_ptr<GlesDevice> device;
};

class Video360Look : public ::testing::TestWithParam<LookCase> {};

TEST_P(Video360Look, TheViewsCentreShowsTheFaceTheHeadLooksAt) {
    const LookCase& c = GetParam();
    HeadlessDevice gles;
    Video360Scene s;
    Screen::SetResolution(kView, kView);
    s.vr.monoCamera->fieldOfView = 20;
    ResetVideo360Statics();
    Video360SceneManager::HandOver("360/cube");
    GyroController::correctiveRotation = c.correctiveRotation;
    // The head starts ahead, so the scene takes no heading off, then turns.
    const HeadPose ahead{}, there{c.yaw, c.pitch, 0};
    s.vr.engine.Service<GyroscopeService>().UseHeadPath(
        HeadPath(std::vector<HeadPath::Key>{{0, ahead}, {0.2, ahead}, {0.5, there}}));
    s.Build();
    s.vr.StepSeconds(0.8);
    ASSERT_TRUE(s.player->isPlaying());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gles.device->ReadPixels(0, kView, kView, {kView / 2 - 1, kView / 2 - 1, 2, 2}, rgba));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FaceOf(&rgba[i * 4]), c.face) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Video360SceneManager, Video360Look,
    ::testing::Values(LookCase{"Ahead", 0, 0, 0, "FRONT"}, LookCase{"Right", 0, 90, 0, "RIGHT"},
                      LookCase{"Behind", 0, 180, 0, "BACK"}, LookCase{"Left", 0, -90, 0, "LEFT"},
                      LookCase{"Up", 0, 0, 75, "UP"}, LookCase{"Down", 0, 30, -75, "DOWN"},
                      LookCase{"TurnedRightThenAhead", 90, 0, 0, "LEFT"},
                      LookCase{"TurnedRightThenRight", 90, 90, 0, "FRONT"},
                      LookCase{"TurnedLeftThenAhead", -90, 0, 0, "RIGHT"},
                      LookCase{"TurnedAroundThenAhead", 180, 0, 0, "BACK"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
