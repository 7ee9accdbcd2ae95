#pragma once
// The Moon trip's driver: the back button, the space ambience, the gaze reticle and, after
// `timeBeforeVO`, the description. Its back button fades out and loads the book straight away.

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class MoonWalk : public Component {
public:
    std::string arScene = "AR_Main";
    float timeBeforeVO = 0;

    void Start() override;

private:
    Routine Flow();
    void Back();
};

}  // namespace arbook
