#pragma once
// The gaze item of a coloring page. Selecting it captures the child's coloring from the camera
// image (RegionCapture) and grows the model that wears it out of the page with a whoosh; once
// grown, the page's authored sequence (`experience`) runs, and when it reports that it is over
// (SetFinished) the page resets so the child can color more and capture again.

#include "gaze/InteractiveItem.h"
#include "platform/content/AuthoredEvent.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/routines/Routine.h"

namespace arbook {

class ColoringExperience;
class RegionCapture;

class InteractiveColoringPage : public InteractiveItem {
public:
    static constexpr const char* kWhooshAudio = "whistling-deploy-woosh";
    static constexpr float kGrowSeconds = 3.0f;

    // Disabled when the item is created, enabled only around a capture.
    Ref<Camera> renderCamera;
    // The model that shows the captured coloring; optional.
    Ref<SceneObject> targetObject;
    Ref<RegionCapture> regionCapture;
    Ref<ColoringExperience> pageManager;
    // The page's sequence, raised once the model has grown in.
    AuthoredEvent experience;
    // Shown while the page can be selected.
    Ref<SceneObject> outline;

    bool finished() const { return finished_; }
    // The running grow-in tween (0 when none) and delay routine.
    int id() const { return id_; }
    RoutineHandle handle() const { return handle_; }

    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetLost() override;

    // For the page's sequence: it is over (never cleared), and hide the model.
    void SetFinished() { finished_ = true; }
    void TurnOffTarget();
    // The capture, on the item's own runner: at the end of the click's frame.
    Routine GetImage();
    // Two frames, the sequence, then the reset once `finished`.
    Routine ExperienceDelay();

private:
    void GrowInComplete();

    bool finished_ = false;
    RoutineHandle handle_;
    int id_ = 0;
};

}  // namespace arbook
