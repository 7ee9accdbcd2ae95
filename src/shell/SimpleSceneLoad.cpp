/*
 * Loads a scene by name, at once or after a fade-out. LoadSceneFadeOut gives the load to the live
 * ScreenFade as its completion callback, or falls back to LoadScene when there is none.
 */
#include "shell/SimpleSceneLoad.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "shell/ScreenFade.h"

namespace arbook {

void SimpleSceneLoad::LoadScene(const std::string& sceneName) { SceneManager::LoadScene(sceneName, LoadSceneMode::Single); }

void SimpleSceneLoad::LoadSceneFadeOut(const std::string& sceneName) {
    ScreenFade* fade = ScreenFade::Instance();
    if (!fade) {
        // Without a fade in the scene the move still happens, only without the fade.
        Log::Warning("No ScreenFade in the scene; loading " + sceneName + " without a fade");
        LoadScene(sceneName);
        return;
    }
    // Captures only a copy of the name, so the load does not depend on this component still
    // existing when the fade ends.
    fade->FadeOut([sceneName] { SceneManager::LoadScene(sceneName, LoadSceneMode::Single); });
}

ARBOOK_REGISTER_COMPONENT(SimpleSceneLoad, [](auto& t) {
    t.Method("LoadScene", &SimpleSceneLoad::LoadScene);
    t.Method("LoadSceneFadeOut", &SimpleSceneLoad::LoadSceneFadeOut);
});

}  // namespace arbook
