/*
 * Moves a component through awake, enabled, started and destroyed, guarding each step with a flag
 * set before its hook runs, so hooks may re-enter these methods. Enabling queues an unstarted
 * component with the engine; RunStart then enters it in the per-frame lists, and disabling removes
 * it.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return sceneObject_ ? sceneObject_->transform() : nullptr; }

const std::string& Component::tag() const { return sceneObject_->tag(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && awoken_ && !destroyed_ && sceneObject_ && sceneObject_->activeInHierarchy();
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!awoken_ || destroyed_) return;
    if (value) {
        if (sceneObject_->activeInHierarchy()) RunEnable();
    } else {
        RunDisable();
    }
}

void Component::RunAwake() {
    if (awoken_ || destroyed_) return;
    awoken_ = true;
    Engine::Guard("Awake", this, [this] { Awake(); });
}

void Component::RunEnable() {
    if (enableCalled_ || destroyed_ || !enabled_) return;
    enableCalled_ = true;
    if (auto* e = Engine::Current()) {
        // Frame hooks begin with Start: until then the component is only queued.
        if (started_)
            e->RegisterEnabled(this);
        else
            e->QueueStart(this);
    }
    Engine::Guard("OnEnable", this, [this] { OnEnable(); });
}

void Component::RunDisable() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    // A queued start stays queued; RunStart rechecks the state when its turn comes.
    if (auto* e = Engine::Current()) e->UnregisterEnabled(this);
    for (auto& ext : extensions_) ext->OnComponentDisabled();
    Engine::Guard("OnDisable", this, [this] { OnDisable(); });
}

void Component::RunStart() {
    // Disabling and re-enabling before the first Start queues the component twice; started_ makes
    // the second entry do nothing.
    if (started_ || destroyed_ || !isActiveAndEnabled()) return;
    started_ = true;
    Engine::Guard("Start", this, [this] { Start(); });
    // Start may have disabled its own component, which must then stay out of the hook lists.
    if (enableCalled_ && !destroyed_)
        if (auto* e = Engine::Current()) e->RegisterEnabled(this);
}

void Component::RunDestroy() {
    if (destroyed_) return;
    // Does nothing when EndTree has already disabled the whole tree.
    RunDisable();
    destroyed_ = true;
    for (auto& ext : extensions_) ext->OnComponentDestroyed();
    if (awoken_) Engine::Guard("OnDestroy", this, [this] { OnDestroy(); });
}

}  // namespace arbook
