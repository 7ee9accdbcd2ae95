#pragma once
// The floating back button of a VR scene. Its first child is the button (a gaze target with a
// ReticleInteraction); while shown, the anchor turns after the head's heading at `smoothing` per
// second, holding the button `distFromCam` ahead and `centerOffset` degrees below the horizon,
// and (with `followPosition`) moves with the camera. One per scene: a second destroys itself.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class Image;
class ReticleInteraction;
class Transform;

class VrBackButtonAnchor : public Component {
public:
    static constexpr float kFadeInSeconds = 2.0f;

    // The live anchor; cleared when it is destroyed.
    static inline Ref<VrBackButtonAnchor> instance;
    Ref<ReticleInteraction> reticleInteraction;
    // The transform of the shown camera rig (set by the scene's StereoVRHelper).
    Ref<Transform> cameraTransform;
    bool isShowing = false;
    float centerOffset = 25.0f;
    float distFromCam = 2.0f;
    float smoothing = 2.0f;
    bool followPosition = true;
    Ref<Image> backImage;
    Ref<Transform> backButton;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

    // Shows the button and makes its gaze click run `ClickAction`; refused while it shows.
    void ShowVRBackButton(std::function<void()> ClickAction);
    // Hides the button; its click action stays connected.
    void HideVRBackButton();
};

}  // namespace arbook
