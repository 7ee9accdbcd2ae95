#pragma once
// The pair of AR/VR choice buttons a page's animation shows when it asks for them. The scene's
// single instance, looked up in the scene when none is stored.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tracking/ARChoiceButtonAnchor.h"
#include "tracking/ExperienceHooks.h"

namespace arbook {

class ARVRButtonManager : public Component, public IExperienceButtons {
public:
    static inline Ref<ARVRButtonManager> _instance;
    Ref<ARChoiceButtonAnchor> _goToArButton;
    Ref<ARChoiceButtonAnchor> _goToVrButton;

    // The stored manager, or else the first active one in the open scenes (stored); may be null.
    static ARVRButtonManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    // Show or hide both buttons' objects.
    void Enable() override;
    void Disable() override;
    void ConnectToExperience(ExperienceControl* experienceControl) override;
};

}  // namespace arbook
