/*
 * Registers a set of particle shaders during static initialization, then connects particle systems
 * to the engine: a hook in the advance phase steps them, and the renderer asks for their draw
 * items camera by camera. Both paths read one list of raw pointers in which a system appears at
 * most once. A system must therefore be removed before it is destroyed, because drawing
 * dereferences the list directly. Stepping goes through handles instead, since callbacks may
 * change the list meanwhile.
 */
#include "platform/particles/ParticleWorld.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"

namespace arbook {

namespace {

// The particle shaders content names, so their materials know their colour and texture slots.
// Legacy particle shaders call their colour "_TintColor"; the render pipeline's, "_BaseColor".
const bool kShadersRegistered = [] {
    auto desc = [](const char* name, const char* color, const char* texture) {
        ShaderDesc d;
        d.name = name;
        d.properties = {{color, ShaderPropertyType::Color, Vec4(1), ""},
                        {texture, ShaderPropertyType::Texture, Vec4(0), "white"}};
        d.renderQueue = RenderQueue::Transparent;
        d.mainColor = color;
        d.mainTexture = texture;
        return d;
    };
    // A shader already found under one of these names is kept as it is; only missing names are
    // registered.
    for (auto d : {desc("Particles/Standard Unlit", "_Color", "_MainTex"),
                   desc("Particles/Alpha Blended", "_TintColor", "_MainTex"),
                   desc("Particles/Additive", "_TintColor", "_MainTex"),
                   desc("Legacy Shaders/Particles/Alpha Blended", "_TintColor", "_MainTex"),
                   desc("Legacy Shaders/Particles/Additive", "_TintColor", "_MainTex"),
                   desc("Mobile/Particles/Alpha Blended", "_TintColor", "_MainTex"),
                   desc("Mobile/Particles/Additive", "_TintColor", "_MainTex"),
                   desc("Universal Render Pipeline/Particles/Unlit", "_BaseColor", "_BaseMap")})
        if (!Shader::Find(d.name)) Shader::Register(std::move(d));
    return true;
}();

}  // namespace

ParticleWorld::ParticleWorld(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddPhaseHook(
        FramePhase::Advance, [this] { Step(Time::deltaTime(), Time::unscaledDeltaTime()); }, kAdvanceOrder);
    engine_.Service<RenderSystem>().AddDrawSource(this);
    drawing_ = true;
}

ParticleWorld::~ParticleWorld() {
    // The hook's lambda and the renderer's source list both hold this object's address, so both
    // must let go of it here. The renderer is looked up with a null check because it may no longer
    // exist.
    engine_.RemovePhaseHook(hook_);
    if (drawing_)
        if (auto* rs = engine_.FindService<RenderSystem>()) rs->RemoveDrawSource(this);
}

ParticleWorld* ParticleWorld::Current() {
    Engine* e = Engine::Current();
    return e ? &e->Service<ParticleWorld>() : nullptr;
}

void ParticleWorld::Add(ParticleSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void ParticleWorld::Remove(ParticleSystem* system) { std::erase(systems_, system); }

void ParticleWorld::Step(float deltaTime, float unscaledDeltaTime) {
    // Collision receivers may enable, disable or destroy systems: step a snapshot, by handle.
    stepping_.assign(systems_.begin(), systems_.end());
    struct Call {
        ParticleSystem* system;
        float dt, unscaled;
    } call{nullptr, deltaTime, unscaledDeltaTime};
    for (auto& s : stepping_) {
        // A handle whose system was destroyed earlier in this loop yields null, and a system
        // disabled by an earlier one is skipped. One added during the loop is only in systems_, so
        // it first moves on the next step.
        call.system = s.get();
        if (!call.system || !call.system->isActiveAndEnabled()) continue;
        // One reference captured: the guard's function keeps it without a heap allocation.
        Engine::Guard("particle step", call.system,
                      [&call] { call.system->Advance(call.dt, call.unscaled); });
    }
    // Clearing keeps the vector's capacity, so later steps can refill it without allocating.
    stepping_.clear();
}

void ParticleWorld::CollectCameraDraws(const Camera& camera, std::vector<DrawItem>& items) {
    const Vec3 eye = camera.transform()->position();
    for (ParticleSystem* system : systems_) {
        if (!system->isActiveAndEnabled() || system->particleCount() == 0) continue;
        if (!LayerMask(camera.cullingMask).Contains(system->sceneObject()->layer())) continue;
        // This must run before bounds() is read below, since it refreshes the box. The draw item
        // keeps the returned pointer, not a copy of the batch.
        const ParticleBatch* batch = system->PrepareBatch(camera);
        const Material* material = system->drawMaterial();
        if (!batch || !material) continue;
        DrawItem item;
        item.particles = batch;
        item.material = material;
        item.localToWorld = batch->localToWorld;
        item.renderQueue = material->renderQueue();
        // Straight-line distance from the eye to the box centre: a centre at (0, 0, 10) seen from
        // (0, 0, 4) gives 6.
        item.distance = glm::length(system->bounds().center - eye);
        items.push_back(item);
    }
}

const Material& ParticleWorld::defaultMaterial() {
    // Created on first request and then kept, so the returned reference stays valid as long as
    // this world does.
    if (!defaultMaterial_)
        defaultMaterial_ = std::make_unique<Material>("Particles/Standard Unlit", "Default-Particle");
    return *defaultMaterial_;
}

}  // namespace arbook
