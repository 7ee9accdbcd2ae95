#pragma once
// The parent of the AR back button: placed at the current page when the page is found, hidden at
// the origin with its first scale while no page is. The scene's single instance.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "tracking/ExperienceControl.h"
#include "tracking/ExperienceHooks.h"

namespace arbook {

class ARBackButtonAnchor : public Component, public IExperienceBackButton {
public:
    // Kept when the anchor is destroyed; a destroyed anchor reads as none.
    static inline Ref<ARBackButtonAnchor> Instance;
    Ref<ExperienceControl> CurrentExperience;
    Vec3 initialScale{1};

    void Awake() override;

    void ConnectToExperience(ExperienceControl* target) override;
    void DisconnectFromExperience() override;
    Transform* anchorTransform() override { return transform(); }
};

}  // namespace arbook
