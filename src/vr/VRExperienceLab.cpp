/*
 * Turns a page into an entrance to a VR scene. Awake gathers the portals below this object and
 * gives each a pointer back to it; turning the experience on or off then enables or disables them.
 * TransitionToVR takes the page's reticle and back button out of play, raises
 * StereoVRHelper::transitioning and hands over to VRTransition, first for the effect and then for
 * the entry.
 */
#include "vr/VRExperienceLab.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "tracking/ExperienceHooks.h"
#include "vr/InteractiveVRLab.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRTransition.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRExperienceLab, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Method("TransitionToVR", &VRExperienceLab::TransitionToVR);
});

void VRExperienceLab::Awake() {
    interactiveVRLab.clear();
    // The list is cleared first, so a second Awake does not enter portals twice.
    for (InteractiveVRLab* portal : GetComponentsInChildren<InteractiveVRLab>(true)) {
        portal->SetPageExperience(this);
        interactiveVRLab.emplace_back(portal);
    }
}

void VRExperienceLab::TurnOnExperienceBehavior() {
    for (auto& portal : interactiveVRLab)
        if (portal) portal->Enable();
    // The test is on the length of the list, not on live portals: a page whose portals were
    // destroyed after Awake still has entries and does not enter VR by itself.
    if (interactiveVRLab.empty()) TransitionToVR();
}

void VRExperienceLab::TurnOffExperienceBehavior() {
    ExperienceHooks::ToggleReticle(false);
    for (auto& portal : interactiveVRLab)
        if (portal) portal->Disable();
}

void VRExperienceLab::TargetLostBehavior() {
    VRTransition::DetachParticles();
    for (auto& portal : interactiveVRLab)
        if (portal) portal->TargetLost();
}

void VRExperienceLab::TransitionToVR() {
    AudioManager::Play("Vortex");
    ExperienceHooks::ToggleReticle(false);
    if (auto* particles = dynamic_cast<Component*>(ExperienceHooks::particles()))
        if (!particles->sceneObject()->activeSelf()) particles->sceneObject()->SetActive(true);
    if (IExperienceBackButton* back = ExperienceHooks::backButton()) back->DisconnectFromExperience();
    // Raised before the effect starts; VRTransition lowers it again just before the scene is
    // loaded.
    StereoVRHelper::transitioning = true;
    Ref<VRExperienceLab> self(this);
    VRTransition::PlayEffect([self] {
        // The effect takes time, so the experience is checked again when it ends. The scene name
        // is copied into the loader, which may run after a further fade and a countdown, when this
        // object may be gone.
        if (self) VRTransition::Enter(*self, [scene = self->vrScene] { SceneManager::LoadScene(scene); });
    });
}

}  // namespace arbook
