/*
 * Checks where the two eyes' pictures are placed on the screen. The parameterized cases set a
 * resolution and a density, wake the rig by hand and read the rectangles it gave the eye cameras.
 * The last test replaces the source of the screen size and asks for the left viewport directly, so
 * pixels and density play no part.
 */
#include <gtest/gtest.h>

#include "VrScene.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct ViewportCase {
    const char* name;
    int width, height;  // pixels
    float dpi;
    // Fractions of the screen, with x and y at the rectangle's corner.
    Rect left, right;
};

void PrintTo(const ViewportCase& c, std::ostream* os) { *os << c.name; }

class EyeViewports : public ::testing::TestWithParam<ViewportCase> {};

// 1400 x 800 pixels at 200 dpi is 7 x 4 inches, so w = 5.25 / 7 / 2 = 0.375 and h = 2.375 / 4 =
// 0.59375. The eyes meet at x = 0.5, which puts the left one at 0.125. On the 401 dpi phone w
// exceeds 0.5, so the left rectangle starts off the screen at a negative x. A density of 0 gives
// each eye a plain half.
TEST_P(EyeViewports, FitTheHeadsetOnThisScreen) {
    const ViewportCase& c = GetParam();
    VrScene vr(DisplayMode::Headset);
    Screen::SetResolution(c.width, c.height);
    DeviceInfo::SetDisplayDensity(c.dpi, c.dpi);
    vr.stereo->SetActive(false);
    // Full-screen rectangles wipe out what the scene's construction set, so the values checked
    // must come from the Awake call below.
    vr.leftEye->rect = vr.rightEye->rect = Rect{0, 0, 1, 1};
    vr.rig->Awake();  // as when a rig is made on this screen
    for (auto [eye, want] : {std::pair{vr.leftEye, c.left}, std::pair{vr.rightEye, c.right}}) {
        EXPECT_NEAR(eye->rect.x, want.x, 1e-4f) << eye->sceneObject()->name();
        EXPECT_NEAR(eye->rect.y, want.y, 1e-4f) << eye->sceneObject()->name();
        EXPECT_NEAR(eye->rect.width, want.width, 1e-4f) << eye->sceneObject()->name();
        EXPECT_NEAR(eye->rect.height, want.height, 1e-4f) << eye->sceneObject()->name();
    }
}

// w = 5.25 / W / 2 and h = 2.375 / H for a screen of W x H inches.
INSTANTIATE_TEST_SUITE_P(
    Screens, EyeViewports,
    ::testing::Values(ViewportCase{"SevenBySevenInchesTablet",
                                   1400,
                                   800,
                                   200,
                                   {0.125f, 0, 0.375f, 0.59375f},
                                   {0.5f, 0, 0.375f, 0.59375f}},
                      ViewportCase{"ExactlyTheHeadset", 2100, 950, 400, {0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}},
                      ViewportCase{"PhoneAt401Dpi",
                                   1920,
                                   1080,
                                   401,
                                   {0.5f - 0.548177f, 0, 0.548177f, 0.881829f},
                                   {0.5f, 0, 0.548177f, 0.881829f}},
                      ViewportCase{"DemoWindowAt190Dpi",
                                   1280,
                                   720,
                                   190,
                                   {0.5f - 0.389648f, 0, 0.389648f, 0.626736f},
                                   {0.5f, 0, 0.389648f, 0.626736f}},
                      ViewportCase{"UnknownDensity", 1280, 720, 0, {0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoogleCardboardRig, TheDensityModuleSetsTheScreenSize) {
    VrScene vr(DisplayMode::Headset);
    JoogleCardboardRig::screenInches = [] { return Vec2(7, 4); };
    const Rect left = JoogleCardboardRig::LeftEyeViewport(JoogleCardboardRig::ScreenInches().x,
                                                          JoogleCardboardRig::ScreenInches().y);
    EXPECT_NEAR(left.x, 0.125f, 1e-6f);
    EXPECT_NEAR(left.height, 2.375f / 4, 1e-6f);
}

}  // namespace
