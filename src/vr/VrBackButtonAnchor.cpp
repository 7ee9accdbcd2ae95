/*
 * Floats a back button in front of the viewer by turning and moving an anchor whose first child is
 * that button. Awake settles which anchor is the live one and looks up the button;
 * ShowVRBackButton and HideVRBackButton then flip isShowing. Update eases the rotation only while
 * the button shows, whereas LateUpdate keeps the position on the camera either way.
 */
#include "vr/VrBackButtonAnchor.h"

#include "gaze/ReticleInteraction.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VrBackButtonAnchor, [](auto& t) {
    t.Field("centerOffset", &VrBackButtonAnchor::centerOffset);
    t.Field("distFromCam", &VrBackButtonAnchor::distFromCam);
    t.Field("smoothing", &VrBackButtonAnchor::smoothing);
    t.Field("followPosition", &VrBackButtonAnchor::followPosition);
    t.Field("backImage", &VrBackButtonAnchor::backImage);
    t.Method("HideVRBackButton", &VrBackButtonAnchor::HideVRBackButton);
});

void VrBackButtonAnchor::Awake() {
    // A duplicate returns before it touches instance, so the first anchor stays the live one.
    if (instance && instance.get() != this) {
        Destroy(sceneObject());
        return;
    }
    instance = this;
    Transform* self = transform();
    backButton = self->childCount() > 0 ? self->GetChild(0) : nullptr;
    reticleInteraction = backButton ? backButton->GetComponent<ReticleInteraction>() : nullptr;
    self->set_rotation(Quat::Euler(0, -1, 0));
    if (Image* image = backImage.get()) {
        image->set_color(Color(1, 1, 1, 0));
        // The tween's callback holds a Ref, not the raw pointer, because the image may be
        // destroyed during the two-second fade.
        Ref<Image> target(image);
        Tweens::Value(image->sceneObject(), 0.0f, 1.0f, kFadeInSeconds).OnUpdate([target](float a) {
            if (target) target->set_color(Color(1, 1, 1, a));
        });
    }
}

void VrBackButtonAnchor::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the live anchor.
    if (instance.get() == this) instance.reset();
}

void VrBackButtonAnchor::ShowVRBackButton(std::function<void()> ClickAction) {
    if (isShowing) {
        Log::Info("VrBackButton is already showing.");
        return;
    }
    isShowing = true;
    if (backButton) backButton->sceneObject()->SetActive(true);
    if (ReticleInteraction* button = reticleInteraction.get()) button->SetClickAction(std::move(ClickAction));
}

void VrBackButtonAnchor::HideVRBackButton() {
    // Lowering the flag is also what lets the next ShowVRBackButton through with a new action.
    isShowing = false;
    if (backButton) backButton->sceneObject()->SetActive(false);
}

void VrBackButtonAnchor::Update() {
    if (!isShowing) return;
    Transform* self = transform();
    // Only the heading is taken from the camera, so nodding or tilting the head does not drag the
    // button along. Without a camera the anchor keeps its own heading.
    const float yaw = cameraTransform ? cameraTransform->eulerAngles().y : self->eulerAngles().y;
    const Quaternion target = Quat::Euler(centerOffset, yaw, 0);
    // Covers a fraction of the remaining turn each frame: with smoothing 2 and a frame of 0.02
    // seconds, 4 percent.
    self->set_rotation(Quat::Lerp(self->rotation(), target, smoothing * Time::deltaTime()));
    if (backButton) backButton->set_localPosition(Vec3(0, 0, distFromCam));
}

void VrBackButtonAnchor::LateUpdate() {
    if (followPosition && cameraTransform) transform()->set_position(cameraTransform->position());
}

}  // namespace arbook
