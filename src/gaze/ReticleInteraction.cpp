/*
 * Shows the scene's reticle while the gaze rests on this target and runs a replaceable action on a
 * click. The reticle is looked up at each call, and a scene without one is tolerated.
 */
#include "gaze/ReticleInteraction.h"

#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ReticleInteraction, [](auto& t) {
    t.Field("hideOnEndHovering", &ReticleInteraction::hideOnEndHovering);
    t.Property("IsTriggered", &ReticleInteraction::IsTriggered, &ReticleInteraction::set_IsTriggered);
    t.Property("IsDisabled", &ReticleInteraction::IsDisabled, &ReticleInteraction::set_IsDisabled);
    t.Method("ClearClickAction", &ReticleInteraction::ClearClickAction);
    t.Method("Clicked", &ReticleInteraction::Clicked);
});

void ReticleInteraction::Start() {
    if (auto* reticle = GazeReticle::instance(); reticle && hideOnEndHovering) reticle->ToggleOnOff(false);
}

void ReticleInteraction::Hovering() {
    if (auto* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void ReticleInteraction::EndHovering() {
    if (auto* reticle = GazeReticle::instance(); reticle && hideOnEndHovering) reticle->ToggleOnOff(false);
}

void ReticleInteraction::Clicked() {
    // Calling an empty std::function throws, so a click with no action set does nothing.
    if (ClickAction) {
        auto action = ClickAction;  // the action may replace or clear itself
        action();
    }
}

}  // namespace arbook
