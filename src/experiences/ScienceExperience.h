#pragma once
// The science page: its one item moves a presenter character to an anchor and plays the page's
// timeline. It leaves the reticle alone.

#include <memory>

#include "platform/core/Object.h"
#include "platform/timeline/TimelineAsset.h"
#include "platform/timeline/TimelinePlayer.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveSciencePopup;

class ScienceExperience : public PageExperience {
public:
    Ref<TimelinePlayer> playableDirector;
    std::shared_ptr<TimelineAsset> scienceTimeline;
    // The first InteractiveSciencePopup below this object, inactive ones included.
    Ref<InteractiveSciencePopup> sciencePopup;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override;
    void TargetLostBehavior() override;
};

}  // namespace arbook
