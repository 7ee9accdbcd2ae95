/*
 * Gives the trip drivers one set of steps for leaving a scene. The calls hold no state: each looks
 * up the current back button anchor, fade, stereo helper or audio library when it runs. The two
 * that take a continuation run it directly when their part is absent, so the caller's next step
 * still happens.
 */
#include "fieldtrips/FieldTripExit.h"

#include "experiences/RecordProgressHook.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "shell/ScreenFade.h"
#include "vr/StereoVRHelper.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

std::string FieldTripExit::Describe(const Component& c) {
    // The component's own type name comes first, then the registry's. An object-less component
    // shows as '?', so a message can still be built, such as "CaveVRDrip on 'Drip'".
    std::string type = c.typeName();
    if (type.empty())
        if (const TypeInfo* info = TypeRegistry::FindFor(c)) type = info->name;
    return type + " on '" + (c.sceneObject() ? c.sceneObject()->name() : std::string("?")) + "'";
}

void FieldTripExit::ShowBackButton(const Component& owner, std::function<void()> action) {
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
        anchor->ShowVRBackButton(std::move(action));
    else
        Log::Warning(Describe(owner) + ": the scene has no VrBackButtonAnchor to show its back button on");
}

void FieldTripExit::HideBackButton() {
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) anchor->HideVRBackButton();
}

void FieldTripExit::DeactivateAnchor() {
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
        anchor->sceneObject()->SetActive(false);
}

// Without a fade, `then` runs before this call returns, so callers must have their state ready
// beforehand. An empty `then` is skipped in that case.
void FieldTripExit::FadeOutThen(std::function<void()> then) {
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(std::move(then));
    else if (then)
        then();
}

void FieldTripExit::Load(const std::string& scene) { SceneManager::LoadScene(scene); }

void FieldTripExit::BackToMonoThenLoad(const std::string& scene) {
    // Holds its own copy of the scene name, because the helper may run it after the caller's
    // string is gone.
    auto load = [scene] { Load(scene); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

void FieldTripExit::StopAllAudioIfPresent(float fadeOut) {
    if (AudioManager::IsPresent()) AudioManager::StopAll(fadeOut);
}

float FieldTripExit::EntryFadeSeconds() {
    ScreenFade* fade = ScreenFade::Instance();
    // With a fadeTime of 1 and a timeBeforeFadeIn of 0.5 the result is 1.5 seconds.
    return fade ? fade->fadeTime + fade->timeBeforeFadeIn : 0.0f;
}

// Does not look at how the trip ended; the callers check their back button flag first.
void FieldTripExit::RecordCompletion() { RecordProgressHook::TriggerSave(); }

}  // namespace arbook
