/*
 * Checks which camera rig a VR scene shows in each display mode, how leaving the scene fades,
 * warns and then calls back, and how the mode and the XR device are switched. The rig and return
 * tests build a VrScene, step it by frames or seconds, and read the helper, cameras, fade image
 * and log it exposes. Mode, transition flag and XR device are static state, so the two tests that
 * build no VrScene call ResetVrStatics before they touch it.
 */
#include <gtest/gtest.h>

#include "VrScene.h"
#include "shell/DisplayModeHooks.h"
#include "tracking/ExperienceHooks.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Rig and lens are separate expectations because Mixed shows the stereo cameras without an XR
// device, while Headset needs both.
struct RigCase {
    DisplayMode mode;
    bool stereoShown;
    bool lens;  // the eyes are drawn through the viewer's lens
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// RigCase; without it a failing case is printed as raw bytes.
void PrintTo(const RigCase& c, std::ostream* os) { *os << ModeName(c.mode); }

class DisplayModes : public ::testing::TestWithParam<RigCase> {};

TEST_P(DisplayModes, PickTheRigAndTheViewersLens) {
    const RigCase& c = GetParam();
    VrScene vr(c.mode);
    vr.Step(3);  // the XR device switch takes a frame
    EXPECT_EQ(vr.stereo->activeSelf(), c.stereoShown);
    EXPECT_EQ(vr.mono->activeSelf(), !c.stereoShown);
    EXPECT_EQ(vr.helper->mainCamera(), c.stereoShown ? vr.stereo : vr.mono);
    EXPECT_EQ(StereoVRHelper::Instance.get(), vr.helper);
    // The anchor has to follow whichever camera is active; tied to the hidden one, the back button
    // would be placed by a camera nobody looks through.
    EXPECT_EQ(vr.anchor->cameraTransform.get(), vr.helper->mainCamera()->transform());
    EXPECT_EQ(XRSettings::loadedDeviceName(), c.lens ? "Cardboard" : "");
    EXPECT_EQ(XRSettings::enabled(), c.lens);
    EXPECT_EQ(vr.rig->distorting(), c.lens);
    EXPECT_FALSE(vr.reticleVisual->activeSelf()) << "a VR scene starts with the reticle hidden";
}

INSTANTIATE_TEST_SUITE_P(VrFrame, DisplayModes,
                         ::testing::Values(RigCase{DisplayMode::Mono, false, false},
                                           RigCase{DisplayMode::Headset, true, true},
                                           RigCase{DisplayMode::Mixed, true, false}),
                         [](const auto& info) { return std::string(ModeName(info.param.mode)); });

// The warning is due in Mixed and in Mono when played in the editor, but not in plain Mono or
// Headset.
struct ReturnCase {
    const char* name;
    DisplayMode mode;
    bool playInEditor;
    bool warning;
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class BackToMono : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(BackToMono, FadesOutThenWarnsWhereDueThenContinues) {
    const ReturnCase& c = GetParam();
    VrSceneOptions options;
    options.playInEditor = c.playInEditor;
    VrScene vr(c.mode, options);
    vr.Step();
    int calls = 0;
    vr.helper->BackToMono([&] { ++calls; });
    vr.StepSeconds(0.45);
    EXPECT_EQ(calls, 0) << "still fading";
    EXPECT_FALSE(vr.warning->activeSelf());
    // The two steps bracket the half-second fade: at 0.45 s nothing has been called, at 0.55 s the
    // image is opaque. A case without a warning has called back by then, while one with a warning
    // shows it and keeps the callback waiting.
    vr.StepSeconds(0.1);
    EXPECT_NEAR(vr.fadeImage->color().w, 1.0f, 1e-6f);
    EXPECT_EQ(vr.warning->activeSelf(), c.warning);
    EXPECT_EQ(calls, c.warning ? 0 : 1);
    // Also run for the cases that have already called back: their count must stay at 1, so the
    // wait may not bring a second call.
    vr.StepSeconds(StereoVRHelper::kWarningSeconds);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(vr.warning->activeSelf(), c.warning) << "the warning stays up for the next scene to replace";
}

INSTANTIATE_TEST_SUITE_P(VrFrame, BackToMono,
                         ::testing::Values(ReturnCase{"Mono", DisplayMode::Mono, false, false},
                                           ReturnCase{"MonoPlayInEditor", DisplayMode::Mono, true, true},
                                           ReturnCase{"Headset", DisplayMode::Headset, false, false},
                                           ReturnCase{"Mixed", DisplayMode::Mixed, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StereoVRHelper, TwoBackRequestsInOneSecondReturnOnce) {
    VrScene vr;
    vr.Step();
    std::vector<std::string> calls;
    vr.helper->BackToMono([&] { calls.push_back("first"); });
    vr.StepSeconds(0.3);
    // Arrives 0.3 s into the first fade. It is dropped, not queued: after two more seconds
    // "second" has still not been called.
    vr.helper->BackToMono([&] { calls.push_back("second"); });
    vr.StepSeconds(2);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    vr.helper->BackToMono([&] { calls.push_back("after"); });
    vr.StepSeconds(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "after"})) << "a finished return no longer blocks";
}

TEST(StereoVRHelper, WithoutAFadeTheReturnGoesOnAtOnce) {
    VrSceneOptions options;
    options.fade = false;
    VrScene vr(DisplayMode::Mono, options);
    vr.Step();
    int calls = 0;
    vr.helper->BackToMono([&] { ++calls; });
    // No step lies between the request and this check, so the callback must run inside BackToMono
    // itself.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(vr.log.Contains("This VR scene has no ScreenFade: leaving it without a fade"));
}

// Both parts are left out in one scene, so the first report must not keep the second from being
// made, nor stop the stereo rig from being shown.
TEST(StereoVRHelper, MissingAnchorAndReticleAreReportedAndSkipped) {
    VrSceneOptions options;
    options.anchor = false;
    options.reticle = false;
    VrScene vr(DisplayMode::Headset, options);
    vr.Step();
    EXPECT_TRUE(
        vr.log.Contains("This VR scene has no VrBackButtonAnchor: the child cannot leave it by gaze"));
    EXPECT_TRUE(vr.log.Contains("This VR scene has no GazeReticle: nothing in it can be chosen by gaze"));
    EXPECT_TRUE(vr.stereo->activeSelf());
}

// Stereo and mixed mode are written through the hooks and read from XRHelper, then the other way
// round, so both sides must reach one value and not keep copies.
TEST(XRHelper, TheMenusAndEarlierModulesReachTheModeThroughTheShellsHooks) {
    ResetVrStatics();
    DisplayModeHooks::SetStereoMode(true);
    DisplayModeHooks::SetMixedMode(true);
    EXPECT_TRUE(XRHelper::IsStereo());
    EXPECT_TRUE(XRHelper::MixedMode);
    XRHelper::SetStereoMode(false);
    XRHelper::MixedMode = false;
    EXPECT_FALSE(DisplayModeHooks::IsStereo());
    EXPECT_FALSE(DisplayModeHooks::MixedMode());
    StereoVRHelper::transitioning = true;
    EXPECT_TRUE(ExperienceHooks::isTransitioning());
    StereoVRHelper::transitioning = false;
    EXPECT_FALSE(ExperienceHooks::isTransitioning());
}

TEST(XRHelper, SwitchesTheDeviceOverTheNextFrameOrAtOnceWhenLoaded) {
    ResetVrStatics();
    Engine engine;
    engine.CreateScene("Menu");
    std::vector<std::string> journal;
    // The callback records the device name at the moment it runs, so "cardboard Cardboard" shows
    // that the device was loaded before the callback was made.
    XRHelper::SetXRMode(XRHelper::XRMode::CARDBOARD,
                        [&] { journal.push_back("cardboard " + XRSettings::loadedDeviceName()); });
    EXPECT_TRUE(journal.empty());
    // Waiting for the next frame needs an object in the scene, so one named "XRHelper" exists from
    // the call until the switch is done.
    EXPECT_NE(engine.Find("XRHelper"), nullptr);
    engine.Step(1.0 / 60);
    EXPECT_EQ(journal, std::vector<std::string>{"cardboard Cardboard"});
    EXPECT_TRUE(XRSettings::isDeviceActive());
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.Find("XRHelper"), nullptr) << "the helper object goes when done";

    XRHelper::SetXRMode(XRHelper::XRMode::CARDBOARD, [&] { journal.push_back("again"); });
    EXPECT_EQ(journal.back(), "again") << "already loaded: no load, no wait";
    // A null callback is accepted, and unloading also gets a frame before it is checked.
    XRHelper::SetXRMode(XRHelper::XRMode::NONE, nullptr);
    engine.Step(1.0 / 60);
    EXPECT_EQ(XRSettings::loadedDeviceName(), "");
    EXPECT_FALSE(XRSettings::enabled());
}

}  // namespace
