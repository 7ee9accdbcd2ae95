// A 1280x720 frame of an AR page on llvmpipe (camera image behind, a lit model on the page, a
// transparent panel, a 3D label, the coloring capture's render-texture pass), against the null
// device as the peer; and recording throughput, H.264 against MPEG-4.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/content/import/GltfImporter.h"
#include "platform/render/ModelAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/media/record/VideoEncoder.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/null/NullRenderDevice.h"

namespace arbook {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCaptureLayer = 8;

const ModelAsset& Engine2Cyl() {
    static ModelAsset model(GltfImporter::Load("/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"));
    return model;
}

struct ArScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<Texture2D> cameraImage;
    std::unique_ptr<RenderTexture> capture;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<Color32> pixels;
    int frame = 0;

    Material* Mat(const char* shader) {
        materials.push_back(std::make_unique<Material>(shader));
        return materials.back().get();
    }

    ArScene() {
        Scene& scene = engine->CreateScene("AR");
        (void)scene;
        auto* camObj = SceneObject::Create("AR Camera");
        camObj->set_tag("MainCamera");
        auto* cam = camObj->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->cullingMask = ~(1 << kCaptureLayer);
        cam->transform()->set_position(Vec3(0, 1.2f, -1.6f));
        cam->transform()->set_eulerAngles(Vec3(35, 0, 0));

        // The live camera image: a full-view plane far behind the page, new pixels every frame.
        cameraImage = std::make_unique<Texture2D>(kWidth, kHeight, TextureFormat::RGBA32, false, "camera");
        pixels.assign(static_cast<size_t>(kWidth) * kHeight, Color32{90, 110, 120, 255});
        Material* bg = Mat("Camera/Background");
        bg->set_mainTexture(cameraImage.get());
        auto* plane = Primitives::CreatePrimitive(PrimitiveType::Quad, cam->transform());
        plane->transform()->set_localPosition(Vec3(0, 0, 50));
        plane->transform()->set_localScale(Vec3(100 * 16 / 9.0f, 100, 1) * 0.6f);
        plane->GetComponent<MeshRenderer>()->set_sharedMaterial(bg);

        // The page, a model standing on it, a panel and a label.
        auto* page = Primitives::CreatePrimitive(PrimitiveType::Quad);
        page->transform()->set_eulerAngles(Vec3(90, 0, 0));
        page->transform()->set_localScale(Vec3(0.8f, 1.1f, 1));
        Material* paper = Mat("Unlit/Color");
        paper->set_color(Color(0.95f, 0.95f, 0.9f, 1));
        page->GetComponent<MeshRenderer>()->set_sharedMaterial(paper);
        SceneObject* model = Engine2Cyl().Instantiate();
        model->transform()->set_localScale(Vec3(0.0015f));
        model->transform()->set_position(Vec3(0, 0.2f, 0));
        auto* panel = Primitives::CreatePrimitive(PrimitiveType::Quad);
        panel->transform()->set_position(Vec3(0.35f, 0.4f, 0.1f));
        panel->transform()->set_localScale(Vec3(0.4f, 0.25f, 1));
        Material* glass = Mat("Unlit/Transparent Color");
        glass->set_color(Color(0.2f, 0.4f, 1, 0.5f));
        panel->GetComponent<MeshRenderer>()->set_sharedMaterial(glass);
        auto* label = SceneObject::Create("label");
        label->AddComponent<TextMesh>()->set_text("Two-cylinder engine");
        label->GetComponent<TextMesh>()->set_characterSize(0.05f);
        label->GetComponent<TextMesh>()->set_anchor(TextAnchor::MiddleCenter);
        label->transform()->set_position(Vec3(0, 0.6f, 0));
        Material* font = Mat("GUI/Text Shader");
        label->AddComponent<MeshRenderer>()->set_sharedMaterial(font);

        // The coloring capture: the region on its own layer, seen by an orthographic camera.
        capture = std::make_unique<RenderTexture>(512, 512, 0, RenderTextureFormat::Default, "capture");
        auto* region = Primitives::CreatePrimitive(PrimitiveType::Quad);
        region->set_layer(kCaptureLayer);
        Material* regionMat = Mat("Unlit/Mesh Texture");
        regionMat->set_mainTexture(cameraImage.get());
        region->GetComponent<MeshRenderer>()->set_sharedMaterial(regionMat);
        auto* capCam = SceneObject::Create("Capture Camera", region->transform())->AddComponent<Camera>();
        capCam->transform()->set_localPosition(Vec3(0, 0, -1));
        capCam->orthographic = true;
        capCam->orthographicSize = 0.5f;
        capCam->cullingMask = 1 << kCaptureLayer;
        capCam->targetTexture = capture.get();
        capCam->depth = -1;
    }

    void Step() {
        pixels[static_cast<size_t>(frame++ % kWidth)].r ^= 0xff;  // a changed camera image
        cameraImage->SetPixels32(pixels);
        cameraImage->Apply(false);
        engine->Step(1.0 / 60.0);
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);  // waits for the GPU
    }
};

std::map<std::string, double> g_seconds;  // per iteration, for the ratios

template <class Device>
void BM_ArFrame1280x720(benchmark::State& state) {
    Screen::SetResolution(kWidth, kHeight);
    std::shared_ptr<RenderDevice> device;
    if constexpr (std::is_same_v<Device, GlesDevice>) device = GlesDevice::CreateHeadless();
    else device = std::make_shared<NullRenderDevice>();
    Graphics::SetDevice(device);
    {
        ArScene scene;
        scene.Step();  // first uploads and shader compiles are not the steady state
        for (auto _ : state) scene.Step();
    }
    Graphics::SetDevice(nullptr);
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArFrame1280x720<GlesDevice>)->Name("ArFrame1280x720/gles_llvmpipe")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArFrame1280x720<NullRenderDevice>)->Name("ArFrame1280x720/null_peer")->Unit(benchmark::kMillisecond)->UseRealTime();

// A rendered AR frame as the encoder receives it.
const std::vector<uint8_t>& RenderedFrame() {
    static std::vector<uint8_t> rgba = [] {
        Screen::SetResolution(kWidth, kHeight);
        auto device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
        std::vector<uint8_t> px;
        {
            ArScene scene;
            scene.Step();
            device->ReadPixels(0, kWidth, kHeight, {0, 0, kWidth, kHeight}, px);
        }
        Graphics::SetDevice(nullptr);
        return px;
    }();
    return rgba;
}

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
    {
        VideoEncoder enc(path, kWidth, kHeight, 60, codec);
        int i = 0;
        for (auto _ : state) enc.Write({frames[i++ % kFrames].data(), kWidth, kHeight, true});
        enc.Finish();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Record, h264, VideoCodec::H264)->Name("Record1280x720/h264")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Record, mpeg4_peer, VideoCodec::Mpeg4)->Name("Record1280x720/mpeg4_peer")->Unit(benchmark::kMillisecond)->UseRealTime();

// Rendering, reading back and encoding: what `arbook play --record` sustains.
void BM_RenderAndRecord(benchmark::State& state) {
    Screen::SetResolution(kWidth, kHeight);
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    const std::string path = "/tmp/arbook_bench_session.mp4";
    {
        ArScene scene;
        VideoEncoder enc(path, kWidth, kHeight, 60);
        std::vector<uint8_t> px;
        scene.Step();
        for (auto _ : state) {
            scene.Step();
            device->ReadPixels(0, kWidth, kHeight, {0, 0, kWidth, kHeight}, px);
            enc.Write({px.data(), kWidth, kHeight, true});
        }
        enc.Finish();
    }
    Graphics::SetDevice(nullptr);
    std::remove(path.c_str());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
        std::printf("%s: %s takes %.1fx the time of %s\n", what, a.c_str(), g_seconds[a] / g_seconds[b], b.c_str());
}

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    arbook::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    arbook::PrintRatio("frame", "ArFrame1280x720/gles_llvmpipe/real_time", "ArFrame1280x720/null_peer/real_time");
    arbook::PrintRatio("recording", "Record1280x720/h264/real_time", "Record1280x720/mpeg4_peer/real_time");
    benchmark::Shutdown();
    return 0;
}
