#pragma once
// A live scene on the null device, with particle systems made inactive, set up, then activated
// (so their settings are in place before they wake and play).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullRenderDevice.h"

namespace arbook::testing {

class ParticleFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    ParticleFixture() {
        Graphics::SetDevice(device);
        Random::InitState(7);
    }
    ~ParticleFixture() override { Graphics::SetDevice(nullptr); }

    // A system that emits nothing by itself and lives long, unless `setup` says otherwise.
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& setup, Transform* parent = nullptr,
                         const char* name = "Particles") {
        auto* o = SceneObject::Create(scene, name, parent);
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main.startLifetime = 100;
        ps->main.startSpeed = 0;
        ps->main.autoRandomSeed = false;
        ps->main.randomSeed = 11;
        ps->emission.rateOverTime = 0;
        setup(*ps);
        o->SetActive(true);
        return ps;
    }

    void Frames(int n, double dt = kDt) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }

    std::shared_ptr<NullRenderDevice> device = std::make_shared<NullRenderDevice>();
    Engine engine;
    Scene& scene = engine.CreateScene("Particles");
};

}  // namespace arbook::testing
