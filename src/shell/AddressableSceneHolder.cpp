#include "shell/AddressableSceneHolder.h"

#include "platform/content/addressables/Addressables.h"
#include "platform/core/Log.h"

namespace arbook {

void AddressableSceneHolder::Unload() {
    if (!handle.IsValid()) return;
    // A failed load holds nothing to unload; it is only let go.
    if (!handle.SceneResult()) {
        Addressables::Release(handle);
        return;
    }
    Addressables::UnloadSceneAsync(handle);
}

Routine AddressableSceneHolder::LoadRoutine(std::string sceneAddress, LoadSceneMode loadMode,
                                            std::function<void(float)> onUpdate, std::function<void()> onComplete) {
    Unload();
    Log::Info("Loading scene: " + sceneAddress);
    AsyncOperationHandle h = Addressables::LoadSceneAsync(sceneAddress, loadMode, true, 100);
    handle = h;
    for (;;) {
        if (h.IsDone()) {
            // A load that failed has logged its error; reporting it as finished would send the
            // caller on into a scene that is not there, so it stays waiting instead.
            if (h.Status() != AsyncOperationStatus::Succeeded) co_return;
            Log::Info("Finished Loading scene");
            if (Scene* s = h.SceneResult()) SceneManager::SetActiveScene(*s);
            if (onUpdate) onUpdate(1.0f);
            if (onComplete) onComplete();
            co_return;
        }
        if (onUpdate) onUpdate(h.PercentComplete());
        co_await NextFrame{};
    }
}

}  // namespace arbook
