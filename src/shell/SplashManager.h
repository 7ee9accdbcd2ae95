#pragma once
// The start scene's splash: the permission gate, the cloud connection and the device's display
// density, then the splash fades out and the next scene loads.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"
#include "platform/ui/Graphic.h"
#include "shell/PermissionsDisclaimer.h"

namespace arbook {

class SplashManager : public Component {
public:
    Ref<PermissionsDisclaimer> disclaimer;
    Ref<Graphic> fade;  // the overlay whose opacity is tweened
    std::string scene;
    Ref<SceneObject> errorText;  // shown when storage access is missing at the move on

    void Start() override;

private:
    Routine Splash();
    Routine FadeToOpaque();
    Routine MoveOn();
    void TweenFade(float to, float seconds);
};

}  // namespace arbook
