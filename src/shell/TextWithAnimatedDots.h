#pragma once
// A text that cycles through no dot, one, two and three dots after its base text.

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"
#include "platform/ui/Text.h"

namespace arbook {

class TextWithAnimatedDots : public Component {
public:
    std::string baseText;
    float timeoutBetweenDots = 0.25f;
    int dotCount = 0;
    Ref<Text> textUI;  // on its own object, found when created

    void Awake() override;
    void Start() override;

private:
    Routine Animate();
};

}  // namespace arbook
