#pragma once
// The scene's reticle: while the gaze ray hovers an item its radial indicator fills over
// `timeToComplete` seconds, and when full the item is clicked. An item clicked during the
// current hover is not filled again until the hover ends. The fill runs whether the reticle is
// shown or hidden; showing it is only what the child sees.

#include "gaze/IGazeInteraction.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace arbook {

class GazeReticle : public Component {
public:
    Ref<SceneObject> reticle;
    // The radial fill, 0..1.
    Ref<Image> selectionIndicator;
    GazeRef gazeInteraction;
    int controlTween = 0;
    bool isTweening = false;
    float timeToComplete = 1.5f;
    bool isOn = true;
    GazeRef previousGazeInteraction;
    static inline Ref<GazeReticle> _instance;

    // The scene's reticle, looked up when none is stored or it was destroyed; may be null.
    static GazeReticle* instance();

    void Awake() override;

    // Shows or hides the reticle object; a running fill is not touched.
    void ToggleOnOff(bool state);
    void Hovering(IGazeInteraction* hoveringObject);
    void EndHovering(IGazeInteraction* lastObject);
    // Forgets the hovered and the clicked item without cancelling a running fill.
    void Reset();
    void FillTween();
    void CancelFill();

private:
    void SetFill(float amount);
};

}  // namespace arbook
