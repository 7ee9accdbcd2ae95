/*
 * Hands the derived class's LoadRoutine to the shared scheduler, moving both callbacks into the
 * routine.
 */
#include "shell/SceneHolder.h"

#include "platform/routines/RoutineScheduler.h"

namespace arbook {

void SceneHolder::Load(const std::string& scene, LoadSceneMode loadMode, std::function<void(float)> onUpdate,
                       std::function<void()> onComplete) {
    RoutineScheduler::Instance().Run(LoadRoutine(scene, loadMode, std::move(onUpdate), std::move(onComplete)));
}

}  // namespace arbook
