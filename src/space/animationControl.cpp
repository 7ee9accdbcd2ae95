/*
 * Passes a page's found and lost events on to controls that sit on other objects. The fields refer
 * to scene objects, and the component on each is looked up at every event instead of being cached,
 * so one added or removed in between is respected.
 */
#include "space/animationControl.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "space/managerControl.h"
#include "tracking/ExperienceControl.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(animationControl, [](auto& t) {
    t.Field("scientistManager", &animationControl::scientistManager);
    t.Field("managerController", &animationControl::managerController);
    t.Field("otherManagers", &animationControl::otherManagers);
    t.Method("TargetFound", &animationControl::TargetFound);
    t.Method("TargetLost", &animationControl::TargetLost);
});

namespace {
// Gives null both for an unset reference and for an object without the control, which lets the
// callers skip either case with one test.
ExperienceControl* ControlOf(const Ref<SceneObject>& o) {
    SceneObject* so = o.get();
    return so ? so->GetComponent<ExperienceControl>() : nullptr;
}
}  // namespace

void animationControl::TargetFound() {
    if (ExperienceControl* c = ControlOf(scientistManager)) c->TrackingFound();
    for (auto& other : otherManagers)
        if (ExperienceControl* c = ControlOf(other)) c->TrackingLost();
}

// The other managers get no call here; TargetFound is what sends them lost. The manager controller
// hands the loss on to the controls of its direct children.
void animationControl::TargetLost() {
    if (ExperienceControl* c = ControlOf(scientistManager)) c->TrackingLost();
    SceneObject* mc = managerController.get();
    if (auto* m = mc ? mc->GetComponent<managerControl>() : nullptr) m->TargetLost();
}

void animationControl::OnApplicationFocus(bool hasFocus) {
    Log::Info(std::string("Focus ") + (hasFocus ? "True" : "False"));
    if (AudioManager::IsPresent()) AudioManager::StopAll(0.0f);
}

}  // namespace arbook
