/*
 * Checks how the AR scene adapts to the display mode, and how the way back to the menu is delayed
 * by a warning. Each test builds a small scene in which the mode is fixed before the helper wakes,
 * because the helper's choice is already visible once the scene is constructed. The routine back
 * to the menu is then watched by counting calls of its callback.
 */
#include <gtest/gtest.h>

#include "VrScene.h"
#include "platform/render/RenderTexture.h"
#include "platform/routines/RoutineRunner.h"
#include "vr/StereoARHelper.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct ArCase {
    DisplayMode mode;
    bool intoTexture;  // the AR camera draws into the texture the stereo rig shows
};

void PrintTo(const ArCase& c, std::ostream* os) { *os << ModeName(c.mode); }

class ArSceneModes : public ::testing::TestWithParam<ArCase> {};

struct ArScene {
    explicit ArScene(DisplayMode mode) {
        Log::SetStderr(false);
        ResetVrStatics(mode);
        engine.CreateScene("AR_Main");
        camera = SceneObject::Create("ARCamera")->AddComponent<Camera>();
        rig = SceneObject::Create("StereoRig");
        warning = SceneObject::Create("Warning");
        warning->SetActive(false);
        SceneObject* h = SceneObject::Create("StereoARHelper");
        // Inactive while the camera, texture, rig and warning are assigned, since the helper acts
        // on them when it is activated at the end.
        h->SetActive(false);
        helper = h->AddComponent<StereoARHelper>();
        helper->arCamera = camera;
        helper->arRenderTexture = &texture;
        helper->stereoCameraRig = rig;
        helper->vrWarning = warning;
        h->SetActive(true);
    }
    ~ArScene() { Log::SetStderr(true); }
    LogCapture log;
    Engine engine;
    RenderTexture texture{256, 144, 24, RenderTextureFormat::ARGB32, "AR view"};
    Camera* camera = nullptr;
    SceneObject* rig = nullptr;
    SceneObject* warning = nullptr;
    StereoARHelper* helper = nullptr;
};

// The texture and the rig go together: without the texture the stereo rig must be off, and the
// camera keeps drawing elsewhere. Mixed mode behaves like Mono here.
TEST_P(ArSceneModes, TheArCameraFeedsTheStereoRigInHeadsetModeOnly) {
    ArScene ar(GetParam().mode);
    EXPECT_EQ(ar.camera->targetTexture.get() == &ar.texture, GetParam().intoTexture);
    EXPECT_EQ(ar.rig->activeSelf(), GetParam().intoTexture);
}

INSTANTIATE_TEST_SUITE_P(VrFrame, ArSceneModes,
                         ::testing::Values(ArCase{DisplayMode::Mono, false},
                                           ArCase{DisplayMode::Headset, true},
                                           ArCase{DisplayMode::Mixed, false}),
                         [](const auto& info) { return std::string(ModeName(info.param.mode)); });

TEST(StereoARHelper, BackToMenuWarnsForFiveSecondsInStereo) {
    for (DisplayMode mode : {DisplayMode::Mono, DisplayMode::Mixed}) {
        ArScene ar(mode);
        int calls = 0;
        StartRoutine(ar.helper, ar.helper->BackToMenu([&] { ++calls; }));
        // No frame has been stepped yet, so the routine must run up to its first wait as soon as
        // it starts.
        EXPECT_TRUE(ar.log.Contains("Go back!"));
        // After four seconds Mono has already called back without a warning, while Mixed still
        // shows it and has not called.
        for (int i = 0; i < 60 * 4; ++i) ar.engine.Step(1.0 / 60);
        EXPECT_EQ(calls, mode == DisplayMode::Mono ? 1 : 0) << ModeName(mode);
        EXPECT_EQ(ar.warning->activeSelf(), mode != DisplayMode::Mono);
        // 62 more frames make 302, just past the 300 of five seconds. A count of exactly 1 also
        // shows that Mono did not call back a second time.
        for (int i = 0; i < 60 * 1 + 2; ++i) ar.engine.Step(1.0 / 60);
        EXPECT_EQ(calls, 1) << ModeName(mode);
    }
}

}  // namespace
