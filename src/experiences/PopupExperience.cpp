/*
 * Keeps the list of popups below this object, gathered in Awake, and passes page events on to each
 * one still present. The reticle is switched on with the experience and off when it ends or the
 * target is lost.
 */
#include "experiences/PopupExperience.h"

#include "experiences/InteractivePopup.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PopupExperience, [](auto& t) { t.Base(typeOf<PageExperience>); });

void PopupExperience::Awake() {
    interactivePopups.clear();
    for (InteractivePopup* item : GetComponentsInChildren<InteractivePopup>(true))
        interactivePopups.emplace_back(item);
}

void PopupExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    for (auto& popup : interactivePopups)
        if (popup) popup->sceneObject()->SetActive(true);
}

void PopupExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    // Objects are not deactivated here; each popup only gets its reset call.
    for (auto& popup : interactivePopups)
        if (popup) popup->ResetState();
}

void PopupExperience::TargetLostBehavior() {
    ReticleSwitch::Toggle(false);
    for (auto& popup : interactivePopups)
        if (popup) popup->TargetLost();
}

}  // namespace arbook
