#pragma once
// The main menu's moves: the viewing mode (phone screen, headset, or headset with the phone's
// screen), the click sound, and the faded load of the AR scene or of any scene a control names.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class MainMenuManager : public Component {
public:
    std::string arScene;
    Ref<SceneObject> vrLoadingPanel;
    // False at app start; from the first menu visit on, the menu fades in when it opens.
    static inline bool fadeInOnStart = false;
    // Authored, not consulted.
    Ref<SceneObject> loadingPanel, modePanel, image, vrImage, arLoading, vrLoadingLeft, vrLoadingRight;
    float maxPhoneDiagonal = 6.9f;

    void Start() override;

    void GoToAR();
    void LoadScene(const std::string& sceneName);
    void SetMode(bool headset);
    // Headset with the phone's screen (mixed mode).
    void SetMode();
    void SelectMode();

private:
    Routine LoadAR(std::string scene);
};

}  // namespace arbook
