// The demo book's star page at 1280x720 on GLES (headless EGL; llvmpipe where there is no GPU),
// in one run:
//
// BM_StarPage/star: the page as the child sees it, the camera's picture of the printed page behind
// the star with every part on (surface, corona quads, particle corona, flare, jets, accretion disk
// and prominences), each frame waited for on the GPU; against BM_StarPage/plain_sphere: the same
// page, camera picture and pose with the star replaced by a plain lit sphere (the same mesh, the
// Standard shader, one directional light in both runs). Counters: fps of each, draw calls and
// changes of state a frame of each, and star_over_sphere, the ratio of their times a frame
// (measured in the same iteration).
//
// The page is held in view by a scripted tracker that hands over one synthetic camera picture of
// it, rendered once, so recognition is not timed, only what the page adds to the frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioService.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/camera/SyntheticCameraSource.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "space/QZ_Star.h"

namespace arbook {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;
constexpr double kDt = 1.0 / 30.0;
constexpr int kWarmUp = 45, kFrames = 90;
const std::string kBook = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
const std::string kStar = "Star page/Sky/Content/Star";

// The scripted page pose of the demo's star visit, with the camera picture taken at that pose.
class StillPageTracker final : public ImageTracker {
public:
    StillPageTracker(ReplayScript script, CameraFrame frame)
        : replay_(std::move(script)), frame_(std::move(frame)) {}
    std::string backendName() const override { return "still page"; }
    bool Start(int type) override { return replay_.Start(type); }
    void Stop() override { replay_.Stop(); }
    void Destroy() override { replay_.Destroy(); }
    bool isStarted() const override { return replay_.isStarted(); }
    void AddTrackerData(const std::string& path, bool asset) override { replay_.AddTrackerData(path, asset); }
    bool LoadTrackerData() override { return replay_.LoadTrackerData(); }
    std::vector<std::string> loadedTargets() const override { return replay_.loadedTargets(); }
    void SetTrackingOption(int option) override { replay_.SetTrackingOption(option); }
    int trackingOption() const override { return replay_.trackingOption(); }
    std::optional<TrackingState> Update() override {
        std::optional<TrackingState> s = replay_.Update();
        if (!s) return s;
        CameraFrame f = frame_;
        f.index = s->frameIndex();
        f.timestamp = double(s->frameIndex()) * kDt;
        return TrackingState(s->frameIndex(), s->trackingResult(), std::move(f));
    }

private:
    ReplayImageTracker replay_;
    CameraFrame frame_;
};

// The camera path's frame that looks at the star page; the same pose for the tracker to report.
struct StarView {
    CameraFrame frame;
    std::string script;
    StarView() {
        auto source = SyntheticCameraSource::Load(kBook + "/camera/space_path.json");
        frame = source->Render(2400);
        if (!frame.truthTarget || !frame.truthPose)
            throw std::runtime_error("the path shows no page at frame 2400");
        const Mat4& m = *frame.truthPose;
        const Vec3 p(m[3][0], m[3][1], m[3][2]);
        const Vec3 e = Quat::ToEuler(glm::quat_cast(glm::mat3(m)));
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      R"({"frames": [{"frames": "0-1000000", "tracked": [{"name": "%s", "id": "4",)"
                      R"( "position": [%.6f, %.6f, %.6f], "rotation": [%.4f, %.4f, %.4f]}]}]})",
                      frame.truthTarget->c_str(), p.x, p.y, p.z, e.x, e.y, e.z);
        script = buf;
    }
};

struct StarPage {
    std::unique_ptr<Engine> engine;
    GlesDevice& device;
    int draws = 0, changes = 0;

    StarPage(const StarView& view, GlesDevice& d, bool plainSphere) : device(d) {
        Random::InitState(19);
        Application::Reset();
        Application::set_streamingAssetsPath(kBook + "/packaged");
        engine = std::make_unique<Engine>();
        SceneManager::OpenBook(Book::Open(kBook));
        engine->Service<AudioService>().UseOfflineOutput(48000);
        engine->Service<AudioService>().LoadBook(kBook);
        ImageTrackerService::Get().Use(
            std::make_unique<StillPageTracker>(ReplayScript::Parse(view.script, "star page"), view.frame));
        if (!SceneManager::LoadScene("scenes/SpaceDemo.scene.json"))
            throw std::runtime_error("the space scene did not load");
        SceneObject* sun = SceneObject::Create("Sun light");
        sun->transform()->set_eulerAngles(Vec3(50, -30, 0));
        sun->AddComponent<Light>()->intensity = 1.1f;
        Step();  // the page is found and its content shown
        SceneObject* star = engine->Find(kStar);
        if (!star) throw std::runtime_error("no " + kStar);
        if (plainSphere) {
            DestroyImmediate(star->GetComponent<QZ_Star>());
            Transform* t = star->transform();
            while (t->childCount() > 0) DestroyImmediate(t->GetChild(t->childCount() - 1)->sceneObject());
            sphereMaterial = std::make_unique<Material>("Standard", "plain sphere");
            sphereMaterial->SetColor("_Color", Color(1, 0.62f, 0.2f, 1));
            star->GetComponent<MeshRenderer>()->set_sharedMaterial(sphereMaterial.get());
        }
        for (int i = 0; i < kWarmUp; ++i) Step();
    }
    ~StarPage() { engine.reset(); }
    // Seconds for kFrames frames, with the draw calls and changes of state of one frame.
    double Run() {
        const int d0 = device.drawCalls(), c0 = device.stateChanges();
        const auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) Step();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        draws = (device.drawCalls() - d0) / kFrames;
        changes = (device.stateChanges() - c0) / kFrames;
        return s;
    }
    void Step() {
        engine->Step(kDt);
        std::vector<uint8_t> one;
        device.ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);  // waits for the GPU
    }
    std::unique_ptr<Material> sphereMaterial;
};

struct Summary {
    double starFps = 0, sphereFps = 0, ratio = 0;
    int starDraws = 0, sphereDraws = 0, starChanges = 0, sphereChanges = 0;
} g;

void BM_StarPage(benchmark::State& state) {
    Log::SetStderr(false);
    Screen::SetResolution(kWidth, kHeight);
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    const StarView view;
    double star = 0, sphere = 0;
    for (auto _ : state) {
        double s = 0, p = 0;
        {
            StarPage page(view, *device, false);
            s = page.Run();
            g.starDraws = page.draws;
            g.starChanges = page.changes;
        }
        {
            StarPage page(view, *device, true);
            p = page.Run();
            g.sphereDraws = page.draws;
            g.sphereChanges = page.changes;
        }
        star += s;
        sphere += p;
        state.SetIterationTime(s / kFrames);
    }
    const double n = double(state.iterations()) * kFrames;
    g.starFps = n / star;
    g.sphereFps = n / sphere;
    g.ratio = star / sphere;
    state.counters["star_fps"] = g.starFps;
    state.counters["plain_sphere_fps"] = g.sphereFps;
    state.counters["star_over_sphere"] = g.ratio;
    state.counters["star_draws"] = g.starDraws;
    state.counters["sphere_draws"] = g.sphereDraws;
    state.counters["star_state_changes"] = g.starChanges;
    state.counters["sphere_state_changes"] = g.sphereChanges;
    Graphics::SetDevice(nullptr);
}
BENCHMARK(BM_StarPage)
    ->Name("BM_StarPage/star_vs_plain_sphere")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (arbook::g.starFps > 0)
        std::printf(
            "star page at 1280x720: %.1f fps, %d draw calls and %d changes of state a frame; with a plain "
            "lit "
            "sphere for the star: %.1f fps, %d draw calls, %d changes of state; time a frame, star over "
            "sphere: %.2fx\n",
            arbook::g.starFps, arbook::g.starDraws, arbook::g.starChanges, arbook::g.sphereFps,
            arbook::g.sphereDraws, arbook::g.sphereChanges, arbook::g.ratio);
    benchmark::Shutdown();
    return 0;
}
