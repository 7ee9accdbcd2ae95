#pragma once
// The particle effect that follows the current page, and the "teleport" transition into a VR
// scene: `teleport` plays on the page while it is found; `transition` grows out of it and fills
// the view before the screen fades. The scene's single instance.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/particles/ParticleSystem.h"
#include "tracking/ExperienceHooks.h"

namespace arbook {

class ParticleManager : public Component, public IExperienceParticles {
public:
    static inline Ref<ParticleManager> Instance;
    Ref<ParticleSystem> teleport;
    Ref<ParticleSystem> transition;

    // The transition's scale steps: it grows to kTransitionNear in kGrowTime, then to kTransitionFar
    // in kFillTime, by which point it fills the view.
    static constexpr float kGrowTime = 1.4f;
    static constexpr float kFillTime = 3.0f;
    static constexpr float kTransitionNear = 0.2f;
    static constexpr float kTransitionFar = 20.0f;

    void Awake() override;
    void OnDestroy() override;

    // Moves to the page's image target and shows the effect.
    void ConnectToExperience(Transform* target) override;
    // Stops and clears both effects, hides them and the manager, and puts it back at the origin.
    void DisconnectFromExperience() override;
    // Grows the transition effect over the view, then fades the screen out; `OnComplete` runs when
    // the screen is black. The tweens belong to the manager's own object, so cancelling its tweens
    // cancels the transition.
    void TransitionEffect(std::function<void()> OnComplete) override;
};

}  // namespace arbook
