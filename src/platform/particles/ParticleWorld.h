#pragma once
// The particle systems of one engine: steps the active ones once a frame, in the engine's advance
// phase after tweens, timelines and animations (so emitters stand where those put them), and
// gives the renderer one draw per system for each camera that sees its layer.

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/render/DrawSource.h"

namespace arbook {

class Material;
class ParticleSystem;

class ParticleWorld final : public EngineService, public DrawSource {
public:
    explicit ParticleWorld(Engine& engine);
    ~ParticleWorld() override;

    // The world of the current engine, made on first use; null without an engine.
    static ParticleWorld* Current();

    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

    // One frame of every active system (the engine calls this; tests may too).
    void Step(float deltaTime, float unscaledDeltaTime);

    void CollectCameraDraws(const Camera& camera, std::vector<DrawItem>& items) override;
    void CollectOverlayDraws(std::vector<DrawItem>&) override {}

    // What systems without a material of their own draw with.
    const Material& defaultMaterial();

    // Order of the step among the advance phase's hooks: after the tweens and timelines.
    static constexpr int kAdvanceOrder = 100;

private:
    Engine& engine_;
    int hook_ = 0;
    bool drawing_ = false;
    std::vector<ParticleSystem*> systems_;
    std::vector<Ref<ParticleSystem>> stepping_;
    std::unique_ptr<Material> defaultMaterial_;
};

}  // namespace arbook
