/*
 * Gathers the portals below a page, switches them on and off with the experience, and turns a
 * chosen video into a scene change. PlayVideo carries the change: it turns the page off, raises
 * the process-wide StereoVRHelper::transitioning, and leaves the rest to a callback given to the
 * effect. That callback stores the yaw, hands over the path and only then enters, so both are in
 * place before Scene360 loads.
 */
#include "vr/VideoExperience360.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/media/AudioManager.h"
#include "shell/SceneLoader.h"
#include "tracking/ExperienceHooks.h"
#include "vr/GyroController.h"
#include "vr/InteractiveVideo360.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRTransition.h"
#include "vr/Video360SceneManager.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VideoExperience360, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("Scene360", &VideoExperience360::Scene360);
    t.Field("GoStraightToVR", &VideoExperience360::GoStraightToVR);
    t.Method("PlayVideo", &VideoExperience360::PlayVideo);
});

void VideoExperience360::Awake() {
    // Emptied first, so a repeated Awake rebuilds the list instead of adding each portal twice.
    interactiveVideo360.clear();
    for (InteractiveVideo360* portal : GetComponentsInChildren<InteractiveVideo360>(true)) {
        portal->SetPageExperience(this);
        interactiveVideo360.emplace_back(portal);
    }
}

void VideoExperience360::TurnOnExperienceBehavior() {
    ExperienceHooks::ToggleReticle(true);
    for (auto& portal : interactiveVideo360) {
        if (!portal) continue;
        portal->Enable();
        if (GoStraightToVR) portal->Clicked();
    }
}

void VideoExperience360::TurnOffExperienceBehavior() {
    ExperienceHooks::ToggleReticle(false);
    for (auto& portal : interactiveVideo360)
        if (portal) portal->Disable();
}

void VideoExperience360::TargetLostBehavior() {
    ExperienceHooks::ToggleReticle(false);
    VRTransition::DetachParticles();
    TurnOffExperienceBehavior();
}

void VideoExperience360::PlayVideo(const std::string& videoPath) {
    if (StereoVRHelper::transitioning) {
        Log::Info("A transition into VR is under way: the 360 video \"" + videoPath + "\" is not started");
        return;
    }
    // Turning the experiences off may destroy this object; the Ref then reads null and the check
    // after the loop stops before any member is touched.
    Ref<VideoExperience360> self(this);
    for (PageExperience* e : GetComponents<PageExperience>()) e->TurnOffExperienceBehavior();
    if (!self) return;
    ExperienceHooks::ToggleReticle(false);
    AudioManager::Play("Vortex");
    // Raised only after the last early return; a return with the flag set would leave later videos
    // refused.
    StereoVRHelper::transitioning = true;
    if (IExperienceBackButton* back = ExperienceHooks::backButton()) back->DisconnectFromExperience();
    // Path and yaw are copied, so the callback depends neither on the caller's string nor on a
    // later change of CorrectiveRotation.
    VRTransition::PlayEffect([self, videoPath, yaw = CorrectiveRotation] {
        VideoExperience360* e = self.get();
        if (!e) {
            // The page went with its scene: nothing is left to enter the video from.
            StereoVRHelper::transitioning = false;
            return;
        }
        GyroController::correctiveRotation = yaw;
        Video360SceneManager::HandOver(videoPath);
        VRTransition::Enter(*e, [scene = e->Scene360] { SceneLoader::LoadScene(scene, false); });
    });
}

}  // namespace arbook
