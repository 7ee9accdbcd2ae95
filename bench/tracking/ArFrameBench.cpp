// One frame of the AR scene: the image tracker poll over 50 registered pages, the gaze ray among
// 200 gaze items and the reticle's fill. Goal: under 20 µs a frame on one core.
//
//   steady: a page held in view, the gaze resting on an item whose click re-arms the fill
//   switch: a different page every frame, so each frame loses one page and finds another
// and, to show where a frame goes, the parts alone: the poll, the gaze ray's physics query.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gaze/GazeRaycast.h"
#include "gaze/GazeReticle.h"
#include "gaze/InteractiveItem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/tracker/CameraBackground.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "platform/ui/Image.h"
#include "tracking/ExperienceControl.h"
#include "tracking/ExtendedTrackableEventHandler.h"
#include "tracking/ImageTargetManager.h"
#include "tracking/PageExperience.h"

using namespace arbook;

namespace {

constexpr int kPages = 50;
constexpr int kItems = 200;
constexpr double kDt = 1.0 / 60.0;
constexpr int kSwitchFrames = 4000;

class BenchExperience : public PageExperience {
public:
    int on = 0;
    void TurnOnExperienceBehavior() override { ++on; }
    void TurnOffExperienceBehavior() override {}
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override {}
};

// Re-arms the reticle when clicked, so the fill runs on every frame but the click's.
class BenchItem : public InteractiveItem {
public:
    int clicks = 0;
    void Awake() override {}
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override {
        ++clicks;
        GazeReticle::instance()->Reset();
    }
};

std::string PageName(int i) { return "page" + std::to_string(i); }

struct ArFrame {
    explicit ArFrame(bool switchEveryFrame) {
        Log::SetStderr(false);
        Scene& scene = engine.CreateScene("AR_Main", "", -1, false);
        std::string json = R"({"frames": [)";
        if (switchEveryFrame) {
            for (int f = 0; f < kSwitchFrames; ++f)
                json += (f ? "," : "") + std::string(R"({"frame": )") + std::to_string(f) +
                        R"(, "tracked": [{"name": ")" + PageName(f % kPages) + R"("}]})";
        } else {
            json += R"({"frames": [0, 100000000], "tracked": [{"name": "page7", "position": [0, 0, 0.5]}]})";
        }
        auto tracker = std::make_unique<ReplayImageTracker>(ReplayScript::Parse(json + "]}", "bench.json"));
        replay = tracker.get();
        ImageTrackerService::Get().Use(std::move(tracker));

        SceneObject* camera = SceneObject::Create(scene, "ARCamera");
        manager = camera->AddComponent<ImageTargetManager>();
        SceneObject::Create(scene, "Background")->AddComponent<CameraBackground>();
        for (int i = 0; i < kPages; ++i) {
            SceneObject* page = SceneObject::Create(scene, PageName(i));
            auto* handler = page->AddComponent<ExtendedTrackableEventHandler>();
            handler->targetName = PageName(i);
            manager->experiences.emplace_back(page->AddComponent<ExperienceControl>());
            page->AddComponent<BenchExperience>();
        }

        SceneObject* reticleRoot = SceneObject::Create(scene, "GazeReticle");
        SceneObject* visible = SceneObject::Create(scene, "Reticle", reticleRoot->transform());
        auto* reticle = reticleRoot->AddComponent<GazeReticle>();
        reticle->reticle = visible;
        reticle->selectionIndicator =
            SceneObject::Create(scene, "Indicator", visible->transform())->AddComponent<Image>();
        reticle->timeToComplete = 0.5f;
        ray = camera->AddComponent<GazeRaycast>();
        ray->cameraTransform = camera->transform();
        ray->reticle = reticle;
        ray->dist = 100;

        // A 20 x 10 wall of items 5 units ahead; the gaze rests on one near the middle.
        for (int i = 0; i < kItems; ++i) {
            SceneObject* item = SceneObject::Create(scene, "Item" + std::to_string(i));
            item->transform()->set_position(Vec3((i % 20 - 10) * 1.5f, (i / 20 - 5) * 1.5f, 5));
            item->AddComponent<BoxCollider>();
            item->AddComponent<BenchItem>();
        }
        camera->transform()->set_rotation(Quat::LookRotation(Vec3(0.0f, 0.0f, 5.0f)));

        engine.ActivateScene(scene);
        engine.SetActiveScene(scene);
        for (int i = 0; i < 120; ++i) engine.Step(kDt);  // past start-up and a first click
    }
    ~ArFrame() { Log::SetStderr(true); }

    Engine engine;
    ReplayImageTracker* replay = nullptr;
    ImageTargetManager* manager = nullptr;
    GazeRaycast* ray = nullptr;
};

void BM_ArFrameSteady(benchmark::State& state) {
    ArFrame frame(false);
    for (auto _ : state) frame.engine.Step(kDt);
}
BENCHMARK(BM_ArFrameSteady)->Unit(benchmark::kMicrosecond);

void BM_ArFramePageSwitch(benchmark::State& state) {
    ArFrame frame(true);
    for (auto _ : state) frame.engine.Step(kDt);
}
// The script switches pages for kSwitchFrames frames; the run stays inside it.
BENCHMARK(BM_ArFramePageSwitch)->Unit(benchmark::kMicrosecond)->Iterations(kSwitchFrames - 200);

void BM_PollOnly(benchmark::State& state) {
    ArFrame frame(false);
    for (auto _ : state) frame.manager->Update();
}
BENCHMARK(BM_PollOnly)->Unit(benchmark::kMicrosecond);

void BM_GazePhysicsQueryOnly(benchmark::State& state) {
    ArFrame frame(false);
    Transform* camera = frame.ray->cameraTransform.get();
    const Ray ray(camera->position(), camera->forward());
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast(ray, hit, frame.ray->dist, frame.ray->layerMasks));
}
BENCHMARK(BM_GazePhysicsQueryOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
