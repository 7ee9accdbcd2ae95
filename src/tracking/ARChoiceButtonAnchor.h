#pragma once
// One of the AR/VR choice buttons: shown and tied to the page that asked for the buttons. What
// choosing it does is wired to it in the scene; no code reads the page it is tied to.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tracking/ExperienceControl.h"

namespace arbook {

class ARChoiceButtonAnchor : public Component {
public:
    // Always set together.
    Ref<ExperienceControl> CurrentExperience;
    Ref<ExperienceControl> curExp;

    void ConnectToExperience(ExperienceControl* target);
    void DisconnectFromExperience();
};

}  // namespace arbook
