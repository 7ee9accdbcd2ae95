#pragma once
// A gaze item whose hover and click run authored calls, so a book can make anything selectable
// in JSON alone (the demo book's page items).

#include "gaze/InteractiveItem.h"
#include "platform/content/AuthoredEvent.h"

namespace arbook {

class InteractiveEvent : public InteractiveItem {
public:
    AuthoredEvent onHoverStart;
    AuthoredEvent onClicked;

    // Belongs to the experience on its object or the nearest parent.
    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override { onClicked.Invoke(); }
};

}  // namespace arbook
