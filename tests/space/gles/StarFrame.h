#pragma once
// The demo book's star drawn alone by the GLES device into a small headless screen, from the
// book's own template, with its clock and random numbers fixed so each run draws the same frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/AssetDatabase.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesDevice.h"
#include "space/QZ_Star.h"

namespace arbook::testing {

class StarFrame : public ::testing::Test {
protected:
    static constexpr int kSize = 96;
    static constexpr double kDt = 1.0 / 30.0;

    StarFrame() {
        Log::SetStderr(false);
        Random::InitState(19);
        Screen::SetResolution(kSize, kSize);
        device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
        engine = std::make_unique<Engine>();
        engine->Service<AssetDatabase>().set_root(std::string(ARBOOK_SOURCE_DIR) + "/content/demo");
        engine->CreateScene("Star");
        SceneObject* cam = SceneObject::Create("Camera");
        cam->transform()->set_position(Vec3(0, 0, -3.2f));
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0.03f, 0.02f, 0.07f, 1);
        camera->fieldOfView = 60;
        camera->nearClipPlane = 0.05f;
    }
    ~StarFrame() override {
        engine.reset();
        Graphics::SetDevice(nullptr);
        Screen::Reset();
        Log::SetStderr(true);
    }

    // The book's star at the origin, tilted as on its page.
    QZ_Star* MakeStar() {
        auto t = engine->Service<AssetDatabase>().Load<ObjectTemplate>("templates/space/Star.template.json");
        SceneObject* star = Instantiate(t);
        star->transform()->set_eulerAngles(Vec3(-28, 0, -18));
        return star->GetComponent<QZ_Star>();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kDt);
    }
    // Pixels read back, top row first, RGBA.
    std::vector<uint8_t> Grab() {
        std::vector<uint8_t> bottomUp, out(size_t(kSize) * kSize * 4);
        EXPECT_TRUE(device->ReadPixels(0, kSize, kSize, {0, 0, kSize, kSize}, bottomUp));
        const size_t row = size_t(kSize) * 4;
        for (int y = 0; y < kSize; ++y) std::copy_n(&bottomUp[row * (kSize - 1 - y)], row, &out[row * y]);
        return out;
    }

    LogCapture log;
    std::shared_ptr<GlesDevice> device;
    std::unique_ptr<Engine> engine;
    Camera* camera = nullptr;
};

}  // namespace arbook::testing
