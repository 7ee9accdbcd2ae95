#pragma once
// Something that loads a scene on the shared routine scheduler, so the load runs on whatever
// happens to the component that asked for it.

#include <functional>
#include <string>

#include "platform/content/SceneManager.h"
#include "platform/routines/Routine.h"

namespace arbook {

class SceneHolder {
public:
    virtual ~SceneHolder() = default;

    // Runs LoadRoutine with the same arguments on the routine scheduler.
    void Load(const std::string& scene, LoadSceneMode loadMode, std::function<void(float)> onUpdate,
              std::function<void()> onComplete);
    virtual void Unload() = 0;

protected:
    virtual Routine LoadRoutine(std::string scene, LoadSceneMode loadMode, std::function<void(float)> onUpdate,
                                std::function<void()> onComplete) = 0;
};

}  // namespace arbook
