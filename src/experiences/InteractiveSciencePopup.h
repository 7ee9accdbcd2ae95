#pragma once
// The science page's item: a click moves the presenter to its anchor and plays the science
// timeline. Losing the page puts the presenter back where it stood when the item was created;
// a reset stops the timeline and hides the presenter.

#include <memory>

#include "gaze/InteractiveItem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/timeline/TimelineAsset.h"
#include "platform/timeline/TimelinePlayer.h"

namespace arbook {

class InteractiveSciencePopup : public InteractiveItem {
public:
    // Handed over by the experience when it is created.
    Ref<TimelinePlayer> playableDirector;
    std::shared_ptr<TimelineAsset> playableAsset;
    Ref<Transform> professor;
    Ref<Transform> professorAnchor;
    // The presenter's world position when the item was created.
    Vec3 professorPositionOrig{0.0f};

    void Awake() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;
    void TargetLost() override;

    void InitPlayableAssets(TimelinePlayer* _playableDirector, std::shared_ptr<TimelineAsset> _playableAsset);
    void MoveToAnchor();
    void ResetToOrigin();
    void ResetExperience();
};

}  // namespace arbook
