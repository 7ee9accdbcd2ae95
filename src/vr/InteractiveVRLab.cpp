/*
 * Makes a lab portal on a page clickable by gaze. Awake finds the owning VRExperienceLab among the
 * parents, and a click switches off that page's experiences, gives the owner the scene name,
 * passes the lab data through the static handToLab and only then starts the transition. Enable and
 * Disable decide whether gaze can hit the portal, by switching its box collider.
 */
#include "vr/InteractiveVRLab.h"

#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "vr/VRExperienceLab.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveVRLab, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("labVRData", &InteractiveVRLab::labVRData);
    t.Field("vrScene", &InteractiveVRLab::vrScene);
    t.Field("outline", &InteractiveVRLab::outline);
    t.Method("Enable", &InteractiveVRLab::Enable);
    t.Method("Disable", &InteractiveVRLab::Disable);
});

void InteractiveVRLab::Awake() { pageExperience = GetComponentInParent<VRExperienceLab>(true); }

void InteractiveVRLab::Enable() {
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(true);
}

void InteractiveVRLab::Disable() {
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(false);
}

void InteractiveVRLab::HoveringBehavior() {
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void InteractiveVRLab::ClickedBehavior() {
    auto* experience = dynamic_cast<VRExperienceLab*>(pageExperience.get());
    if (!experience) return;
    // The calls below can take the experience away, so this handle is tested before the raw
    // pointer is used again.
    Ref<VRExperienceLab> keep(experience);
    for (PageExperience* e : experience->GetComponents<PageExperience>()) e->TurnOffExperienceBehavior();
    sceneObject()->SetActive(false);
    if (!keep) return;
    experience->vrScene = vrScene;
    if (handToLab) handToLab(labVRData);
    experience->TransitionToVR();
}

}  // namespace arbook
