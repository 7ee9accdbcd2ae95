#pragma once
// A page item that plays a timeline: its click switches the page's other experiences off
// (`turnOffOtherExperiences`), names its step for the progress record, plays `director` through
// the TimelineExperience above it, and hides itself until the timeline has ended, when the page's
// experiences come back on. Its visible part is its parent object, which Enable and Disable
// show and hide. It needs a RecordProgress on its object and a director: a click on an item
// without them is refused with an error, before anything on the page changes.

#include "gaze/InteractiveItem.h"
#include "platform/core/Object.h"

namespace arbook {

class TimelinePlayer;

class InteractiveTimeline : public InteractiveItem {
public:
    Ref<TimelinePlayer> director;
    bool turnOffOtherExperiences = true;

    void Awake() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;

    void Enable();
    void Disable();

private:
    SceneObject* Visible();
};

}  // namespace arbook
