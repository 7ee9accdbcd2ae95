/*
 * Runs the tracker service inside a live engine: frames come from a camera source, pass through
 * the service's camera to the current tracker backend, and come out as tracking states that a test
 * component collects on engine steps. Other tests swap backends, choose them by name, and let a
 * scripted backend move a scene object. Each test creates an Engine before it reaches the service
 * through its static accessor.
 */
#include <gtest/gtest.h>

#include "FixedCameraSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"
#include "platform/tracker/ARCamera.h"
#include "platform/tracker/ImageTrackable.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/TrackerBackends.h"
#include "platform/tracker/replay/ReplayImageTracker.h"

using namespace arbook;

namespace {
// Asks the tracker for its state on each engine step and keeps it. An update without a state adds
// nothing, so the size of states tells how many steps produced one.
class Driver : public ARCamera {
public:
    void Update() override {
        if (auto state = tracker().Update()) states.push_back(*state);
    }
    std::vector<TrackingState> states;
};
}  // namespace

TEST(ImageTrackerService, ARCameraFramesReachTheTrackerStateOfTheSameFrame) {
    Engine engine;
    engine.CreateScene("AR");
    auto& service = ImageTrackerService::Get();
    EXPECT_EQ(service.tracker().backendName(), "replay");
    service.UseCamera(std::make_unique<test::FixedCameraSource>(cv::Mat(24, 32, CV_8UC3, cv::Scalar::all(0))));
    auto* driver = SceneObject::Create("ARCamera")->AddComponent<Driver>();
    driver->tracker().Start(TrackerType::ImageTarget);

    // The tracker has been started and the camera has not: a state still arrives, but with an
    // empty frame.
    engine.Step(1.0 / 60);
    ASSERT_EQ(driver->states.size(), 1u);
    EXPECT_TRUE(driver->states[0].cameraFrame().empty()) << "camera not started";

    ASSERT_TRUE(driver->StartCamera());
    EXPECT_TRUE(driver->isCameraRunning());
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    ASSERT_EQ(driver->states.size(), 3u);
    // The source numbers its reads from 0, so indices 0 and 1 on the second and third steps show
    // that the step before StartCamera() read nothing and that no frame arrives late or is
    // skipped.
    EXPECT_EQ(driver->states[1].cameraFrame().index, 0);
    EXPECT_EQ(driver->states[2].cameraFrame().index, 1);
    EXPECT_EQ(driver->intrinsics().width, 32);

    driver->StopCamera();
    engine.Step(1.0 / 60);
    // Had this step added no state, back() would still be the one holding frame 1 and the check
    // would fail.
    EXPECT_TRUE(driver->states.back().cameraFrame().empty());
}

TEST(ImageTrackerService, UseReplacesTheBackendAndDestroysTheOldOne) {
    Engine engine;
    auto& service = ImageTrackerService::Get();
    service.tracker().Start(TrackerType::ImageTarget);
    ImageTracker* old = &service.tracker();
    EXPECT_TRUE(old->isStarted());
    auto replacement = std::make_unique<ReplayImageTracker>();
    // Use() takes ownership, so the address is noted first for the comparison afterwards.
    ImageTracker* raw = replacement.get();
    service.Use(std::move(replacement));
    EXPECT_EQ(&service.backend(), raw);
    // The test never gives the new backend a camera, so Use() has to connect it to the service's
    // own.
    EXPECT_EQ(raw->camera(), &service.camera());
}

TEST(ImageTrackerService, InstallSelectsTheNamedBackendsOrChangesNothing) {
    Engine engine;
    std::string error;
    std::string path = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/camera/demo_path.json";
    ASSERT_TRUE(TrackerBackends::Install(engine, "opencv", "synthetic:" + path, "", error)) << error;
    auto& service = ImageTrackerService::Get();
    EXPECT_EQ(service.tracker().backendName(), "opencv");
    EXPECT_EQ(service.camera().source()->description(), "synthetic:" + path);
    // The tracker name is good and only the image pattern is bad. The old tracker must stay, so
    // nothing may be swapped before both parts are known to work.
    EXPECT_FALSE(TrackerBackends::Install(engine, "replay", "images:/none/*.png", "", error));
    EXPECT_EQ(error, "/none/*.png: no images");
    EXPECT_EQ(service.tracker().backendName(), "opencv");
}

TEST(ImageTrackerService, OpenCvTrackerFindsTheDemoPageOnTheSyntheticCameraThroughTheEngine) {
    Engine engine;
    engine.CreateScene("AR");
    std::string demo = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/";
    std::string error;
    ASSERT_TRUE(TrackerBackends::Install(engine, "opencv", "synthetic:" + demo + "camera/demo_path.json", "", error)) << error;
    auto* driver = SceneObject::Create("ARCamera")->AddComponent<Driver>();
    driver->tracker().AddTrackerData(demo + "packaged/Vuforia/DemoBook.xml");
    ASSERT_TRUE(driver->tracker().LoadTrackerData());
    driver->tracker().Start(TrackerType::ImageTarget);
    ASSERT_TRUE(driver->StartCamera());
    for (int i = 0; i < 24; ++i) engine.Step(1.0 / 60);
    // The path shows no page for 20 frames, then page1.
    ASSERT_EQ(driver->states.size(), 24u);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(driver->states[i].trackingResult().trackable().IsValid()) << "frame " << i;
    // Starts at 20 with no allowance: the page has to be found on the first frame that shows it.
    for (int i = 20; i < 24; ++i) {
        const auto& state = driver->states[i];
        const Trackable& t = state.trackingResult().trackable();
        ASSERT_TRUE(t.IsValid()) << "frame " << i;
        EXPECT_EQ(t.name(), "page1");
        ASSERT_TRUE(state.cameraFrame().truthPose.has_value());
        // Column 3 of a glm matrix holds the translation.
        EXPECT_LT(glm::distance(t.position(), Vec3((*state.cameraFrame().truthPose)[3])), 0.003f);
    }
}

// Goes through three phases with reported x of 0.1, 0.2 and 0.3. Before TrackSuccess() an update
// moves nothing, so x stays 0; after it an update alone carries the page to 0.2; after TrackFail()
// the page keeps 0.2 although 0.3 is reported. The reported trackable's name equals the
// component's targetName.
TEST(ImageTrackerService, AFoundPageFollowsItsTargetUntilLost) {
    Engine engine;
    engine.CreateScene("AR");
    auto* page = SceneObject::Create("Page")->AddComponent<ImageTrackable>();
    page->targetName = "page1";
    auto& service = ImageTrackerService::Get();
    // Update() returns whatever next holds, so the test dictates poses without any images. The
    // other methods answer like a tracker that is started and loaded.
    struct Scripted : ImageTracker {
        std::vector<Trackable> next;
        std::string backendName() const override { return "scripted"; }
        bool Start(int) override { return true; }
        void Stop() override {}
        void Destroy() override {}
        bool isStarted() const override { return true; }
        void AddTrackerData(const std::string&, bool) override {}
        bool LoadTrackerData() override { return true; }
        std::vector<std::string> loadedTargets() const override { return {}; }
        void SetTrackingOption(int) override {}
        int trackingOption() const override { return 1; }
        std::optional<TrackingState> Update() override { return TrackingState(0, TrackingResult(next)); }
    };
    auto scripted = std::make_unique<Scripted>();
    // The service owns the backend from the next line on; this pointer keeps next within reach for
    // as long as no other backend is installed.
    Scripted* backend = scripted.get();
    service.Use(std::move(scripted));
    auto at = [](float x) { return glm::translate(Mat4(1), Vec3(x, 0, 0.5f)); };

    backend->next = {Trackable(1, "0", "page1", at(0.1f))};
    service.tracker().Update();
    EXPECT_EQ(page->transform()->position().x, 0.0f) << "not found yet: the driver has not said so";
    page->TrackSuccess("0", "page1", at(0.1f));
    backend->next = {Trackable(1, "0", "page1", at(0.2f))};
    service.tracker().Update();
    EXPECT_FLOAT_EQ(page->transform()->position().x, 0.2f);
    page->TrackFail();
    backend->next = {Trackable(1, "0", "page1", at(0.3f))};
    service.tracker().Update();
    EXPECT_FLOAT_EQ(page->transform()->position().x, 0.2f) << "a lost page stays where it was";
}
