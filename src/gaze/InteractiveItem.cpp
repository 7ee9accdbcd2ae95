/*
 * Runs the subclass hooks behind the gaze calls and keeps the hover flag and the click cool-down
 * around them. Clicked starts a countdown that Update runs down with frame time.
 */
#include "gaze/InteractiveItem.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveItem, [](auto& t) {
    t.Field("pageExperience", &InteractiveItem::pageExperience);
    t.Property("IsTriggered", &InteractiveItem::IsTriggered, &InteractiveItem::set_IsTriggered);
    t.Property("IsDisabled", &InteractiveItem::IsDisabled, &InteractiveItem::set_IsDisabled);
    t.Field("delayTime", &InteractiveItem::delayTime);
    t.Method("Hovering", &InteractiveItem::Hovering);
    t.Method("EndHovering", &InteractiveItem::EndHovering);
    t.Method("Clicked", &InteractiveItem::Clicked);
    t.Method("TargetFound", &InteractiveItem::TargetFound);
    t.Method("TargetLost", &InteractiveItem::TargetLost);
});

void InteractiveItem::Hovering() {
    // The hook runs before the flag is set, so a subclass testing isHovering sees false on a
    // hover's first frame and true afterwards.
    HoveringBehavior();
    isHovering = true;
}

void InteractiveItem::EndHovering() {
    isHovering = false;
    EndHoveringBehavior();
}

void InteractiveItem::Clicked() {
    ClickedBehavior();
    delayTime = kClickCoolDown;
    set_IsDisabled(true);
}

void InteractiveItem::Update() {
    // MoveTowards stops at the target, so the remaining time doesn't drop below zero.
    delayTime = Mathf::MoveTowards(delayTime, 0.0f, Time::deltaTime());
    if (delayTime <= 0.0f) set_IsDisabled(false);
}

}  // namespace arbook
