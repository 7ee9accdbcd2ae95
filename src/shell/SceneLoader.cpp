/*
 * Checks scene names against the open book and loads scenes by one of two routes, the scene
 * manager or one shared addressable holder. LoadScene does not consult CheckInBuildList itself.
 */
#include "shell/SceneLoader.h"

#include "platform/content/Book.h"
#include "shell/ErrorBanner.h"

namespace arbook {

bool SceneLoader::CheckInBuildList(const std::string& scene) {
    const Book* book = SceneManager::book();
    // With no book open, any scene counts as missing and the message leaves out the project path.
    if (book && book->SceneIndex(scene) >= 0) return true;
    ErrorBanner::Report("The scene '" + scene + "' is not in this book's build list" +
                        (book ? " (" + book->root() + "/project.json)" : std::string()));
    return false;
}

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
