#pragma once
// Present once in every VR scene: it shows the mono or the stereo camera rig for the display
// mode, and it is the way back to the book: BackToMono fades out, shows the headset warning
// where one is due, and hands over to the caller's continuation, which loads the AR scene.
// `transitioning` is raised by the page portals while they lead into VR, and tracking-found is
// ignored while it is set.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class StereoVRHelper : public Component {
public:
    // Seconds the headset warning shows on the way back.
    static constexpr float kWarningSeconds = 5.0f;

    Ref<SceneObject> monoCamera;
    Ref<SceneObject> stereoCamera;
    Ref<SceneObject> vrWarning;
    static inline bool transitioning = false;
    // The most recently created helper; not cleared when it goes (a destroyed one reads as null).
    static inline Ref<StereoVRHelper> Instance;
    // Show the headset warning on the way back in every mode, not only in mixed mode.
    bool playInEditor = true;
    RoutineHandle returningHandle;

    // Whichever rig this scene shows.
    SceneObject* mainCamera() const { return mainCamera_.get(); }

    void Awake() override;
    void Start() override;

    // Starts the way back; `callback` (may be null) runs once the screen is opaque and any
    // warning is over. Refused while a return runs: only the first callback runs.
    void BackToMono(std::function<void()> callback);

private:
    Routine ReturningToMono(std::function<void()> callback);
    Ref<SceneObject> mainCamera_;
    static const bool hooked_;
};

}  // namespace arbook
