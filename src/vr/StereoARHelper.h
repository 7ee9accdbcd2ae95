#pragma once
// The AR scene's cameras in headset mode: the AR camera draws into `arRenderTexture`, which the
// two-eye `stereoCameraRig` shows side by side; in mono and mixed mode the AR camera draws to the
// screen as it is and the rig stays off.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/AssetRef.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Camera;
class RenderTexture;

class StereoARHelper : public Component {
public:
    static constexpr int kWarningSeconds = 5;

    Ref<Camera> arCamera;
    AssetRef<RenderTexture> arRenderTexture;
    Ref<SceneObject> stereoCameraRig;
    Ref<SceneObject> vrWarning;

    void Awake() override;

    // Fades out, shows the headset warning in stereo, then runs `callback` (may be null); run it
    // on this component.
    Routine BackToMenu(std::function<void()> callback);
};

}  // namespace arbook
