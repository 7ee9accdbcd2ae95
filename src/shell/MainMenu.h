#pragma once
// The simpler menu: a warning before the AR scene, a mode switch and plain loads.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class MainMenu : public Component {
public:
    std::string arScene;
    Ref<SceneObject> loadingPanel;
    Ref<SceneObject> arWarningPanel;

    void GoToAR();
    void LoadScene(const std::string& sceneName);
    void SetMode(bool fullScreen);

private:
    Routine WarnThenLoad();
};

}  // namespace arbook
