/*
 * Leaves the menu for another scene or switches the viewing mode. GoToAR starts a routine that
 * shows the warning for five seconds, swaps it for the loading panel and then loads arScene.
 * LoadScene plays a sound and loads the named scene without a wait; both routes load only what the
 * build list contains.
 */
#include "shell/MainMenu.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "shell/DisplayModeHooks.h"
#include "shell/SceneLoader.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MainMenu, [](auto& t) {
    t.Field("arScene", &MainMenu::arScene);
    t.Field("loadingPanel", &MainMenu::loadingPanel);
    t.Field("arWarningPanel", &MainMenu::arWarningPanel);
    t.Method("GoToAR", &MainMenu::GoToAR);
    t.Method("LoadScene", &MainMenu::LoadScene);
    t.Method("SetMode", &MainMenu::SetMode);
});

void MainMenu::GoToAR() { StartRoutine(this, WarnThenLoad()); }

Routine MainMenu::WarnThenLoad() {
    if (arWarningPanel) arWarningPanel->SetActive(true);
    co_await Seconds{5.0f};
    if (arWarningPanel) arWarningPanel->SetActive(false);
    if (loadingPanel) loadingPanel->SetActive(true);
    if (SceneLoader::CheckInBuildList(arScene)) SceneManager::LoadScene(arScene, LoadSceneMode::Single);
}

void MainMenu::LoadScene(const std::string& sceneName) {
    if (AudioManager::IsPresent()) AudioManager::Play("Item1A");
    if (SceneLoader::CheckInBuildList(sceneName)) SceneManager::LoadScene(sceneName, LoadSceneMode::Single);
}

// Full screen and stereo are opposites, so true here turns stereo off and false turns it on.
void MainMenu::SetMode(bool fullScreen) { DisplayModeHooks::SetStereoMode(!fullScreen); }

}  // namespace arbook
