/*
 * Puts a fresh engine, one scene and a headless GLES device behind each test, with helpers to fill
 * the scene and read its pixels. Member initialisers create the engine and scene; the constructor
 * body then sizes the screen and installs the device. A test adds a camera and objects, calls Step
 * to advance and draw a frame, and checks the returned Frame with At, Count and Near. Screen and
 * Graphics are set through static calls, so the destructor puts both back once the scene is gone.
 */
#pragma once
// A live scene drawn by the GLES device into a small headless screen, and a read-back of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/gles/GlesDevice.h"

namespace arbook::test {

struct Rgba {
    int r, g, b, a;
};

// The tolerance is inclusive and applies to each channel alone: with 3, a red of 125 or 131
// matches 128, and 132 does not.
inline ::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance = 3) {
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d)
        if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure() << "(" << actual.r << "," << actual.g << "," << actual.b << ","
                                                 << actual.a << ") is not within " << tolerance << " of ("
                                                 << expected.r << "," << expected.g << "," << expected.b << ","
                                                 << expected.a << ")";
    return ::testing::AssertionSuccess();
}

// Pixels read back, bottom row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Needs x and y inside the frame. In a 64-wide frame At(32, 32) starts at byte (32 * 64 + 32)
    // * 4 = 8320.
    Rgba At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int Count(const std::function<bool(Rgba)>& pred) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += pred(At(x, y));
        return n;
    }
};

class GlesFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    GlesFixture() {
        Screen::SetResolution(kSize, kSize);
        device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
    }
    // Runs after the destructors of derived fixtures, so those can still reach the engine.
    ~GlesFixture() override {
        DestroyScene();
        Graphics::SetDevice(nullptr);
        Screen::Reset();
    }

    // scene dangles once the engine is reset. The null check turns a second call, such as the
    // destructor's, into a no-op.
    void DestroyScene() {
        if (!engine) return;
        materials.clear();
        engine.reset();
    }

    Camera* MakeCamera(const char* name, Vec3 position = Vec3(0, 0, -10), Color background = Color(0, 0, 0, 1)) {
        auto* o = SceneObject::Create(*scene, name);
        o->transform()->set_position(position);
        auto* cam = o->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        return cam;
    }

    // The fixture owns the material. Each has its own heap block, so returned pointers stay valid
    // when the vector grows.
    Material* MakeMaterial(const char* shader, Color color = Color(1)) {
        materials.push_back(std::make_unique<Material>(shader));
        materials.back()->set_color(color);
        return materials.back().get();
    }

    // A unit quad facing the cameras (which look along +Z) at `position`.
    SceneObject* MakeQuad(const char* name, Material* material, Vec3 position = Vec3(0), Vec3 scale = Vec3(1)) {
        auto* o = Primitives::CreatePrimitive(PrimitiveType::Quad);
        o->set_name(name);
        o->transform()->set_position(position);
        o->transform()->set_localScale(scale);
        o->GetComponent<MeshRenderer>()->set_sharedMaterial(material);
        return o;
    }

    Frame Step() {
        engine->Step(1.0 / 60.0);
        return Grab();
    }

    // A failed read marks the test as failed but still returns the frame, so its pixels mean
    // nothing then.
    Frame Grab(GpuHandle target = 0, int w = kSize, int h = kSize) {
        Frame f{w, h, {}};
        EXPECT_TRUE(device->ReadPixels(target, w, h, {0, 0, w, h}, f.rgba));
        return f;
    }

    std::shared_ptr<GlesDevice> device;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    // Must stay declared below engine: members are initialised in declaration order and this one
    // uses it.
    Scene* scene = &engine->CreateScene("Gles");
    std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace arbook::test
