/*
 * Leads a page into its VR scene, through portals or directly. Awake collects the child portals
 * and makes itself their owner; turning the experience on enables them, or starts the transition
 * when there are none. TransitionToVR then chains the effect, VRTransition::Enter and the scene
 * load through callbacks.
 */
#include "vr/VRExperience.h"

#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioManager.h"
#include "shell/SceneLoader.h"
#include "tracking/ExperienceHooks.h"
#include "vr/InteractiveVR.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRTransition.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("vrScene", &VRExperience::vrScene);
    t.Field("sceneAddressable", &VRExperience::sceneAddressable);
    t.Method("TransitionToVR", &VRExperience::TransitionToVR);
});

void VRExperience::Awake() {
    // Emptied first, so a repeated Awake does not list a portal twice.
    interactiveVR.clear();
    for (InteractiveVR* portal : GetComponentsInChildren<InteractiveVR>(true)) {
        portal->SetPageExperience(this);
        interactiveVR.emplace_back(portal);
    }
}

void VRExperience::TurnOnExperienceBehavior() {
    for (auto& portal : interactiveVR)
        if (portal) portal->Enable();
    // Destroyed portals still count as entries here, so only a page that had none at Awake goes
    // straight to VR.
    if (interactiveVR.empty()) TransitionToVR();
}

void VRExperience::TurnOffExperienceBehavior() {
    ExperienceHooks::ToggleReticle(false);
    for (auto& portal : interactiveVR)
        if (portal) portal->Disable();
}

void VRExperience::TargetLostBehavior() {
    VRTransition::DetachParticles();
    for (auto& portal : interactiveVR)
        if (portal) portal->TargetLost();
}

void VRExperience::TransitionToVR() {
    AudioManager::Play("Vortex");
    // Raised before the effect begins, so tracking-found is ignored for the whole way into VR.
    StereoVRHelper::transitioning = true;
    ExperienceHooks::ToggleReticle(false);
    if (IExperienceBackButton* back = ExperienceHooks::backButton()) back->DisconnectFromExperience();
    // Each callback may run after this page is gone, so each tests the handle before going on.
    Ref<VRExperience> self(this);
    VRTransition::PlayEffect([self] {
        if (self)
            VRTransition::Enter(*self, [self] {
                if (self) self->LoadVRScene();
            });
    });
}

void VRExperience::LoadVRScene() { SceneLoader::LoadScene(vrScene, sceneAddressable); }

}  // namespace arbook
