#pragma once
// Loads a scene plainly by name or through the addressable content loader, keeping exactly one
// addressable scene loaded.

#include <string>

#include "shell/AddressableSceneHolder.h"

namespace arbook {

class SceneLoader {
public:
    // Created once, when first used; lives for the whole run.
    static AddressableSceneHolder& currentAddressableScene();

    static void LoadScene(const std::string& scene, bool isAddressable);

    // Whether `scene` (a name or a path) is in the open book's build list; when it is not, the
    // error is reported on the screen and in the log.
    static bool CheckInBuildList(const std::string& scene);
};

}  // namespace arbook
