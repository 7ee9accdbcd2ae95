/*
 * Leads from a clicked item on a page into a VR scene. Awake finds the owning VRExperience, and a
 * click shuts down that object's experiences, hides the portal and passes on the scene name.
 */
#include "vr/InteractiveVR.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "vr/VRExperience.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveVR, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("vrScene", &InteractiveVR::vrScene);
    t.Field("outline", &InteractiveVR::outline);
    t.Field("icon", &InteractiveVR::icon);
    t.Method("Enable", &InteractiveVR::Enable);
    t.Method("Disable", &InteractiveVR::Disable);
});

void InteractiveVR::Awake() { pageExperience = GetComponentInParent<VRExperience>(true); }

void InteractiveVR::Enable() {
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(true);
}

void InteractiveVR::Disable() {
    if (auto* box = GetComponent<BoxCollider>()) box->set_enabled(false);
}

void InteractiveVR::ClickedBehavior() {
    // SetPageExperience accepts other kinds of experience; for those the click does nothing.
    auto* experience = dynamic_cast<VRExperience*>(pageExperience.get());
    if (!experience) return;
    // Turning the experiences off may destroy this one, so the reference is checked before the
    // pointer is used again.
    Ref<VRExperience> keep(experience);
    for (PageExperience* e : experience->GetComponents<PageExperience>()) e->TurnOffExperienceBehavior();
    sceneObject()->SetActive(false);
    if (!keep) return;
    experience->vrScene = vrScene;
    experience->TransitionToVR();
}

}  // namespace arbook
