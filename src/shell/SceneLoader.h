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
};

}  // namespace arbook
