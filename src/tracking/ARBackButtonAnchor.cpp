/*
 * Keeps a single back button that is moved to the connected experience and hidden on disconnect.
 * Awake claims the shared Instance, and other code reaches the button through the hook installed
 * below.
 */
#include "tracking/ARBackButtonAnchor.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ARBackButtonAnchor, [](auto& t) {
    t.Method("ConnectToExperience",
             [](ARBackButtonAnchor& a, ExperienceControl* e) { a.ConnectToExperience(e); });
    t.Method("DisconnectFromExperience", &ARBackButtonAnchor::DisconnectFromExperience);
});

namespace {
// The initialiser runs for its side effect of installing the hook. The lambda reads Instance at
// each call, so it can be installed before a button exists.
const bool kHooked = (
    ExperienceHooks::findBackButton = []() -> IExperienceBackButton* {
        return ARBackButtonAnchor::Instance.get();
    },
    true);
}  // namespace

void ARBackButtonAnchor::Awake() {
    // A later duplicate removes its own object and leaves the first button in place.
    if (Instance && Instance.get() != this) {
        Destroy(sceneObject());
        return;
    }
    Instance = this;
    // Kept so that DisconnectFromExperience can undo any scaling done while connected.
    initialScale = transform()->localScale();
}

void ARBackButtonAnchor::ConnectToExperience(ExperienceControl* target) {
    CurrentExperience = target;
    if (target) transform()->set_position(target->transform()->position());
    sceneObject()->SetActive(true);
}

void ARBackButtonAnchor::DisconnectFromExperience() {
    CurrentExperience.reset();
    sceneObject()->SetActive(false);
    transform()->set_position(Vec3(0));
    transform()->set_localScale(initialScale);
}

}  // namespace arbook
