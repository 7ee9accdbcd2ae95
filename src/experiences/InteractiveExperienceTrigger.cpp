/*
 * Turns a gaze click into switching on the page experience found above the item; the click also
 * marks the item triggered, and hovering reads that mark to keep the reticle off until the hover
 * ends.
 */
#include "experiences/InteractiveExperienceTrigger.h"

#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveExperienceTrigger, [](auto& t) { t.Base(typeOf<InteractiveItem>); });

void InteractiveExperienceTrigger::Awake() { pageExperience = GetComponentInParent<PageExperience>(true); }

void InteractiveExperienceTrigger::HoveringBehavior() {
    if (IsTriggered()) ReticleSwitch::Toggle(false);
}

void InteractiveExperienceTrigger::EndHoveringBehavior() { ReticleSwitch::Toggle(true); }

void InteractiveExperienceTrigger::ClickedBehavior() {
    set_IsTriggered(true);
    ReticleSwitch::Toggle(false);
    if (pageExperience) pageExperience->TurnOnExperienceBehavior();
}

void InteractiveExperienceTrigger::TargetLost() { sceneObject()->SetActive(false); }

}  // namespace arbook
