#pragma once
// The gaze item of one model: a click grows the model in with a slight overshoot, optionally
// spins it, plays its narration and, when the narration ends, hides it and shows the outlines of
// the page again.

#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class ModelExperience;

class InteractiveModel : public InteractiveItem {
public:
    Ref<SceneObject> model;
    bool spin = false;
    float secondsPerRevolution = 2.0f;
    float scaleInTime = 0.5f;
    std::string audioID;
    // The model's authored local scale, taken when the item is created.
    Vec3 scale{1.0f};
    Ref<ModelExperience> modelExperience;

    // True from a click until the model is turned off.
    bool modelPlaying() const { return modelPlaying_; }
    void set_modelPlaying(bool value) { modelPlaying_ = value; }
    // The item's outline effect (its first child), shown while the model is not playing.
    SceneObject* outline() const { return outline_.get(); }
    void set_outline(SceneObject* value) { outline_ = value; }

    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetLost() override;

    void SetModelControl(ModelExperience* _modelControl);
    // Both run on the shared routine scheduler.
    Routine PlayModel();
    Routine RotateModel();
    // Back to idle. Kills every routine of the routine scheduler, not only this item's.
    void TurnOffModel();

    // The running grow-in tween (0 when none).
    int scaleTween() const { return scaleTween_; }

private:
    void GrowInComplete();

    bool modelPlaying_ = false;
    Ref<SceneObject> outline_;
    int scaleTween_ = 0;
};

}  // namespace arbook
