/*
 * Clears the experience controller on a gaze click and then leaves the rest to the event the scene
 * has wired up. Hovering and EndHovering switch the reticle on and off as a pair.
 */
#include "vr/VRBackButton1.h"

#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "tracking/ExperienceControl.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRBackButton1, [](auto& t) {
    t.Field("OnBackButtonClick", &VRBackButton1::OnBackButtonClick);
    t.Property("IsTriggered", &VRBackButton1::IsTriggered, &VRBackButton1::set_IsTriggered);
    t.Property("IsDisabled", &VRBackButton1::IsDisabled, &VRBackButton1::set_IsDisabled);
    t.Method("Clicked", &VRBackButton1::Clicked);
});

void VRBackButton1::Hovering() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void VRBackButton1::EndHovering() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(false);
}

void VRBackButton1::Clicked() {
    // Cleared before the event, so its handlers already run without a current page.
    ExperienceControl::ClearController();
    OnBackButtonClick.Invoke();
}

}  // namespace arbook
