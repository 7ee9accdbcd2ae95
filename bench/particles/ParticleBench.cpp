// 100,000 live particles. Simulation: one frame's update (ageing, the dead leaving, motion under
// gravity) of our structure-of-arrays system beside a plain array-of-structs loop doing the same
// update on the same particles in the same run, with the ratio and the heap allocations a frame;
// and our whole frame of a steady stream (births and deaths) against the 1.5 ms goal. Drawing:
// the same particles at 1280x720 on the GLES device (llvmpipe without a GPU), our one instanced
// draw beside the same quads built on the CPU into a mesh and drawn by the engine's mesh path,
// with the ratio of the frame times and of what each costs the main thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesDevice.h"
#include "support/CountingAllocator.h"

namespace arbook {
namespace {

constexpr int kParticles = 100000;
constexpr float kFrame = 1.0f / 60;
constexpr float kGravity = -9.81f;
constexpr int kOursLayer = 8, kPeerLayer = 9;

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
// CPU time of the calling thread: what the frame costs the main thread, beside the rasteriser's.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A system holding 100,000 particles from one burst; `lifetime` long, so none die in a short run
// unless a stream replaces them.
struct Ours {
    Engine engine;
    ParticleSystem* ps = nullptr;
    explicit Ours(float lifetime, float rate = 0) {
        engine.CreateScene("Bench");
        auto* o = SceneObject::Create("Particles");
        o->SetActive(false);
        ps = o->AddComponent<ParticleSystem>();
        ps->main.maxParticles = kParticles;
        ps->main.startLifetime = lifetime;
        ps->main.startSpeed = MinMaxCurve::Between(0.5f, 2);
        ps->main.gravityModifier = 0.1f;
        ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        ps->main.autoRandomSeed = false;
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->emission.rateOverTime = rate;
        ParticleBurst b;
        b.count = static_cast<float>(kParticles);
        ps->emission.bursts = {b};
        o->SetActive(true);
        ParticleWorld::Current()->Step(kFrame, kFrame);  // the burst, and the world's room
    }
    long allocationsInSteps = 0;
    double Step() {
        const long before = allocations;
        const auto t0 = Clock::now();
        // The engine's own step: every active system of the world.
        ParticleWorld::Current()->Step(kFrame, kFrame);
        const double t = Since(t0);
        allocationsInSteps += allocations - before;
        return t;
    }
};

// The same particles as plain structs, and the same update in one loop.
struct Peer {
    struct Particle {
        Vec3 position, velocity;
        float age, lifetime, startSize, rotation, random;
        Color startColor;
    };
    std::vector<Particle> particles;
    explicit Peer(const ParticleBuffer& from) {
        particles.reserve(static_cast<size_t>(from.capacity()));
        for (int i = 0; i < from.count(); ++i)
            particles.push_back({from.position(i), from.velocity(i), from.age[i], from.lifetime[i],
                                 from.startSize[i], from.rotation[i], from.random[i], from.startColor[i]});
    }
    double Step(float gravityModifier) {
        const auto t0 = Clock::now();
        const Vec3 g(0, kGravity * gravityModifier, 0);
        const Vec3 h = g * (0.5f * kFrame * kFrame), dv = g * kFrame;
        size_t n = particles.size();
        for (size_t i = 0; i < n;) {
            Particle& p = particles[i];
            p.age += kFrame;
            if (p.age >= p.lifetime) {
                p = particles[--n];
                continue;
            }
            p.position += p.velocity * kFrame + h;
            p.velocity += dv;
            ++i;
        }
        particles.resize(n);
        return Since(t0);
    }
};

void BM_SimulateOneFrame(benchmark::State& state) {
    Log::SetStderr(false);
    Ours ours(1e6f);
    ours.allocationsInSteps = 0;
    long frames = 0;
    for (auto _ : state) {
        state.SetIterationTime(ours.Step());
        ++frames;
    }
    if (ours.ps->particleCount() != kParticles) state.SkipWithError("particles died");
    state.counters["particles"] = ours.ps->particleCount();
    state.counters["allocs_per_frame"] =
        static_cast<double>(ours.allocationsInSteps) / static_cast<double>(frames);
}
BENCHMARK(BM_SimulateOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PeerArrayOfStructsOneFrame(benchmark::State& state) {
    Log::SetStderr(false);
    Ours ours(1e6f);
    Peer peer(ours.ps->particles());
    double o = 0, p = 0;
    for (auto _ : state) {
        const double tp = peer.Step(ours.ps->main.gravityModifier);
        p += tp;
        o += ours.Step();
        state.SetIterationTime(tp);
    }
    benchmark::DoNotOptimize(peer.particles.data());
    state.counters["ours_over_aos"] = o / p;
}
BENCHMARK(BM_PeerArrayOfStructsOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A steady stream: 20,000 born and 20,000 dying a second, 100,000 alive.
void BM_SimulateSteadyStream(benchmark::State& state) {
    Log::SetStderr(false);
    Ours ours(5, kParticles / 5.0f);
    for (int i = 0; i < 600; ++i) ours.Step();  // the burst dies, the stream takes over
    ours.allocationsInSteps = 0;
    long frames = 0;
    for (auto _ : state) {
        state.SetIterationTime(ours.Step());
        ++frames;
    }
    state.counters["particles"] = ours.ps->particleCount();
    state.counters["allocs_per_frame"] =
        static_cast<double>(ours.allocationsInSteps) / static_cast<double>(frames);
}
BENCHMARK(BM_SimulateSteadyStream)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Drawing: a camera looking at the 100,000 particles in a ball 3 units ahead.
struct DrawScene {
    std::shared_ptr<GlesDevice> device;
    std::unique_ptr<Ours> ours;
    Camera* camera = nullptr;
    Texture2D dot{32, 32, TextureFormat::RGBA32, true, "dot"};
    std::unique_ptr<Material> particleMaterial, meshMaterial;
    SceneObject* meshObject = nullptr;
    Mesh mesh;
    std::vector<Vec3> vertices;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    std::vector<uint8_t> pixel;

    DrawScene() {
        Screen::SetResolution(1280, 720);
        device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
        ours = std::make_unique<Ours>(1e6f);
        ParticleSystem* ps = ours->ps;
        ps->transform()->set_position(Vec3(0, 0, 3));
        ps->main.startSpeed = 0;
        ps->shape.radius = 1.2f;
        ps->main.startSize = 0.02f;
        ps->main.startColor = Color(1, 0.8f, 0.4f, 0.8f);
        ps->Simulate(kFrame);  // again from the new place, not moving
        ps->Play();
        std::vector<Color> px(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float dx = (x + 0.5f) / 16 - 1, dy = (y + 0.5f) / 16 - 1;
                px[y * 32 + x] = Color(1, 1, 1, std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy)));
            }
        dot.SetPixels(px);
        dot.Apply();
        particleMaterial = std::make_unique<Material>("Particles/Alpha Blended");
        particleMaterial->set_mainTexture(&dot);
        ps->renderer.material = particleMaterial.get();
        meshMaterial = std::make_unique<Material>("Unlit/Transparent");
        meshMaterial->set_mainTexture(&dot);
        auto* camObj = SceneObject::Create("Camera");
        camera = camObj->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0, 0, 0, 1);
        meshObject = SceneObject::Create("Quads");
        meshObject->AddComponent<MeshFilter>()->set_mesh(&mesh);
        meshObject->AddComponent<MeshRenderer>()->set_sharedMaterial(meshMaterial.get());
        // Each side is drawn alone by what the camera culls, so neither is disturbed.
        ps->sceneObject()->set_layer(kOursLayer);
        meshObject->set_layer(kPeerLayer);
        camera->cullingMask = 1 << kOursLayer;
    }
    ~DrawScene() {
        ours.reset();
        Graphics::SetDevice(nullptr);
        Screen::Reset();
    }
    // Share of the screen the particles lit, so the two sides are seen to draw the same.
    double Covered() {
        std::vector<uint8_t> all;
        device->ReadPixels(0, 1280, 720, {0, 0, 1280, 720}, all);
        long lit = 0;
        for (size_t i = 0; i < all.size(); i += 4) lit += all[i] + all[i + 1] + all[i + 2] > 30;
        return static_cast<double>(lit) / (1280.0 * 720.0);
    }
    // Waits for the GPU: the frame is drawn when a pixel of it can be read.
    double Finish(Clock::time_point t0) {
        device->ReadPixels(0, 1280, 720, {640, 360, 1, 1}, pixel);
        return Since(t0);
    }
    double DrawOurs() {
        camera->cullingMask = 1 << kOursLayer;
        const auto t0 = Clock::now();
        ours->engine.Service<RenderSystem>().RenderFrame();
        return Finish(t0);
    }
    // The same quads turned to the camera on the CPU, into one mesh drawn in one draw.
    double DrawPeer() {
        camera->cullingMask = 1 << kPeerLayer;
        const auto t0 = Clock::now();
        const ParticleBuffer& p = ours->ps->particles();
        const Vec3 right = camera->transform()->right(), up = camera->transform()->up();
        const int n = p.count();
        vertices.resize(static_cast<size_t>(n) * 4);
        colors.resize(vertices.size());
        uvs.resize(vertices.size());
        for (int i = 0; i < n; ++i) {
            const Vec3 c = p.position(i);
            const float h = p.startSize[i] * 0.5f;
            const Vec3 r = right * h, u = up * h;
            Vec3* v = &vertices[static_cast<size_t>(i) * 4];
            v[0] = c - r - u, v[1] = c + r - u, v[2] = c - r + u, v[3] = c + r + u;
            for (int k = 0; k < 4; ++k) colors[static_cast<size_t>(i) * 4 + k] = p.startColor[i];
            Vec2* t = &uvs[static_cast<size_t>(i) * 4];
            t[0] = {0, 0}, t[1] = {1, 0}, t[2] = {0, 1}, t[3] = {1, 1};
        }
        static std::vector<int> triangles;
        if (triangles.size() != static_cast<size_t>(n) * 6) {
            triangles.resize(static_cast<size_t>(n) * 6);
            for (int i = 0; i < n; ++i) {
                int* t = &triangles[static_cast<size_t>(i) * 6];
                const int b = i * 4;
                t[0] = b, t[1] = b + 2, t[2] = b + 1, t[3] = b + 1, t[4] = b + 2, t[5] = b + 3;
            }
        }
        mesh.set_vertices(vertices);
        mesh.set_colors(colors);
        mesh.set_uv(uvs);
        mesh.set_triangles(triangles);
        mesh.RecalculateBounds();
        ours->engine.Service<RenderSystem>().RenderFrame();
        return Finish(t0);
    }
};

void BM_DrawInstanced(benchmark::State& state) {
    Log::SetStderr(false);
    DrawScene s;
    s.DrawOurs();
    const long before = s.device->particlesDrawn();
    long frames = 0;
    for (auto _ : state) {
        state.SetIterationTime(s.DrawOurs());
        ++frames;
    }
    state.counters["particles_a_frame"] = static_cast<double>(s.device->particlesDrawn() - before) / frames;
}
BENCHMARK(BM_DrawInstanced)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeerCpuQuadsMesh(benchmark::State& state) {
    Log::SetStderr(false);
    DrawScene s;
    double o = 0, p = 0, co = 0, cp = 0;
    for (auto _ : state) {
        double c0 = ThreadSeconds();
        o += s.DrawOurs();
        double c1 = ThreadSeconds();
        const double tp = s.DrawPeer();
        cp += ThreadSeconds() - c1;
        co += c1 - c0;
        p += tp;
        state.SetIterationTime(tp);
    }
    state.counters["ours_over_mesh"] = o / p;
    state.counters["main_thread_ours_over_mesh"] = co / cp;
    s.DrawOurs();
    state.counters["lit_ours"] = s.Covered();
    s.DrawPeer();
    state.counters["lit_mesh"] = s.Covered();
}
BENCHMARK(BM_PeerCpuQuadsMesh)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace arbook

BENCHMARK_MAIN();
