/*
 * Ties one choice button to a page while its object is shown, and drops the tie when it is hidden.
 * Both calls are also registered by name, so scene content can make them as well as code.
 */
#include "tracking/ARChoiceButtonAnchor.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ARChoiceButtonAnchor, [](auto& t) {
    t.Method("ConnectToExperience",
             [](ARChoiceButtonAnchor& a, ExperienceControl* e) { a.ConnectToExperience(e); });
    t.Method("DisconnectFromExperience", &ARChoiceButtonAnchor::DisconnectFromExperience);
});

void ARChoiceButtonAnchor::ConnectToExperience(ExperienceControl* target) {
    CurrentExperience = target;
    curExp = target;
    sceneObject()->SetActive(true);
}

void ARChoiceButtonAnchor::DisconnectFromExperience() {
    CurrentExperience.reset();
    curExp.reset();
    sceneObject()->SetActive(false);
}

}  // namespace arbook
