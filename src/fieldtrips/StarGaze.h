#pragma once
// The night-sky trip's driver: the back button, the space ambience and the gaze reticle for the
// constellations; ExitScene, for the scene's controls, returns to the book.

#include <string>

#include "platform/core/Component.h"

namespace arbook {

class StarGaze : public Component {
public:
    std::string arScene = "AR_Main";

    void Start() override;
    void ExitScene();

    // The back action StarGaze and Starburst share: sounds fade, the screen fades, the book loads.
    static void FadeBackTo(const std::string& scene);
};

}  // namespace arbook
