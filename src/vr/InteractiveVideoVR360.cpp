/*
 * Runs a picture frame that starts a 360 video when clicked by gaze. Whoever sets the frame up
 * gives it an owner, a clip, a title and a thumbnail; hovering only recolours the outline. A click
 * passes yaw and clip to the owning VideoExperienceVR360, then moves the shared particle effect in
 * front of the frame.
 */
#include "vr/InteractiveVideoVR360.h"

#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tracking/ParticleManager.h"
#include "vr/StereoVRHelper.h"
#include "vr/VideoExperienceVR360.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveVideoVR360, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("videoClip", &InteractiveVideoVR360::videoClip);
    t.Field("CorrectiveRotation", &InteractiveVideoVR360::CorrectiveRotation);
    t.Field("title", &InteractiveVideoVR360::title);
    t.Field("outline", &InteractiveVideoVR360::outline);
    t.Field("uiThumbnail", &InteractiveVideoVR360::uiThumbnail);
    t.Method("SetTitle", &InteractiveVideoVR360::SetTitle);
});

void InteractiveVideoVR360::SetPageExperience(VideoExperienceVR360* experience) {
    videoExperience = experience;
    pageExperience = experience;
}

void InteractiveVideoVR360::HoveringBehavior() {
    if (Image* o = outline.get()) o->set_color(Color(1, 1, 1, 1));
}

void InteractiveVideoVR360::EndHoveringBehavior() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
    // Zero alpha hides the outline while its object stays active, so the next hover only has to
    // set the colour.
    if (Image* o = outline.get()) o->set_color(Color(0, 0, 0, 0));
}

void InteractiveVideoVR360::ClickedBehavior() {
    VideoExperienceVR360* experience = videoExperience.get();
    // A transition under way keeps the yaw and the vortex of the frame that began it.
    if (!experience || StereoVRHelper::transitioning) return;
    experience->CorrectiveRotation = CorrectiveRotation;
    // PlayVideo may destroy this frame, and the transform is still needed after it.
    Ref<InteractiveVideoVR360> self(this);
    experience->PlayVideo(videoClip);
    if (!self) return;
    // The vortex opens at the frame, facing out of it.
    if (ParticleManager* particles = ParticleManager::Instance.get()) {
        // The forward vector has length one, so the vortex sits one unit ahead: a frame at (0, 1,
        // 4) facing (0, 0, -1) puts it at (0, 1, 3).
        const Vec3 forward = transform()->forward();
        particles->transform()->set_position(transform()->position() + forward);
        particles->transform()->set_rotation(Quat::LookRotation(forward));
    }
}

void InteractiveVideoVR360::SetThumbnail(std::shared_ptr<Sprite> sprite) {
    Image* thumbnail = uiThumbnail.get();
    // The sprite has to be tested before the move below, which leaves it empty.
    if (!sprite && thumbnail) thumbnail->sceneObject()->SetActive(false);
    if (thumbnail) thumbnail->sprite = std::move(sprite);
}

void InteractiveVideoVR360::SetTitle(const std::string& word) {
    if (Text* t = title.get()) t->set_text(word);
}

}  // namespace arbook
