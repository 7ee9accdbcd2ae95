/*
 * Switches the page's model objects through Show, which keeps shown_ in step with them. Turning
 * off, reset and loss all clear shown_, so the next turn-on shows the models and invokes its event
 * again.
 */
#include "tracking/ContentExperience.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ContentExperience, [](auto& t) {
    t.template Base<PageExperience>();
    t.Field("onTurnedOn", &ContentExperience::onTurnedOn);
    t.Field("onTargetLost", &ContentExperience::onTargetLost);
});

void ContentExperience::Awake() {
    if (models.empty()) ReloadContentObjects();
    Show(false);
}

void ContentExperience::TurnOnExperienceBehavior() {
    // Turning on twice in a row (intro end, then found) shows once and tells once.
    if (shown_) return;
    Show(true);
    onTurnedOn.Invoke();
}

// Unlike turning on, this has no guard: the event is invoked on each call, even when the models
// are already hidden.
void ContentExperience::TargetLostBehavior() {
    Show(false);
    onTargetLost.Invoke();
}

void ContentExperience::Show(bool on) {
    shown_ = on;
    for (auto& model : models)
        if (Transform* t = model.get()) t->sceneObject()->SetActive(on);
}

}  // namespace arbook
