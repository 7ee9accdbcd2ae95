#include "vr/StereoVRHelper.h"

#include <memory>

#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineScheduler.h"
#include "shell/ScreenFade.h"
#include "tracking/ExperienceHooks.h"
#include "vr/VrBackButtonAnchor.h"
#include "vr/XRHelper.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(StereoVRHelper, [](auto& t) {
    t.Field("monoCamera", &StereoVRHelper::monoCamera);
    t.Field("stereoCamera", &StereoVRHelper::stereoCamera);
    t.Field("vrWarning", &StereoVRHelper::vrWarning);
    t.Field("playInEditor", &StereoVRHelper::playInEditor);
    t.Method("BackToMono", [](StereoVRHelper& h) { h.BackToMono(nullptr); });
});

// Experience control ignores tracking-found while a portal leads into VR.
const bool StereoVRHelper::hooked_ = (ExperienceHooks::transitioning = &StereoVRHelper::transitioning, true);

void StereoVRHelper::Awake() {
    Instance = this;
    const bool stereo = XRHelper::IsStereo();
    if (monoCamera) monoCamera->SetActive(!stereo);
    if (stereoCamera) stereoCamera->SetActive(stereo);
    mainCamera_ = stereo ? stereoCamera : monoCamera;
}

void StereoVRHelper::Start() {
    SceneObject* rig = XRHelper::IsStereo() ? stereoCamera.get() : monoCamera.get();
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
        anchor->cameraTransform = rig ? rig->transform() : nullptr;
    else
        Log::Warning("This VR scene has no VrBackButtonAnchor: the child cannot leave it by gaze");
    if (GazeReticle* reticle = GazeReticle::instance())
        reticle->ToggleOnOff(false);
    else
        Log::Warning("This VR scene has no GazeReticle: nothing in it can be chosen by gaze");
}

void StereoVRHelper::BackToMono(std::function<void()> callback) {
    auto& scheduler = RoutineScheduler::Instance();
    if (scheduler.IsRunning(returningHandle)) return;
    Ref<StereoVRHelper> self(this);
    const RoutineHandle handle = scheduler.Run(ReturningToMono(std::move(callback)));
    // A return with nothing to wait for has loaded the next scene already, this helper with it.
    if (self) returningHandle = handle;
}

Routine StereoVRHelper::ReturningToMono(std::function<void()> callback) {
    // The routine outlives this scene's objects: it keeps handles, not this component.
    Ref<SceneObject> warning = vrWarning;
    const bool showWarning = XRHelper::MixedMode || playInEditor;
    auto faded = std::make_shared<bool>(false);
    ScreenFade* fade = ScreenFade::Instance();
    if (fade && fade->isOpaque()) {
        // Already faded out (the scene's back button fades before it returns): fading out again
        // would first flash the scene back into view.
        *faded = true;
    } else if (fade) {
        fade->FadeOut([faded] { *faded = true; });
    } else {
        // Waiting for a fade that nobody plays would keep the child in this scene for ever.
        Log::Warning("This VR scene has no ScreenFade: leaving it without a fade");
        *faded = true;
    }
    // g++ 12 destroys a co_await temporary's captures twice: the wait holds a plain pointer.
    co_await Until{[f = faded.get()] { return *f; }};
    if (showWarning) {
        if (warning) warning->SetActive(true);
        co_await Seconds{kWarningSeconds};
    }
    if (callback) callback();
}

}  // namespace arbook
