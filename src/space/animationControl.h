#pragma once
// Relays a page's tracking events to several experience controls, for a page whose scene shows
// one manager's content while the page is found and keeps the others lost. The scene binds
// TargetFound and TargetLost to the page's tracking events.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class SceneObject;

class animationControl : public Component {
public:
    Ref<SceneObject> scientistManager;            // carries an ExperienceControl
    Ref<SceneObject> managerController;           // carries a managerControl
    std::vector<Ref<SceneObject>> otherManagers;  // each carries an ExperienceControl

    // Found on the scientist's control, then lost on every other manager's.
    void TargetFound();
    // Lost on the scientist's control, then the manager controller's TargetLost.
    void TargetLost();
    void OnApplicationFocus(bool hasFocus) override;
};

}  // namespace arbook
