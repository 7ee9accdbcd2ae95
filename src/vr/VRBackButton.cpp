/*
 * Handles a gaze click on a back button by resetting the screen's sleep setting and the experience
 * controller before leaving for sceneName. The scene load is passed to StereoVRHelper as a
 * continuation, so it waits for the fade and any warning; with no helper it runs at once.
 */
#include "vr/VRBackButton.h"

#include "gaze/GazeReticle.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Screen.h"
#include "shell/ScreenFade.h"
#include "tracking/ExperienceControl.h"
#include "vr/StereoVRHelper.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRBackButton, [](auto& t) {
    t.Field("sceneName", &VRBackButton::sceneName);
    t.Property("IsTriggered", &VRBackButton::IsTriggered, &VRBackButton::set_IsTriggered);
    t.Property("IsDisabled", &VRBackButton::IsDisabled, &VRBackButton::set_IsDisabled);
    t.Method("Clicked", &VRBackButton::Clicked);
});

void VRBackButton::Hovering() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void VRBackButton::Clicked() {
    Screen::set_sleepTimeout(SleepTimeout::SystemSetting);
    ExperienceControl::ClearController();
    if (ScreenFade* fade = ScreenFade::Instance()) fade->FadeIn();
    // Copies the name, so the delayed load does not depend on this button still existing.
    auto load = [scene = sceneName] { SceneManager::LoadScene(scene); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

}  // namespace arbook
