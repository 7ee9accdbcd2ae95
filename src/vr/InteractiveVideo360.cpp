/*
 * Sends a gazed-at page portal's video and yaw to the VideoExperience360 that owns it, which does
 * the playing. SetPageExperience must have run before a click can do anything, since without an
 * owner the click is dropped. Enable and Disable switch the box collider that makes the portal a
 * gaze target.
 */
#include "vr/InteractiveVideo360.h"

#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "vr/StereoVRHelper.h"
#include "vr/VideoExperience360.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveVideo360, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("videoPath", &InteractiveVideo360::videoPath);
    t.Field("outline", &InteractiveVideo360::outline);
    t.Field("icon", &InteractiveVideo360::icon);
    t.Field("correctiveRotation", &InteractiveVideo360::correctiveRotation);
    t.Method("Enable", &InteractiveVideo360::Enable);
    t.Method("Disable", &InteractiveVideo360::Disable);
});

// The same owner is kept twice: typed, so that a click can call PlayVideo without a cast, and as
// the general page experience.
void InteractiveVideo360::SetPageExperience(VideoExperience360* experience) {
    videoExperience = experience;
    pageExperience = experience;
}

void InteractiveVideo360::Enable() {
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(true);
}

void InteractiveVideo360::Disable() {
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(false);
}

void InteractiveVideo360::HoveringBehavior() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void InteractiveVideo360::ClickedBehavior() {
    VideoExperience360* experience = videoExperience.get();
    // A transition under way keeps the yaw of the portal that began it.
    if (!experience || StereoVRHelper::transitioning) return;
    // The yaw goes in before PlayVideo, so it is already set for whatever that call starts at
    // once.
    experience->CorrectiveRotation = correctiveRotation;
    experience->PlayVideo(videoPath);
}

}  // namespace arbook
