#pragma once
// The gallery trip's driver: the back button, and the fade-in 1.2 seconds after the scene opens
// (the photos' timeline plays meanwhile behind the dark).

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class PolaroidVRExperience : public Component {
public:
    static constexpr float kFadeInDelay = 1.2f;

    bool backBtnTriggered = false;
    Ref<Component> videoPlayer;
    std::string arScene = "AR_Main";

    void Start() override;

private:
    Routine FadeInLater();
    void Back();
};

}  // namespace arbook
