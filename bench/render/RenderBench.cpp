// The 1280x720 AR frame of the demo on llvmpipe: the camera image behind (new pixels every
// frame), the page, two lit models standing on it with their contact shadows, a transparent
// panel, a 3D label and the coloring capture's render-texture pass. Beside it:
//   - the same frame drawn by a minimal hand-written GLES loop (HandWrittenFrame), the peer;
//   - the null device, a floor (the engine's own work with no pixels), not a peer;
//   - the same frame with five skinned, animated models instead of two (against the floor only:
//     a hand-written loop would have to animate and skin them too to be a peer);
//   - the parts alone, to show where a frame's time goes: the camera image alone (upload, copy,
//     read-back), the camera image drawn as a quad instead of copied, a heavy CAD model;
// and recording: H.264 against MPEG-4, and render + read-back + H.264 as `play --record` does.
// Each benchmark reports frames a second and the CPU time of all the process's threads a frame
// (the rasteriser's too), which a loaded machine changes less than the wall time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/content/import/GltfImporter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/media/record/VideoEncoder.h"
#include "platform/render/Camera.h"
#include "platform/render/ContactShadow.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/null/NullRenderDevice.h"
#include "platform/timeline/Animation.h"
#include "render/HandWrittenFrame.h"

namespace arbook {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCaptureLayer = 8;

const ModelAsset& Model(const std::string& file) {
    static std::map<std::string, std::unique_ptr<ModelAsset>> models;
    auto& m = models[file];
    if (!m) m = std::make_unique<ModelAsset>(GltfImporter::Load(file));
    return *m;
}
const std::string kDemoModels = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/models/";
const std::string kEngine = "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

enum class Cast { TwoModels, FiveSkinned, CameraOnly, HeavyModel };

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct ArScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<Texture2D> cameraImage;
    std::unique_ptr<RenderTexture> capture;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<Color32> pixels;
    Camera* camera = nullptr;
    Camera* captureCamera = nullptr;
    int frame = 0;

    Material* Mat(const char* shader) {
        materials.push_back(std::make_unique<Material>(shader));
        return materials.back().get();
    }

    // A model standing on the page at `x`, `size` long, with its contact shadow.
    SceneObject* Stand(SceneObject* page, const ModelAsset& model, float x, float z, float size,
                       bool animate) {
        SceneObject* o = model.Instantiate(page->transform());
        o->transform()->set_localPosition(Vec3(x, 0, z));
        o->transform()->set_localScale(Vec3(size));
        o->transform()->set_localEulerAngles(Vec3(0, 35 * x, 0));
        o->AddComponent<ContactShadow>();
        if (auto* a = o->GetComponent<Animation>()) {
            if (animate)
                a->Advance(x * 3 + z);  // each a little apart in its clip
            else
                a->Stop();
        }
        return o;
    }

    explicit ArScene(Cast cast) {
        engine->CreateScene("AR");
        auto* camObj = SceneObject::Create("AR Camera");
        camObj->set_tag("MainCamera");
        camera = camObj->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->cullingMask = ~(1 << kCaptureLayer);
        camera->fieldOfView = 48;
        camera->transform()->set_position(Vec3(0, 0.45f, -0.5f));
        camera->transform()->set_eulerAngles(Vec3(42, 0, 0));
        auto* sun = SceneObject::Create("Page light")->AddComponent<Light>();
        sun->transform()->set_eulerAngles(Vec3(50, 20, 0));
        sun->intensity = 1.1f;

        // The live camera image: a full-view plane far behind the page, new pixels every frame;
        // it lands texel for pixel, as the tracker's background does at the camera's resolution.
        cameraImage = std::make_unique<Texture2D>(kWidth, kHeight, TextureFormat::RGBA32, false, "camera");
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, Color32{90, 110, 120, 255});
        Material* bg = Mat("Camera/Background");
        bg->set_mainTexture(cameraImage.get());
        auto* plane = Primitives::CreatePrimitive(PrimitiveType::Quad, camera->transform());
        const float d = 20, h = 2 * d * std::tan(glm::radians(camera->fieldOfView / 2));
        plane->transform()->set_localPosition(Vec3(0, 0, d));
        plane->transform()->set_localScale(Vec3(h * kWidth / float(kHeight), h, 1));
        plane->GetComponent<MeshRenderer>()->set_sharedMaterial(bg);
        if (cast == Cast::CameraOnly) return;

        // The page, what stands on it, a panel and a label.
        auto* page = Primitives::CreatePrimitive(PrimitiveType::Quad);
        page->set_name("page");
        page->transform()->set_eulerAngles(Vec3(90, 0, 0));
        page->transform()->set_localScale(Vec3(0.21f, 0.297f, 1));
        Material* paper = Mat("Unlit/Color");
        paper->set_color(Color(0.95f, 0.95f, 0.9f, 1));
        page->GetComponent<MeshRenderer>()->set_sharedMaterial(paper);
        auto* ground = SceneObject::Create("page ground");
        switch (cast) {
            case Cast::TwoModels:
                Stand(ground, Model(kDemoModels + "volcano.glb"), -0.05f, 0.02f, 0.07f, false);
                Stand(ground, Model(kDemoModels + "rocket.glb"), 0.05f, 0.0f, 0.08f, false);
                break;
            case Cast::FiveSkinned:
                for (int i = 0; i < 5; ++i)
                    Stand(ground, Model(kDemoModels + "dinosaur.glb"), -0.08f + 0.04f * i,
                          (i % 2) * 0.05f - 0.02f, 0.05f, true);
                break;
            case Cast::HeavyModel: {
                SceneObject* e = Model(kEngine).Instantiate(ground->transform());
                e->transform()->set_localScale(Vec3(0.0002f));
                e->transform()->set_localPosition(Vec3(0, 0.04f, 0));
                Stand(ground, Model(kDemoModels + "rocket.glb"), 0.06f, 0.0f, 0.08f, false);
                break;
            }
            default:
                break;
        }
        auto* panel = Primitives::CreatePrimitive(PrimitiveType::Quad);
        panel->transform()->set_position(Vec3(0.06f, 0.08f, 0.1f));
        panel->transform()->set_localScale(Vec3(0.06f, 0.04f, 1));
        Material* glass = Mat("Unlit/Transparent Color");
        glass->set_color(Color(0.2f, 0.4f, 1, 0.5f));
        panel->GetComponent<MeshRenderer>()->set_sharedMaterial(glass);
        auto* label = SceneObject::Create("label");
        label->AddComponent<TextMesh>()->set_text("Page 4: Garden");
        label->GetComponent<TextMesh>()->set_characterSize(0.01f);
        label->GetComponent<TextMesh>()->set_anchor(TextAnchor::MiddleCenter);
        label->transform()->set_position(Vec3(0, 0.12f, 0.12f));
        label->AddComponent<MeshRenderer>()->set_sharedMaterial(Mat("GUI/Text Shader"));

        // The coloring capture: the region on its own layer, seen by an orthographic camera.
        capture = std::make_unique<RenderTexture>(512, 512, 0, RenderTextureFormat::Default, "capture");
        auto* region = Primitives::CreatePrimitive(PrimitiveType::Quad);
        region->set_layer(kCaptureLayer);
        Material* regionMat = Mat("Unlit/Mesh Texture");
        regionMat->set_mainTexture(cameraImage.get());
        region->GetComponent<MeshRenderer>()->set_sharedMaterial(regionMat);
        captureCamera = SceneObject::Create("Capture Camera", region->transform())->AddComponent<Camera>();
        captureCamera->transform()->set_localPosition(Vec3(0, 0, -1));
        captureCamera->orthographic = true;
        captureCamera->orthographicSize = 0.5f;
        captureCamera->cullingMask = 1 << kCaptureLayer;
        captureCamera->targetTexture = capture.get();
        captureCamera->depth = -1;
    }

    // A changed camera image, as the tracker hands over every frame.
    void NextImage() {
        pixels[static_cast<size_t>(frame++ % kWidth)].r ^= 0xff;
        cameraImage->SetPixels32(pixels);
    }

    void Step() {
        NextImage();
        cameraImage->Apply(false);
        engine->Step(1.0 / 60.0);
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);  // waits for the frame
    }

    // The views as the engine would draw them now, in order.
    std::vector<ViewDraw> Views() {
        auto& rs = engine->Service<RenderSystem>();
        std::vector<ViewDraw> views;
        if (captureCamera) views.push_back(rs.BuildView(*captureCamera));
        views.push_back(rs.BuildView(*camera));
        return views;
    }
};

std::map<std::string, double> g_seconds;  // per iteration, for the ratios

std::shared_ptr<RenderDevice> MakeDevice(bool gles) {
    if (gles) return GlesDevice::CreateHeadless();
    return std::make_shared<NullRenderDevice>();
}

void Report(benchmark::State& state, double cpu) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] =
        benchmark::Counter(cpu * 1e3 / double(std::max<int64_t>(state.iterations(), 1)));
}

void BM_ArFrame(benchmark::State& state, Cast cast, bool gles, bool copyCameraImage) {
    Screen::SetResolution(kWidth, kHeight);
    auto device = MakeDevice(gles);
    if (auto* g = dynamic_cast<GlesDevice*>(device.get())) g->set_copyCameraImages(copyCameraImage);
    Graphics::SetDevice(device);
    double cpu = 0;
    {
        ArScene scene(cast);
        scene.Step();  // first uploads and shader compiles are not the steady state
        const double start = CpuSeconds();
        for (auto _ : state) scene.Step();
        cpu = CpuSeconds() - start;
        if (auto* g = dynamic_cast<GlesDevice*>(device.get())) {
            const int draws = g->drawCalls(), changes = g->stateChanges();
            scene.Step();
            state.counters["draws"] = g->drawCalls() - draws;
            state.counters["state_changes"] = g->stateChanges() - changes;
        }
    }
    Graphics::SetDevice(nullptr);
    Report(state, cpu);
}

void BM_ArFrameHandWritten(benchmark::State& state, Cast cast) {
    Screen::SetResolution(kWidth, kHeight);
    // The scene is built once by the engine on the null device, only to hand its draws over.
    Graphics::SetDevice(std::make_shared<NullRenderDevice>());
    double cpu = 0;
    {
        ArScene scene(cast);
        scene.engine->Step(1.0 / 60.0);
        HandWrittenFrame peer(kWidth, kHeight);
        peer.Record(scene.Views(), *scene.cameraImage);
        scene.NextImage();
        peer.Draw(scene.pixels);
        const double start = CpuSeconds();
        for (auto _ : state) {
            scene.NextImage();
            peer.Draw(scene.pixels);
        }
        cpu = CpuSeconds() - start;
        state.counters["draws"] = double(peer.drawCalls()) / double(state.iterations() + 1);
    }
    Graphics::SetDevice(nullptr);
    Report(state, cpu);
}

// Registered by name (a name is not a C++ token sequence a formatter leaves alone).
[[maybe_unused]] const bool kArBenchmarks = [] {
    auto frame = [](const char* name, Cast cast, bool gles, bool copy) {
        benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { BM_ArFrame(s, cast, gles, copy); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    frame("ArFrame1280x720/gles", Cast::TwoModels, true, true);
    benchmark::RegisterBenchmark("ArFrame1280x720/handwritten_gles_peer",
                                 [](benchmark::State& s) { BM_ArFrameHandWritten(s, Cast::TwoModels); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    frame("ArFrame1280x720/null_floor", Cast::TwoModels, false, true);
    frame("ArFrame1280x720_FiveSkinned/gles", Cast::FiveSkinned, true, true);
    frame("ArFrame1280x720_FiveSkinned/null_floor", Cast::FiveSkinned, false, true);
    frame("ArFrameParts1280x720/camera_image_only", Cast::CameraOnly, true, true);
    frame("ArFrameParts1280x720/camera_image_drawn_not_copied", Cast::TwoModels, true, false);
    frame("ArFrameParts1280x720/heavy_cad_model", Cast::HeavyModel, true, true);
    return true;
}();

// A rendered AR frame as the encoder receives it.
const std::vector<uint8_t>& RenderedFrame() {
    static std::vector<uint8_t> rgba = [] {
        Screen::SetResolution(kWidth, kHeight);
        auto device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
        std::vector<uint8_t> px;
        {
            ArScene scene(Cast::TwoModels);
            scene.Step();
            device->ReadPixels(0, kWidth, kHeight, {0, 0, kWidth, kHeight}, px);
        }
        Graphics::SetDevice(nullptr);
        return px;
    }();
    return rgba;
}

// Every frame an encoder is given is encoded inside the timed loop: the last iteration also
// drains what the encoder still holds (its look-ahead) and closes the file.
void BM_Record(benchmark::State& state, VideoCodec codec) {
    // The rendered frame panning sideways, so that every frame has new content to encode.
    const auto& frame = RenderedFrame();
    constexpr int kFrames = 8;
    std::vector<std::vector<uint8_t>> frames(kFrames, frame);
    const size_t row = static_cast<size_t>(kWidth) * 4;
    for (int f = 1; f < kFrames; ++f)
        for (int y = 0; y < kHeight; ++y) {
            const size_t shift = static_cast<size_t>(f) * 24 * 4;
            std::copy(frame.begin() + y * row + shift, frame.begin() + (y + 1) * row, frames[f].begin() + y * row);
        }
    const std::string path = "/tmp/arbook_bench_record.mp4";
    double cpu = 0;
    {
        VideoEncoder enc(path, kWidth, kHeight, 60, codec);
        int i = 0;
        const double start = CpuSeconds();
        for (auto _ : state) {
            enc.Write({frames[i++ % kFrames].data(), kWidth, kHeight, true});
            if (i == state.max_iterations) enc.Finish();
        }
        cpu = CpuSeconds() - start;
    }
    std::remove(path.c_str());
    Report(state, cpu);
}
BENCHMARK_CAPTURE(BM_Record, h264, VideoCodec::H264)->Name("Record1280x720/h264")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Record, mpeg4_peer, VideoCodec::Mpeg4)->Name("Record1280x720/mpeg4_peer")->Unit(benchmark::kMillisecond)->UseRealTime();

// Rendering, reading back and encoding: what `arbook play --record` sustains.
void BM_RenderAndRecord(benchmark::State& state) {
    Screen::SetResolution(kWidth, kHeight);
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    const std::string path = "/tmp/arbook_bench_session.mp4";
    double cpu = 0;
    {
        ArScene scene(Cast::TwoModels);
        VideoEncoder enc(path, kWidth, kHeight, 60);
        std::vector<uint8_t> px;
        scene.Step();
        int i = 0;
        const double start = CpuSeconds();
        for (auto _ : state) {
            scene.Step();
            device->ReadPixels(0, kWidth, kHeight, {0, 0, kWidth, kHeight}, px);
            enc.Write({px.data(), kWidth, kHeight, true});
            if (++i == state.max_iterations) enc.Finish();
        }
        cpu = CpuSeconds() - start;
    }
    Graphics::SetDevice(nullptr);
    std::remove(path.c_str());
    Report(state, cpu);
}
BENCHMARK(BM_RenderAndRecord)->Name("RenderAndRecord1280x720/gles_h264")->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                g_seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
            // With --benchmark_repetitions the medians stand for the runs.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                g_seconds[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatio(const char* what, const std::string& a, const std::string& b) {
    if (g_seconds.count(a) && g_seconds.count(b) && g_seconds[b] > 0)
        std::printf("%s: %s takes %.2fx the time of %s\n", what, a.c_str(), g_seconds[a] / g_seconds[b],
                    b.c_str());
}

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    arbook::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using arbook::PrintRatio;
    PrintRatio("frame against the hand-written peer", "ArFrame1280x720/gles/real_time",
               "ArFrame1280x720/handwritten_gles_peer/real_time");
    PrintRatio("frame against the null floor", "ArFrame1280x720/gles/real_time",
               "ArFrame1280x720/null_floor/real_time");
    PrintRatio("five skinned against the null floor", "ArFrame1280x720_FiveSkinned/gles/real_time",
               "ArFrame1280x720_FiveSkinned/null_floor/real_time");
    PrintRatio("recording", "Record1280x720/h264/real_time", "Record1280x720/mpeg4_peer/real_time");
    benchmark::Shutdown();
    return 0;
}
