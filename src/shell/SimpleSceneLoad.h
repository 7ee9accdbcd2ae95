#pragma once
// Scene moves for scene controls: at once, or after the screen has faded out.

#include <string>

#include "platform/core/Component.h"

namespace arbook {

class SimpleSceneLoad : public Component {
public:
    void LoadScene(const std::string& sceneName);
    void LoadSceneFadeOut(const std::string& sceneName);
};

}  // namespace arbook
