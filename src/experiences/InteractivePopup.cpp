/*
 * Opens and closes one hinged panel. A click activates the pivot and tweens its local rotation to
 * the target with an overshoot. Losing the target goes through ResetState, which hides the item
 * and returns the pivot to the identity rotation, the closed pose from which the next swing
 * starts.
 */
#include "experiences/InteractivePopup.h"

#include "experiences/PopupExperience.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractivePopup, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("pivot", &InteractivePopup::pivot);
    t.Field("targetRotation", &InteractivePopup::targetRotation);
    t.Field("popupAnimationTime", &InteractivePopup::popupAnimationTime);
    t.Method("ResetState", &InteractivePopup::ResetState);
});

void InteractivePopup::Awake() {
    pageExperience = GetComponentInParent<PopupExperience>(true);
    if (pivot) pivot->SetActive(false);
}

void InteractivePopup::EndHoveringBehavior() { ReticleSwitch::Toggle(true); }

void InteractivePopup::ClickedBehavior() {
    SceneObject* panel = pivot.get();
    if (!panel) return;
    panel->SetActive(true);
    Log::Info("Popup " + sceneObject()->name() + " opens");
    // The tween's id is not kept; ResetState cancels by the panel object instead.
    Tweens::RotateLocal(panel, targetRotation, popupAnimationTime).SetEase(Ease::OutBack);
}

void InteractivePopup::TargetLost() { ResetState(); }

void InteractivePopup::ResetState() {
    sceneObject()->SetActive(false);
    if (SceneObject* panel = pivot.get()) {
        panel->SetActive(false);
        // A swing still running would turn the closed panel open again.
        Tweens::Cancel(panel);
        panel->transform()->set_localRotation(Quat::identity);
    }
}

}  // namespace arbook
