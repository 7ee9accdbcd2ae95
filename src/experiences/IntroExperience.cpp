/*
 * Hides the objects in the page's `models` list, directly on Awake and through a scheduled routine
 * after a target loss.
 */
#include "experiences/IntroExperience.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineScheduler.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(IntroExperience, [](auto& t) { t.Base(typeOf<PageExperience>); });

void IntroExperience::Awake() { HideContent(); }

void IntroExperience::TargetLostBehavior() { RoutineScheduler::Instance().Run(HideContentNextFrame(), this); }

void IntroExperience::HideContent() {
    for (auto& content : models)
        if (Transform* t = content.get()) t->sceneObject()->SetActive(false);
}

Routine IntroExperience::HideContentNextFrame() {
    // Waiting a frame puts the hiding behind the work still due in the frame of the loss.
    co_await NextFrame{};
    HideContent();
}

}  // namespace arbook
