/*
 * Carries a page over into VR in two steps that the experiences chain by callback: PlayEffect
 * covers the screen, then Enter loads the scene, either directly or by way of the warning screen
 * and its countdown. Both ways lower StereoVRHelper::transitioning immediately before the load.
 * Where there is no ScreenFade, the fades are skipped and their callbacks run at once, so the
 * chain still reaches its end.
 */
#include "vr/VRTransition.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/tween/Tweens.h"
#include "shell/ScreenFade.h"
#include "tracking/ExperienceHooks.h"
#include "tracking/PageExperience.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRWarningScreen.h"
#include "vr/XRHelper.h"

namespace arbook {

namespace {

void FadeOut(std::function<void()> then) {
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(std::move(then));
    else
        then();
}

void FadeIn(std::function<void()> then) {
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeIn(std::move(then));
    else
        then();
}

Routine Countdown(Ref<VRWarningScreen> warning, std::function<void()> load) {
    if (VRWarningScreen* w = warning.get()) {
        w->StartCountdown();
        // A warning screen destroyed during the wait also ends it, so the load is not held up by a
        // flag nobody can set any more.
        co_await Until{[&warning] { return !warning || warning->finished; }};
    }
    FadeOut([load] {
        // Lowered only after the fade-out, so the whole countdown still counts as part of the
        // transition.
        StereoVRHelper::transitioning = false;
        load();
    });
}

}  // namespace

void VRTransition::PlayEffect(std::function<void()> onFaded) {
    if (IExperienceParticles* particles = ExperienceHooks::particles())
        particles->TransitionEffect(std::move(onFaded));
    else
        FadeOut(std::move(onFaded));
}

void VRTransition::Enter(PageExperience& experience, std::function<void()> load) {
    auto* warning = dynamic_cast<VRWarningScreen*>(experience.vrWarningScreen.get());
    // The warning needs both mixed mode and a screen of the right type; a null reference or
    // another component type gives a null cast and takes the direct way.
    if (!XRHelper::MixedMode || !warning) {
        if (XRHelper::MixedMode)
            Log::Warning("This page has no VRWarningScreen: entering VR without the headset warning");
        StereoVRHelper::transitioning = false;
        load();
        return;
    }
    // Switched on while the screen is still covered, so the fade-in reveals the warning rather
    // than the page.
    warning->sceneObject()->SetActive(true);
    // The fade-in outlasts this call, so both objects are held by Ref instead of by reference and
    // pointer.
    Ref<PageExperience> owner(&experience);
    Ref<VRWarningScreen> screen(warning);
    FadeIn([owner, screen, load] {
        // The experience runs the wait; one that is switched off leaves it to the scheduler.
        PageExperience* e = owner.get();
        if (e && e->isActiveAndEnabled())
            StartRoutine(e, Countdown(screen, load));
        else
            RoutineScheduler::Instance().Run(Countdown(screen, load));
    });
}

void VRTransition::DetachParticles() {
    IExperienceParticles* particles = ExperienceHooks::particles();
    if (!particles) return;
    // The particle interface has no scene object of its own, hence the cast. Its tweens are
    // cancelled before the effect is told to disconnect.
    if (auto* component = dynamic_cast<Component*>(particles)) Tweens::Cancel(component->sceneObject());
    particles->DisconnectFromExperience();
}

}  // namespace arbook
