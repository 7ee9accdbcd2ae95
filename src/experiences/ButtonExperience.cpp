/*
 * Runs a page's toggle buttons as a group. Awake collects them, and Start gives each a reference
 * back here, which a clicked button uses to release the one playing before it. Turning the page on
 * or off switches the reticle and the buttons together, while a reset only releases the playing
 * button and leaves the rest active.
 */
#include "experiences/ButtonExperience.h"

#include "experiences/InteractiveButton.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ButtonExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Method("TurnOffCurrentButton", &ButtonExperience::TurnOffCurrentButton);
});

void ButtonExperience::Awake() {
    buttonArray.clear();
    for (InteractiveButton* button : GetComponentsInChildren<InteractiveButton>(true))
        buttonArray.emplace_back(button);
}

void ButtonExperience::Start() {
    for (auto& button : buttonArray)
        if (button) button->SetButtonControl(this);
}

void ButtonExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    for (auto& button : buttonArray)
        if (button) button->sceneObject()->SetActive(true);
}

void ButtonExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    // Release comes before deactivation, so a button shown again later starts out idle.
    TurnOffCurrentButton();
    for (auto& button : buttonArray)
        if (button) button->sceneObject()->SetActive(false);
}

void ButtonExperience::ResetExperienceBehavior() { TurnOffCurrentButton(); }

void ButtonExperience::TargetLostBehavior() {
    ReticleSwitch::Toggle(false);
    // Each button releases itself and deactivates its own object.
    for (auto& button : buttonArray)
        if (button) button->TargetLost();
}

void ButtonExperience::TurnOffCurrentButton() {
    for (auto& button : buttonArray)
        if (button && button->buttonPlaying()) button->TurnOffButton();
}

}  // namespace arbook
