#include "shell/SceneLoader.h"

namespace arbook {

AddressableSceneHolder& SceneLoader::currentAddressableScene() {
    static AddressableSceneHolder holder;
    return holder;
}

void SceneLoader::LoadScene(const std::string& scene, bool isAddressable) {
    if (isAddressable)
        currentAddressableScene().Load(scene, LoadSceneMode::Single, nullptr, nullptr);
    else
        SceneManager::LoadScene(scene, LoadSceneMode::Single);
}

}  // namespace arbook
