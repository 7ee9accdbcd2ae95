#pragma once
// The gaze item of a panel: a click shows the panel's pivot and swings it to its open rotation.
// It never reports IsTriggered, so selecting it again swings it again towards where it is.

#include "gaze/InteractiveItem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class InteractivePopup : public InteractiveItem {
public:
    // The panel that opens.
    Ref<SceneObject> pivot;
    // The pivot's open local rotation, Euler angles in degrees.
    Vec3 targetRotation{0.0f};
    float popupAnimationTime = 0.5f;

    void Awake() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetLost() override;

    // Hides the item and its panel, and closes the panel.
    void ResetState();
};

}  // namespace arbook
