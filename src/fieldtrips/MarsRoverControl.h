#pragma once
// The Mars trip's driver: the back button, the space ambience and, after `timeBeforeVO`, the
// description. When the drive is over (OnComplete, bound in the scene to the route's end) the trip
// starts again `timeAfterVO` seconds later; a negative `timeAfterVO` takes the child back to the
// book instead.

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class MarsRoverControl : public Component {
public:
    std::string arScene = "AR_Main";
    float timeBeforeVO = 0;
    float timeAfterVO = 0;

    void Start() override;
    // The drive is complete.
    void OnComplete();

private:
    Routine Flow();
    Routine Restart();
    void Back();
};

}  // namespace arbook
