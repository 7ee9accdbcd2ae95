/*
 * Shows and hides the picture frames of a VR scene and leads from a chosen frame into the 360
 * video scene. PlayVideo takes the clip itself, not an address, and passes it on through the
 * effect's callback. The callback stores the yaw and hands over the clip before it asks for the
 * scene, because the scene's start relies on what was left for it.
 */
#include "vr/VideoExperienceVR360.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "shell/SceneLoader.h"
#include "tracking/ExperienceHooks.h"
#include "vr/GyroController.h"
#include "vr/InteractiveVideoVR360.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRTransition.h"
#include "vr/Video360SceneManager.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VideoExperienceVR360, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("Scene360", &VideoExperienceVR360::Scene360);
});

void VideoExperienceVR360::Awake() {
    interactiveVideo360.clear();
    for (InteractiveVideoVR360* portal : GetComponentsInChildren<InteractiveVideoVR360>(true)) {
        portal->SetPageExperience(this);
        interactiveVideo360.emplace_back(portal);
    }
}

void VideoExperienceVR360::TurnOnExperienceBehavior() {
    ExperienceHooks::ToggleReticle(true);
    for (auto& portal : interactiveVideo360)
        if (portal) portal->sceneObject()->SetActive(true);
}

void VideoExperienceVR360::TurnOffExperienceBehavior() {
    ExperienceHooks::ToggleReticle(false);
    // Here a frame's whole scene object is deactivated, so its picture disappears along with its
    // gaze target.
    for (auto& portal : interactiveVideo360)
        if (portal) portal->sceneObject()->SetActive(false);
}

void VideoExperienceVR360::TargetLostBehavior() {
    ExperienceHooks::ToggleReticle(false);
    VRTransition::DetachParticles();
    TurnOffExperienceBehavior();
}

void VideoExperienceVR360::PlayVideo(std::shared_ptr<VideoClip> videoClip) {
    if (StereoVRHelper::transitioning) {
        Log::Info("A transition is under way: this frame's 360 video is not started");
        return;
    }
    Ref<VideoExperienceVR360> self(this);
    for (PageExperience* e : GetComponents<PageExperience>()) e->TurnOffExperienceBehavior();
    // One of the experiences just turned off may have taken this object with it; nothing has been
    // started yet, so returning leaves no flag behind.
    if (!self) return;
    ExperienceHooks::ToggleReticle(false);
    AudioManager::Play("Vortex");
    StereoVRHelper::transitioning = true;
    const float yaw = CorrectiveRotation;
    // Everything needed is captured by value and the component is not, so the callback can finish
    // even if this object is gone by then.
    VRTransition::PlayEffect([yaw, clip = std::move(videoClip), scene = Scene360] {
        GyroController::correctiveRotation = yaw;
        Video360SceneManager::HandOver(clip);
        // Lowered before the load is requested, so the flag does not stay raised into the next
        // scene.
        StereoVRHelper::transitioning = false;
        SceneLoader::LoadScene(scene, false);
    });
}

}  // namespace arbook
