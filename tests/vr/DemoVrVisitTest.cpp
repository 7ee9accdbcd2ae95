// The demo book's visit to Neptune as a child makes it: the gaze on the rocket page's portal, the
// VR scene, the gaze on the floating back button, and the page again; in each display mode, with
// every process-wide value of the VR frame checked on the way and after the return.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VrScene.h"
#include "platform/content/Book.h"
#include "platform/core/Application.h"
#include "platform/device/GyroscopeService.h"
#include "platform/device/Permissions.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "tracking/ExperienceControl.h"
#include "tracking/ParticleManager.h"
#include "vr/GyroController.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// True when the wanted lines occur in this order, with other lines allowed between them. Stepping
// past each match makes a repeated line need a second occurrence: the story below names "the
// rocket appears" twice, and one such message would not satisfy both. An empty wanted list is
// true.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    auto at = lines.begin();
    for (auto& w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

// The rocket page with its portal in the middle of the view, then (after the visit: the tracker
// is polled only in the AR scene) the rocket itself.
const char* kReplay = R"({"frames": [
  {"frames": "0-14", "tracked": []},
  {"frames": "15-196", "tracked": [{"name": "page3", "id": "2", "position": [-0.065, 0, 0.36], "rotation": [-90, 0, 0]}]},
  {"frames": "197-5000", "tracked": [{"name": "page3", "id": "2", "position": [0, 0.01, 0.42], "rotation": [-90, 0, 0]}]}]})";

// What the frame loop gathers, for checks made after the engine is gone. Frame numbers start at 1,
// so -1 means the moment never came.
struct Visit {
    int neptuneAt = -1, backAt = -1;
    int transitioningFrames = 0, warningFrames = 0;
    // Belongs to the VR scene, so it is followed just in the frame that sets it. The flags and the
    // device name below are copied out for the later checks.
    SceneObject* rigInVr = nullptr;
    bool stereoRigInVr = false;
    std::string deviceInVr;
    bool distortingInVr = false;
};

struct ModeCase {
    DisplayMode mode;
    int warningSeconds;  // the headset warning before the scene
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << ModeName(c.mode); }

class DemoVisit : public ::testing::TestWithParam<ModeCase> {};

// Runs the whole round trip in one engine, one frame at a time. The loop records when each scene
// is reached and counts the frames of transition and warning. The state left behind is checked
// while the engine still lives, and the timings and the order of the log afterwards.
TEST_P(DemoVisit, FromThePortalToNeptuneAndBackToThePage) {
    const ModeCase& c = GetParam();
    const std::string book = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
    Log::SetStderr(false);
    // Made before the engine, so that messages from loading and from shutting down are captured
    // too.
    LogCapture log;
    ResetVrStatics(c.mode);
    Screen::SetResolution(1280, 720);
    DeviceInfo::SetDisplayDensity(190, 190);
    // Permissions, the current controller and the last experience also outlive a test, and a value
    // left by an earlier mode could change this visit.
    Permissions::Reset();
    ExperienceControl::ClearController();
    ExperienceControl::lastExperience = 0;
    Visit v;
    {
        Engine engine;
        Application::set_streamingAssetsPath(book + "/packaged");
        // The tracker and the head path are put in place before the scene loads, so the page and
        // the gaze are scripted from the first frame.
        ImageTrackerService::Get().Use(
            std::make_unique<ReplayImageTracker>(ReplayScript::Parse(kReplay, "visit.json")));
        SceneManager::OpenBook(Book::Open(book));
        ASSERT_TRUE(engine.Service<AudioService>().LoadBook(book));
        engine.Service<GyroscopeService>().UseHeadPath(
            HeadPath::Read(nlohmann::json::parse(std::ifstream(book + "/input/vr-visit.json"))["head"],
                           "vr-visit.json", "$.head"));
        ASSERT_TRUE(SceneManager::LoadScene("AR_Main"));
        // Gives the visit at most 2700 frames, 45 seconds, and ends it on the first frame back on
        // the page.
        for (int f = 1; f <= 60 * 45 && v.backAt < 0; ++f) {
            engine.Step(1.0 / 60);
            const std::string active = TargetBook::Active();
            // The flag adds 1 for each frame in which it is set.
            v.transitioningFrames += StereoVRHelper::transitioning;
            if (SceneObject* w = engine.Find("VRWarningScreen"); w && w->activeInHierarchy())
                ++v.warningFrames;
            if (active == "Neptune" && v.neptuneAt < 0) {
                v.neptuneAt = f;
                EXPECT_FALSE(StereoVRHelper::transitioning) << "cleared before the load";
            }
            // Looks once, five frames after the arrival, to give the new scene's objects time to
            // start.
            if (active == "Neptune" && f == v.neptuneAt + 5) {
                ASSERT_TRUE(StereoVRHelper::Instance);
                v.rigInVr = StereoVRHelper::Instance->mainCamera();
                v.stereoRigInVr = v.rigInVr && v.rigInVr->name() == "StereoCamera";
                v.deviceInVr = XRSettings::loadedDeviceName();
                v.distortingInVr = v.rigInVr && v.rigInVr->GetComponent<JoogleCardboardRig>() &&
                                   v.rigInVr->GetComponent<JoogleCardboardRig>()->distorting();
                EXPECT_EQ(VrBackButtonAnchor::instance->cameraTransform.get(), v.rigInVr->transform());
            }
            // AR_Main is also where the visit begins, so it counts as the return just after
            // Neptune has been seen.
            if (active == "AR_Main" && v.neptuneAt > 0) v.backAt = f;
        }
        for (int f = 0; f < 90; ++f) engine.Step(1.0 / 60);  // the page again: its rocket is gazed at
        EXPECT_FALSE(StereoVRHelper::transitioning);
        EXPECT_FALSE(StereoVRHelper::Instance) << "the VR scene's helper went with it";
        EXPECT_FALSE(VrBackButtonAnchor::instance);
        EXPECT_EQ(XRHelper::IsStereo(), c.mode != DisplayMode::Mono) << "the mode outlives the scenes";
        EXPECT_EQ(XRHelper::MixedMode, c.mode == DisplayMode::Mixed);
        EXPECT_EQ(GyroController::correctiveRotation, 0.0f);
        // The controller is held in a static that spans scenes, so it must now refer to a live
        // object of the reloaded page.
        ASSERT_NE(ExperienceControl::currentController.live(), nullptr);
        EXPECT_EQ(ExperienceControl::currentController.live()->sceneObject()->name(), "Rocket page");
        EXPECT_EQ(XRSettings::loadedDeviceName(), c.mode == DisplayMode::Headset ? "Cardboard" : "")
            << "the AR scene's headset rig keeps the viewer in";
    }
    Log::SetStderr(true);
    // These two come first because the checks after them mean nothing if either scene was never
    // reached.
    ASSERT_GT(v.neptuneAt, 0);
    ASSERT_GT(v.backAt, v.neptuneAt);
    EXPECT_EQ(v.stereoRigInVr, c.mode != DisplayMode::Mono);
    EXPECT_EQ(v.deviceInVr, c.mode == DisplayMode::Headset ? "Cardboard" : "");
    EXPECT_EQ(v.distortingInVr, c.mode == DisplayMode::Headset);
    // The portal's transition effect growing over the view and its fade, and in mixed mode the
    // warning between a fade-in and a fade-out.
    const int effect = static_cast<int>(std::lround((ParticleManager::kGrowTime + ParticleManager::kFillTime) * 60));
    // Beyond the effect itself, Mono and Headset add 30 frames. Mixed adds 30 + 12 * 60 + 60 =
    // 810. Four frames of slack absorb rounding at the boundaries between steps.
    EXPECT_NEAR(v.transitioningFrames, effect + 30 + c.warningSeconds * 60 + (c.warningSeconds ? 60 : 0), 4);
    // In mixed mode the warning is visible for its 12 seconds and for both fades, 780 frames
    // together. In the other modes the expected count is 0.
    EXPECT_NEAR(v.warningFrames, c.warningSeconds ? c.warningSeconds * 60 + 60 : 0, 4);
    const auto lines = log.Messages();
    std::vector<std::string> story = {"Narrator: the rocket appears"};
    // The warning's two messages belong between the rocket's first appearance and the welcome, so
    // they are added before the rest of the story.
    if (c.mode == DisplayMode::Mixed) story.insert(story.end(), {"Loading Screen!", "8"});
    story.insert(story.end(),
                 {"Narrator: Welcome to Neptune, the windy blue planet at the far edge of our solar system!",
                  "Narrator: the rocket appears", "Narrator: the rocket lifts off"});
    EXPECT_TRUE(InOrder(lines, story)) << ::testing::PrintToString(lines);
    // InOrder would accept an extra lift-off, for instance one before the visit, so the count is
    // checked separately.
    EXPECT_EQ(log.Count("Narrator: the rocket lifts off"), 1);
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(DemoBook, DemoVisit,
                         ::testing::Values(ModeCase{DisplayMode::Mono, 0}, ModeCase{DisplayMode::Headset, 0},
                                           ModeCase{DisplayMode::Mixed, 12}),
                         [](const auto& info) { return std::string(ModeName(info.param.mode)); });

}  // namespace
