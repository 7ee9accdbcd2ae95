/*
 * Gives render tests an engine with one scene, a screen of fixed size and a null device that
 * records the views it is given. Screen and device are global settings, so they are set before
 * each test and put back after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullRenderDevice.h"

namespace arbook::testing {

// A live scene, a fresh null device and a fixed screen.
class RenderFixture : public ::testing::Test {
protected:
    RenderFixture() {
        Screen::SetResolution(1280, 720);
        Graphics::SetDevice(device);
    }
    ~RenderFixture() override {
        Screen::Reset();
        Graphics::SetDevice(nullptr);
    }

    Camera* MakeCamera(const char* name, Vec3 position = Vec3(0), Vec3 euler = Vec3(0)) {
        auto* o = SceneObject::Create(scene, name);
        o->transform()->set_position(position);
        o->transform()->set_eulerAngles(euler);
        return o->AddComponent<Camera>();
    }

    // Declared before the engine and thus destroyed after it, so the device outlives whatever the
    // engine tears down.
    std::shared_ptr<NullRenderDevice> device = std::make_shared<NullRenderDevice>();
    Engine engine;
    // Refers to a scene inside `engine`, so it has to be declared after it.
    Scene& scene = engine.CreateScene("Render");
};

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace arbook::testing
