#include "gaze/InteractiveEvent.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveEvent, [](auto& t) {
    t.template Base<InteractiveItem>();
    t.Field("onHoverStart", &InteractiveEvent::onHoverStart);
    t.Field("onClicked", &InteractiveEvent::onClicked);
});

void InteractiveEvent::Awake() { pageExperience = GetComponentInParent<PageExperience>(true); }

void InteractiveEvent::HoveringBehavior() {
    // Hovering runs every frame of a hover; the authored calls run on its first.
    if (!isHovering) onHoverStart.Invoke();
}

}  // namespace arbook
