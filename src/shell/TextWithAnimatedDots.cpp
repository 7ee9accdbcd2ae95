/*
 * Cycles a label through zero to three trailing dots. Awake finds the text that Start's routine
 * then rewrites at each step; without one the count still runs on.
 */
#include "shell/TextWithAnimatedDots.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TextWithAnimatedDots, [](auto& t) {
    t.Field("baseText", &TextWithAnimatedDots::baseText);
    t.Field("timeoutBetweenDots", &TextWithAnimatedDots::timeoutBetweenDots);
    t.Field("dotCount", &TextWithAnimatedDots::dotCount);
});

void TextWithAnimatedDots::Awake() { textUI = GetComponent<Text>(); }

void TextWithAnimatedDots::Start() { StartRoutine(this, Animate()); }

Routine TextWithAnimatedDots::Animate() {
    static const std::string kDots = "...";
    for (;;) {
        if (Text* t = textUI.get())
            t->set_text(baseText + kDots.substr(0, size_t(std::clamp(dotCount, 0, 3))));
        // The remainder wraps the count after three: 2 goes to 3, and 3 goes to 0.
        dotCount = (dotCount + 1) % 4;
        co_await Seconds{timeoutBetweenDots};
    }
}

}  // namespace arbook
