/*
 * Runs the page's particle effects and the transition into a VR scene. Awake claims the single
 * instance, which other code reaches through the ExperienceHooks entry installed below. Connecting
 * places and shows the manager, and disconnecting undoes that. A transition chains two scale
 * tweens, then the screen fade, then the caller's completion.
 */
#include "tracking/ParticleManager.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"
#include "shell/ScreenFade.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ParticleManager, [](auto& t) {
    t.Field("teleport", &ParticleManager::teleport);
    t.Field("transition", &ParticleManager::transition);
    t.Method("ConnectToExperience",
             [](ParticleManager& m, Transform* target) { m.ConnectToExperience(target); });
    t.Method("DisconnectFromExperience", &ParticleManager::DisconnectFromExperience);
    // Authored events cannot hand over a completion: they name the scene to load once the screen
    // is black (none: the screen stays black for whatever the content does next).
    t.Method("TransitionEffect", [](ParticleManager& m, const std::string& sceneName) {
        // The name is captured by value because the completion runs long after this call has
        // returned.
        m.TransitionEffect([sceneName] {
            if (!sceneName.empty()) SceneManager::LoadScene(sceneName);
        });
    });
});

namespace {
// The comma expression installs the hook while this constant is initialised, so nothing has to
// call a setup function. The hook answers null while there is no manager.
const bool kHooked = (
    ExperienceHooks::findParticles = []() -> IExperienceParticles* {
        return ParticleManager::Instance.get();
    },
    true);
}  // namespace

void ParticleManager::Awake() {
    // The first manager to wake keeps the role; a later one destroys its whole object and leaves
    // Instance untouched.
    if (Instance && Instance.get() != this) {
        Destroy(sceneObject());
        return;
    }
    Instance = this;
}

void ParticleManager::OnDestroy() {
    // A duplicate removing itself leaves the scene's manager in place.
    if (Instance.get() == this) Instance.reset();
}

void ParticleManager::ConnectToExperience(Transform* target) {
    // With a null target the effect is shown wherever the manager already stands.
    if (target) transform()->set_position(target->position());
    sceneObject()->SetActive(true);
}

void ParticleManager::DisconnectFromExperience() {
    // Either effect may be unassigned; the manager itself is still hidden and moved back.
    for (ParticleSystem* effect : {teleport.get(), transition.get()}) {
        if (!effect) continue;
        effect->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        effect->sceneObject()->SetActive(false);
    }
    sceneObject()->SetActive(false);
    transform()->set_position(Vec3(0));
}

void ParticleManager::TransitionEffect(std::function<void()> OnComplete) {
    ParticleSystem* effect = transition.get();
    if (!effect) {
        Log::Warning("ParticleManager on '" + sceneObject()->name() +
                     "' has no transition effect; fading straight out");
    } else {
        // DisconnectFromExperience leaves the effect inactive, so it is switched on again here, at
        // scale zero so that it grows from nothing.
        effect->sceneObject()->SetActive(true);
        effect->transform()->set_localScale(Vec3(0));
    }
    // The tweens outlast this call, so they hold a reference: if the effect is destroyed midway,
    // scaling does nothing and the chain still reaches the fade.
    Ref<ParticleSystem> grown(effect);
    auto scaleTo = [grown](const Vec3& s) {
        if (ParticleSystem* e = grown.get()) e->transform()->set_localScale(s);
    };
    auto fadeOut = [OnComplete = std::move(OnComplete)]() mutable {
        if (ScreenFade* fade = ScreenFade::Instance()) {
            fade->FadeOut(std::move(OnComplete));
        } else if (OnComplete) {
            // No fade in this scene: carry on at once rather than strand the child on the page.
            OnComplete();
        }
    };
    SceneObject* owner = sceneObject();
    // The second tween is created when the first completes, so the two never set the scale at the
    // same time. The scale goes 0 to 0.2 in 1.4, then 0.2 to 20 in 3.0, and the fade starts 4.4
    // after the call.
    Tweens::Value(owner, Vec3(0), Vec3(kTransitionNear), kGrowTime)
        .OnUpdate(scaleTo)
        .OnComplete([owner, scaleTo, fadeOut]() mutable {
            Tweens::Value(owner, Vec3(kTransitionNear), Vec3(kTransitionFar), kFillTime)
                .OnUpdate(scaleTo)
                .OnComplete(std::move(fadeOut));
        });
}

}  // namespace arbook
