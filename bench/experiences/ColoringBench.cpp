// The coloring capture's costs:
//  - MeshUpdate, the texture coordinates of a 17 x 17 region grid from its place in the AR
//    camera's view, run every displayed frame; its peer does the same per vertex through the
//    engine's own calls (TransformPoint, WorldToViewportPoint), as a component would without
//    forming the matrices once a pass;
//  - one 512 x 512 capture on llvmpipe (the capture texture made, the region drawn into it by the
//    render camera, finished on the GPU), against one ordinary 1280 x 720 AR frame of the same
//    scene (camera image uploaded and drawn, the page and the lit fish model), in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "experiences/RegionCapture.h"
#include "platform/content/import/GltfImporter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/Primitives.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/null/NullRenderDevice.h"
#include "platform/tracker/CameraBackground.h"

namespace arbook {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kGridCells = 16;  // 17 x 17 vertices
constexpr int kLayer = 10;

std::shared_ptr<Mesh> Grid() {
    auto mesh = std::make_shared<Mesh>("region grid");
    std::vector<Vec3> v;
    for (int j = 0; j <= kGridCells; ++j)
        for (int i = 0; i <= kGridCells; ++i)
            v.emplace_back(-5 + 10.0f * i / kGridCells, 0, -5 + 10.0f * j / kGridCells);
    std::vector<int> t;
    for (int j = 0; j < kGridCells; ++j)
        for (int i = 0; i < kGridCells; ++i) {
            const int a = j * (kGridCells + 1) + i, c = a + kGridCells + 1;
            t.insert(t.end(), {a, c, c + 1, a, c + 1, a + 1});
        }
    mesh->set_vertices(std::move(v));
    mesh->set_triangles(std::move(t));
    return mesh;
}

// The demo's coloring page in code: the AR camera with the camera image behind, the page at a
// tilt, the region over its drawing area with the render camera above, and the fish model.
struct ColoringScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<std::unique_ptr<Material>> materials;
    std::shared_ptr<Mesh> grid = Grid();
    std::unique_ptr<ModelAsset> fish;
    Camera* arCamera = nullptr;
    CameraBackground* background = nullptr;
    SceneObject* region = nullptr;
    RegionCapture* capture = nullptr;
    CameraFrame frame;
    long index = 0;

    Material* Mat(const char* shader) {
        materials.push_back(std::make_unique<Material>(shader));
        return materials.back().get();
    }

    ColoringScene() {
        engine->CreateScene("Coloring");
        SceneObject* cam = SceneObject::Create("ARCamera");
        cam->set_tag("MainCamera");
        arCamera = cam->AddComponent<Camera>();
        arCamera->fieldOfView = 48;
        arCamera->nearClipPlane = 0.01f;
        arCamera->farClipPlane = 50;
        arCamera->clearFlags = CameraClearFlags::SolidColor;
        background = SceneObject::Create("Background")->AddComponent<CameraBackground>();
        frame.image = cv::Mat(480, 640, CV_8UC3, cv::Scalar(120, 140, 160));
        cv::randu(frame.image, cv::Scalar::all(0), cv::Scalar::all(255));
        frame.intrinsics = CameraIntrinsics::FromFieldOfView(640, 480, 48);

        SceneObject* page = SceneObject::Create("Page");
        page->transform()->set_position(Vec3(0, -0.025f, 0.42f));
        page->transform()->set_rotation(Quat::Euler(-60, 4, 1));
        SceneObject* paper = Primitives::CreatePrimitive(PrimitiveType::Plane, page->transform());
        paper->transform()->set_localScale(Vec3(0.02f, 1, 0.0283f));
        paper->GetComponent<MeshRenderer>()->set_sharedMaterial(Mat("Unlit/Color"));

        // The drawing area, 0.1667 x 0.17 of the page.
        region = SceneObject::Create("Region", page->transform());
        region->set_layer(kLayer);
        region->transform()->set_localPosition(Vec3(0, 0.0005f, 0));
        region->transform()->set_localScale(Vec3(0.01667f, 0.017f, 0.017f));
        region->AddComponent<MeshFilter>()->sharedMesh = grid;
        region->AddComponent<MeshRenderer>()->set_sharedMaterial(Mat("Unlit/Mesh Texture"));
        SceneObject* rc = SceneObject::Create("RenderCamera", region->transform());
        rc->transform()->set_localPosition(Vec3(0, 1, 0));
        rc->transform()->set_localRotation(Quat::Euler(90, 0, 0));
        auto* renderCamera = rc->AddComponent<Camera>();
        renderCamera->orthographic = true;
        renderCamera->orthographicSize = 5 * 0.017f;  // 10 units of the region's grid tall
        renderCamera->nearClipPlane = 0.0001f;
        renderCamera->farClipPlane = 1;
        renderCamera->clearFlags = CameraClearFlags::SolidColor;
        rc->SetActive(false);

        fish = std::make_unique<ModelAsset>(
            GltfImporter::Load(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/models/fish.gltf"));
        SceneObject* model = fish->Instantiate(page->transform());
        model->transform()->set_localRotation(Quat::Euler(60, 0, 0));
        auto* fishRenderer = model->GetComponentInChildren<MeshRenderer>();

        capture = region->AddComponent<RegionCapture>();
        capture->arCamera = arCamera;
        capture->renderCamera = renderCamera;
        // Equal scales on the render camera: a square 512 x 512 capture.
        rc->transform()->set_localScale(Vec3(0.017f / 0.01667f, 1, 1));
        capture->renderersToTarget = {fishRenderer};
        Step();
    }

    // One displayed frame: a new camera image, the frame drawn, and the GPU done with it.
    void Step() {
        frame.image.at<cv::Vec3b>(0, int(index % 640))[0] ^= 0xff;
        background->UpdateBackground(TrackingState(index++, TrackingResult(), frame));
        engine->Step(1.0 / 60.0);
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);
    }

    // One capture as RenderSingleFrame takes it, without waiting for the frame's end: the capture
    // texture made, the region rendered into it, and the GPU done with it.
    void Capture() {
        capture->BeginRenderingToTexture();
        capture->renderCamera->Render();
        RenderTexture* rt = capture->renderTexture();
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(rt->gpuHandle(), rt->width(), rt->height(), {0, 0, 1, 1}, one);
        capture->StopRenderingToTexture();
    }
};

std::map<std::string, double> g_seconds;  // per iteration, for the ratios

void WithDevice(std::shared_ptr<RenderDevice> device, const std::function<void(ColoringScene&)>& run) {
    Screen::SetResolution(kWidth, kHeight);
    Graphics::SetDevice(std::move(device));
    {
        ColoringScene scene;
        run(scene);
    }
    Graphics::SetDevice(nullptr);
}

void BM_MeshUpdate(benchmark::State& state) {
    WithDevice(std::make_shared<NullRenderDevice>(), [&](ColoringScene& s) {
        for (auto _ : state) {
            s.capture->MeshUpdate();
            benchmark::DoNotOptimize(s.capture->uvs().data());
        }
        if (s.capture->uvs().size() != size_t((kGridCells + 1) * (kGridCells + 1)))
            state.SkipWithError("not a 17x17 grid");
    });
    state.SetItemsProcessed(state.iterations() * (kGridCells + 1) * (kGridCells + 1));
}
BENCHMARK(BM_MeshUpdate)->Name("MeshUpdate17x17/ours")->Unit(benchmark::kMicrosecond);

// The same pass through the engine's per-point calls: the same projection, corrections, array
// and four texture-coordinate channels.
void BM_MeshUpdatePerVertexPeer(benchmark::State& state) {
    WithDevice(std::make_shared<NullRenderDevice>(), [&](ColoringScene& s) {
        Mesh* mesh = s.capture->regionMesh();
        const std::vector<Vec3> vertices = mesh->vertices();
        std::vector<Vec2> uvs(vertices.size());
        const float kx = s.capture->kx(), ky = s.capture->ky();
        Transform* t = s.region->transform();
        for (auto _ : state) {
            bool outside = false;
            for (size_t i = 0; i < vertices.size(); ++i) {
                const Vec3 vp = s.arCamera->WorldToViewportPoint(t->TransformPoint(vertices[i]));
                const Vec2 uv((vp.x - 0.5f) * kx + 0.5f, (vp.y - 0.5f) * ky + 0.5f);
                outside = outside || uv.x > 1 || uv.y > 1 || uv.x < 0 || uv.y < 0;
                uvs[i] = uv;
            }
            for (int channel = 0; channel < Mesh::UvChannels; ++channel) mesh->SetUVs(channel, uvs);
            benchmark::DoNotOptimize(outside);
        }
    });
    state.SetItemsProcessed(state.iterations() * (kGridCells + 1) * (kGridCells + 1));
}
BENCHMARK(BM_MeshUpdatePerVertexPeer)->Name("MeshUpdate17x17/per_vertex_peer")->Unit(benchmark::kMicrosecond);

void BM_Capture512(benchmark::State& state) {
    WithDevice(GlesDevice::CreateHeadless(), [&](ColoringScene& s) {
        s.Capture();  // the region's program compiled, first uploads made
        for (auto _ : state) s.Capture();
        if (s.capture->textureResolutionX() != 512 || s.capture->textureResolutionY() != 512)
            state.SkipWithError("the capture is not 512 x 512");
    });
}
BENCHMARK(BM_Capture512)->Name("Capture512/gles_llvmpipe")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArFrame(benchmark::State& state) {
    WithDevice(GlesDevice::CreateHeadless(), [&](ColoringScene& s) {
        s.Step();
        for (auto _ : state) s.Step();
    });
}
BENCHMARK(BM_ArFrame)
    ->Name("ArFrame1280x720/gles_llvmpipe_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    arbook::PrintRatio("mesh update", "MeshUpdate17x17/ours", "MeshUpdate17x17/per_vertex_peer");
    arbook::PrintRatio("capture", "Capture512/gles_llvmpipe/real_time",
                       "ArFrame1280x720/gles_llvmpipe_peer/real_time");
    benchmark::Shutdown();
    return 0;
}
