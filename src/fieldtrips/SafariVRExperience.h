#pragma once
// The safari trip's driver: the music, the binoculars frame (mono mode only: a headset gives its
// own frame) and the back button. The animals perform on their own gaze.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class SafariVRExperience : public Component {
public:
    std::string arScene = "AR_Main";
    Ref<SceneObject> binocularsBorder;

    void Awake() override;
    void Start() override;

private:
    void Back();
};

}  // namespace arbook
