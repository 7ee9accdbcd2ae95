// One frame of the AR scene: the image tracker poll over 50 registered pages, the gaze ray among
// 200 gaze items and the reticle's fill. Goal: under 20 µs a frame on one core.
//
//   steady: a page held in view, the gaze resting on an item whose click re-arms the fill
//   switch: a different page every frame, so each frame loses one page and finds another
// and, to show where a frame goes, the parts alone: the poll, the gaze ray's physics query.
//
// The gaze ray's query alone among 200 and 2,000 boxes of a randomised room (goals: 2 µs and
// 5 µs a ray), beside the same query asking every collider in turn, as queries did before the
// physics world kept a tree of bounds; and both again with a tenth of the items moving a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gaze/GazeRaycast.h"
#include "gaze/GazeReticle.h"
#include "gaze/InteractiveItem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tracker/CameraBackground.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "platform/ui/Image.h"
#include "support/Ratios.h"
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

// Boxes rotated and scaled unevenly, 2 to 20 units ahead of a camera at the origin inside its
// 60-degree view, some in front of others; the rays fan out over the same view, most of them
// hitting a box. Both sides query the same scene with the same rays.
struct GazeRoom {
    explicit GazeRoom(int items) {
        Log::SetStderr(false);
        Scene& scene = engine.CreateScene("Room", "", -1, false);
        std::mt19937 rng(26);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        const float spread = std::tan(glm::radians(30.0f));
        for (int i = 0; i < items; ++i) {
            SceneObject* o = SceneObject::Create(scene, "Item" + std::to_string(i));
            const float z = uniform(2, 20);
            o->transform()->set_position(Vec3(uniform(-1, 1) * spread * z, uniform(-1, 1) * spread * z, z));
            o->transform()->set_rotation(Quat::Euler(uniform(-180, 180), uniform(-180, 180), 0));
            o->transform()->set_localScale(
                Vec3(uniform(0.2f, 1.2f), uniform(0.2f, 1.2f), uniform(0.05f, 0.5f)));
            o->AddComponent<BoxCollider>();
        }
        for (int i = 0; i < 1024; ++i)
            rays.emplace_back(Vec3(0), Vec3(uniform(-1, 1) * spread, uniform(-1, 1) * spread, 1));
        engine.ActivateScene(scene);
        engine.SetActiveScene(scene);
        engine.Step(kDt);
        colliders = engine.Service<PhysicsWorld>().colliders();
        if (colliders.size() != size_t(items)) std::abort();
    }
    ~GazeRoom() { Log::SetStderr(true); }

    Engine engine;
    std::vector<Ray> rays;
    std::vector<Collider*> colliders;
};

constexpr float kGazeDistance = 100;

void BM_GazeRay(benchmark::State& state) {
    GazeRoom room(int(state.range(0)));
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += Physics::Raycast(room.rays[next++ & 1023], hit, kGazeDistance);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_GazeRay)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The peer: every collider asked in turn (with the query's checks), the nearest hit kept.
bool EveryCollider(const GazeRoom& room, const Ray& ray, RaycastHit& hit) {
    RaycastHit h;
    bool found = false;
    for (const Collider* c : room.colliders)
        if (c->isActiveAndEnabled() && LayerMask(LayerMask::DefaultRaycastLayers).Contains(c->layer()) &&
            !c->isTrigger && c->Raycast(ray, h, kGazeDistance) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    return found;
}

void BM_GazeRayEveryCollider(benchmark::State& state) {
    GazeRoom room(int(state.range(0)));
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += EveryCollider(room, room.rays[next++ & 1023], hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_GazeRayEveryCollider)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A tenth of the items move a frame (sway, grow out of the page) before the frame's ray: the tree
// refits their bounds, and is rebuilt now and then, inside the timer. The peer moves the same
// items and asks every collider in turn.
void MoveATenth(GazeRoom& room, size_t frame) {
    const size_t moving = room.colliders.size() / 10;
    for (size_t i = 0; i < moving; ++i) {
        Transform* t = room.colliders[(frame * moving + i) % room.colliders.size()]->transform();
        t->set_localPosition(t->localPosition() + Vec3(0.01f * float(frame % 3) - 0.01f, 0.0f, 0.0f));
    }
}

void BM_GazeRayWhileItemsMove(benchmark::State& state) {
    GazeRoom room(int(state.range(0)));
    const bool everyCollider = state.range(1) != 0;
    size_t frame = 0;
    for (auto _ : state) {
        MoveATenth(room, ++frame);
        RaycastHit hit;
        const Ray& ray = room.rays[frame & 1023];
        benchmark::DoNotOptimize(everyCollider ? EveryCollider(room, ray, hit)
                                               : Physics::Raycast(ray, hit, kGazeDistance));
    }
}
BENCHMARK(BM_GazeRayWhileItemsMove)
    ->ArgsProduct({{200, 2000}, {0, 1}})
    ->ArgNames({"items", "every_collider"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    arbook::bench::RatioReporter reporter({
        {"gaze ray, 200 boxes / every collider asked in turn", "BM_GazeRay/200",
         "BM_GazeRayEveryCollider/200"},
        {"gaze ray, 2000 boxes / every collider asked in turn", "BM_GazeRay/2000",
         "BM_GazeRayEveryCollider/2000"},
        {"gaze ray, 200 boxes, a tenth moving a frame / every collider asked in turn",
         "BM_GazeRayWhileItemsMove/items:200/every_collider:0",
         "BM_GazeRayWhileItemsMove/items:200/every_collider:1"},
        {"gaze ray, 2000 boxes, a tenth moving a frame / every collider asked in turn",
         "BM_GazeRayWhileItemsMove/items:2000/every_collider:0",
         "BM_GazeRayWhileItemsMove/items:2000/every_collider:1"},
        {"gaze physics query / AR frame", "BM_GazePhysicsQueryOnly", "BM_ArFrameSteady"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    // The gaze ray's goals are times, not ratios.
    for (auto [name, goal] : {std::pair{"BM_GazeRay/200", 2.0}, std::pair{"BM_GazeRay/2000", 5.0}})
        if (const double t = reporter.Time(name); t > 0)
            std::printf("%s: %.2f us a ray (goal <= %.0f us)\n", name, t * 1e6, goal);
    benchmark::Shutdown();
}
