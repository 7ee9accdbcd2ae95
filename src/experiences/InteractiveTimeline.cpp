/*
 * Hands the page over to a timeline on a click and gives it back afterwards. The click checks for
 * an owning TimelineExperience, a progress record and a director, and only then turns off the
 * experiences on the owner's object, if asked to, and names the step. It starts the director with
 * a callback that turns those experiences on again, hides the item and resets the reticle.
 */
#include "experiences/InteractiveTimeline.h"

#include "experiences/RecordProgressHook.h"
#include "experiences/ReticleSwitch.h"
#include "experiences/TimelineExperience.h"
#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/timeline/TimelinePlayer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveTimeline, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("director", &InteractiveTimeline::director);
    t.Field("turnOffOtherExperiences", &InteractiveTimeline::turnOffOtherExperiences);
    t.Method("Enable", &InteractiveTimeline::Enable);
    t.Method("Disable", &InteractiveTimeline::Disable);
});

void InteractiveTimeline::Awake() { pageExperience = GetComponentInParent<TimelineExperience>(true); }

// An item without a parent is its own visible part.
SceneObject* InteractiveTimeline::Visible() {
    Transform* parent = transform()->parent();
    return parent ? parent->sceneObject() : sceneObject();
}

void InteractiveTimeline::Enable() { Visible()->SetActive(true); }

void InteractiveTimeline::Disable() { Visible()->SetActive(false); }

void InteractiveTimeline::ClickedBehavior() {
    auto* experience = dynamic_cast<TimelineExperience*>(pageExperience.get());
    const std::string name = "InteractiveTimeline on '" + sceneObject()->name() + "'";
    if (!experience) {
        Log::Error(name + " is not below a TimelineExperience: its click does nothing");
        return;
    }
    if (!RecordProgressHook::Find(*sceneObject())) {
        Log::Error(name + " has no RecordProgress: its click does nothing");
        return;
    }
    if (!director) {
        Log::Error(name + " has no director to play: its click does nothing");
        return;
    }
    // The turn-offs below run other components' code, which may take this item or its owner away,
    // so both are held by Ref and tested again after the loop.
    Ref<InteractiveTimeline> self(this);
    Ref<TimelineExperience> owner(experience);
    if (turnOffOtherExperiences)
        for (PageExperience* e : experience->GetComponents<PageExperience>()) e->TurnOffExperienceBehavior();
    if (!self || !owner) return;
    RecordProgressHook::SetFloaterProgress(*sceneObject());
    // The callback holds the owner and not this item, so the experiences can come back on even if
    // the item is gone by then.
    owner->PlayDirector(director.get(), [owner] {
        if (TimelineExperience* e = owner.get())
            for (PageExperience* p : e->GetComponents<PageExperience>()) p->TurnOnExperienceBehavior();
    });
    Disable();
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->Reset();
}

}  // namespace arbook
