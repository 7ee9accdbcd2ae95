/*
 * Sets the viewing mode and moves from the menu to another scene. SelectMode chooses the headset
 * and goes on to GoToAR, which starts a timed routine ending in an asynchronous load of arScene.
 * LoadScene takes any listed scene and lets the ScreenFade, if there is one, darken the screen
 * before the load.
 */
#include "shell/MainMenuManager.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Screen.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "shell/DisplayModeHooks.h"
#include "shell/SceneLoader.h"
#include "shell/ScreenFade.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MainMenuManager, [](auto& t) {
    t.Field("arScene", &MainMenuManager::arScene);
    t.Field("vrLoadingPanel", &MainMenuManager::vrLoadingPanel);
    t.Field("loadingPanel", &MainMenuManager::loadingPanel);
    t.Field("modePanel", &MainMenuManager::modePanel);
    t.Field("maxPhoneDiagonal", &MainMenuManager::maxPhoneDiagonal);
    t.Field("image", &MainMenuManager::image);
    t.Field("vrImage", &MainMenuManager::vrImage);
    t.Field("arLoading", &MainMenuManager::arLoading);
    t.Field("vrLoadingLeft", &MainMenuManager::vrLoadingLeft);
    t.Field("vrLoadingRight", &MainMenuManager::vrLoadingRight);
    t.Method("GoToAR", &MainMenuManager::GoToAR);
    t.Method("LoadScene", &MainMenuManager::LoadScene);
    // The casts pick one overload each; both are registered under the same name and differ only in
    // whether they take an argument.
    t.Method("SetMode", static_cast<void (MainMenuManager::*)(bool)>(&MainMenuManager::SetMode));
    t.Method("SetMode", static_cast<void (MainMenuManager::*)()>(&MainMenuManager::SetMode));
    t.Method("SelectMode", &MainMenuManager::SelectMode);
});

namespace {

// The headset loading panel's eight waits (12 seconds): time to put the phone in the headset.
constexpr float kHeadsetWaits[] = {0.5f, 2.5f, 0.5f, 2.5f, 0.5f, 2.5f, 0.5f, 2.5f};

}  // namespace

// The flag is static, so it outlives each menu object: the first Start finds it false and only
// sets it, and the next one finds it true and fades in.
void MainMenuManager::Start() {
    if (fadeInOnStart)
        if (ScreenFade* fade = ScreenFade::Instance()) fade->FadeIn();
    fadeInOnStart = true;
}

void MainMenuManager::SetMode(bool headset) {
    // Mixed mode is cleared for both values, so a mixed mode chosen earlier does not carry over to
    // the phone screen or the plain headset.
    DisplayModeHooks::SetMixedMode(false);
    DisplayModeHooks::SetStereoMode(headset);
}

void MainMenuManager::SetMode() {
    DisplayModeHooks::SetStereoMode(true);
    DisplayModeHooks::SetMixedMode(true);
}

void MainMenuManager::SelectMode() {
    SetMode(true);
    GoToAR();
}

void MainMenuManager::GoToAR() {
    Screen::set_sleepTimeout(SleepTimeout::NeverSleep);
    Input::gyro().enabled = false;
    Input::gyro().enabled = true;
    // LoadAR takes the name by value, so the routine keeps its own copy through the waits.
    StartRoutine(this, LoadAR(arScene));
}

Routine MainMenuManager::LoadAR(std::string scene) {
    co_await NextFrame{};
    if (vrLoadingPanel) vrLoadingPanel->SetActive(true);
    for (float s : kHeadsetWaits) co_await Seconds{s};
    if (SceneLoader::CheckInBuildList(scene)) SceneManager::LoadSceneAsync(scene, LoadSceneMode::Single);
}

void MainMenuManager::LoadScene(const std::string& sceneName) {
    if (AudioManager::IsPresent()) AudioManager::Play("Item1A");
    // A scene that is not in the book is reported before the screen goes dark, not after.
    if (!SceneLoader::CheckInBuildList(sceneName)) return;
    ScreenFade* fade = ScreenFade::Instance();
    if (!fade) {
        SceneManager::LoadScene(sceneName, LoadSceneMode::Single);
        return;
    }
    // The name is captured by value because the fade finishes after this call has returned.
    fade->FadeOut([sceneName] { SceneManager::LoadScene(sceneName, LoadSceneMode::Single); });
}

}  // namespace arbook
