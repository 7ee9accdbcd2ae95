/*
 * Finds the scene's button pair on demand and offers it to ExperienceControl through
 * ExperienceHooks, so that class works without including this one. Enable and Disable switch just
 * the button objects, while ConnectToExperience also hands each button its page. A button
 * reference left empty is skipped.
 */
#include "tracking/ARVRButtonManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ARVRButtonManager, [](auto& t) {
    t.Field("_goToArButton", &ARVRButtonManager::_goToArButton);
    t.Field("_goToVrButton", &ARVRButtonManager::_goToVrButton);
    t.Method("Enable", &ARVRButtonManager::Enable);
    t.Method("Disable", &ARVRButtonManager::Disable);
});

namespace {
// The comma expression sets the hook while the module's statics are initialised; the constant
// exists only to give that assignment a place to run.
const bool kHooked = (
    ExperienceHooks::findButtons = []() -> IExperienceButtons* { return ARVRButtonManager::Instance(); },
    true);
}  // namespace

ARVRButtonManager* ARVRButtonManager::Instance() {
    if (!_instance) {
        Engine* engine = Engine::Current();
        _instance = engine ? engine->FindObjectOfType<ARVRButtonManager>() : nullptr;
    }
    return _instance.get();
}

// A second manager destroys its whole object, not just this component. Instance() may store this
// very manager on the way, which then stays.
void ARVRButtonManager::Awake() {
    ARVRButtonManager* live = Instance();
    if (live && live != this) Destroy(sceneObject());
}

void ARVRButtonManager::OnDestroy() {
    if (Instance() == this) _instance.reset();
}

void ARVRButtonManager::Enable() {
    for (ARChoiceButtonAnchor* b : {_goToArButton.get(), _goToVrButton.get()})
        if (b) b->sceneObject()->SetActive(true);
}

void ARVRButtonManager::Disable() {
    for (ARChoiceButtonAnchor* b : {_goToArButton.get(), _goToVrButton.get()})
        if (b) b->sceneObject()->SetActive(false);
}

void ARVRButtonManager::ConnectToExperience(ExperienceControl* experienceControl) {
    if (auto* b = _goToArButton.get()) b->ConnectToExperience(experienceControl);
    if (auto* b = _goToVrButton.get()) b->ConnectToExperience(experienceControl);
}

}  // namespace arbook
