#pragma once
// Holds the one scene loaded by address: each new load first unloads the previous one.

#include "platform/content/addressables/AsyncOperationHandle.h"
#include "shell/SceneHolder.h"

namespace arbook {

class AddressableSceneHolder : public SceneHolder {
public:
    AsyncOperationHandle handle;

    // Unloads the held scene asynchronously (not awaited); the handle is released when done.
    void Unload() override;

protected:
    Routine LoadRoutine(std::string sceneAddress, LoadSceneMode loadMode, std::function<void(float)> onUpdate,
                        std::function<void()> onComplete) override;
};

}  // namespace arbook
