/*
 * Shows the reticle while the button is gazed at and loads the menu scene when it is clicked.
 * Awake looks up the anchor, through which EndHovering reaches the current page and decides
 * whether the reticle stays.
 */
#include "gaze/ARBackButton.h"

#include "gaze/GazeReticle.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Screen.h"
#include "shell/ScreenFade.h"
#include "tracking/ExperienceControl.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ARBackButton, [](auto& t) {
    t.Field("sceneName", &ARBackButton::sceneName);
    t.Method("Clicked", &ARBackButton::Clicked);
});

void ARBackButton::Awake() { arBackButtonAnchor = GetComponentInParent<ARBackButtonAnchor>(true); }

void ARBackButton::Hovering() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void ARBackButton::EndHovering() {
    if (ARBackButtonAnchor* anchor = arBackButtonAnchor.get())
        if (ExperienceControl* page = anchor->CurrentExperience.get();
            page && page->IntroPlayed() && page->usesReticle)
            return;
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(false);
}

void ARBackButton::Clicked() {
    Screen::set_sleepTimeout(SleepTimeout::SystemSetting);
    ExperienceControl::ClearController();
    // The load may run after the fade, so it carries its own copy of the name and does not depend
    // on the button.
    const std::string scene = sceneName;
    auto load = [scene] { SceneManager::LoadScene(scene, LoadSceneMode::Single); };
    // Without a screen fade the scene is loaded at once, so the button works either way.
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(load);
    else
        load();
}

}  // namespace arbook
