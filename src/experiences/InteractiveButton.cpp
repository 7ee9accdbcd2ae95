/*
 * Keeps the playing state of one toggle button. A click first has the experience release the
 * current button, then marks this one and switches the reticle off. It stays marked, and ignores
 * further clicks, until TurnOffButton clears it.
 */
#include "experiences/InteractiveButton.h"

#include "experiences/ButtonExperience.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveButton, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Property("buttonPlaying", &InteractiveButton::buttonPlaying, &InteractiveButton::set_buttonPlaying);
    t.Field("buttonExperience", &InteractiveButton::buttonExperience);
    t.Method("TurnOffButton", &InteractiveButton::TurnOffButton);
});

void InteractiveButton::Awake() { pageExperience = GetComponentInParent<ButtonExperience>(true); }

void InteractiveButton::HoveringBehavior() {
    if (buttonPlaying_) ReticleSwitch::Toggle(false);
}

// The reticle returns whenever the gaze leaves, but the previous interaction is cleared only for a
// button that isn't playing.
void InteractiveButton::EndHoveringBehavior() {
    ReticleSwitch::Toggle(true);
    if (!buttonPlaying_) ReticleSwitch::ClearPreviousInteraction();
}

void InteractiveButton::ClickedBehavior() {
    if (buttonPlaying_) return;
    // Goes before the flag is set; afterwards this button would count as playing and be released
    // too.
    if (buttonExperience) buttonExperience->TurnOffCurrentButton();
    buttonPlaying_ = true;
    set_IsTriggered(true);
    ReticleSwitch::Toggle(false);
}

void InteractiveButton::TargetLost() {
    TurnOffButton();
    sceneObject()->SetActive(false);
}

// Harmless on an idle button, so TargetLost calls it without checking.
void InteractiveButton::TurnOffButton() {
    buttonPlaying_ = false;
    set_IsTriggered(false);
    StopAllRoutines(this);
}

void InteractiveButton::SetButtonControl(ButtonExperience* _buttonControl) {
    buttonExperience = _buttonControl;
}

}  // namespace arbook
