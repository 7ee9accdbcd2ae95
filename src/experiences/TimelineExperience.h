#pragma once
// A page whose items (InteractiveTimeline) each start an authored timeline. While one plays, the
// page's other experiences are off; when it ends, this experience is reset (content hidden, items
// offered again) and the item's completion switches the page's experiences back on. With
// `playImmediately` the first turn-on after the page was found plays the timelines at once.

#include <functional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/routines/Routine.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveTimeline;
class TimelinePlayer;

class TimelineExperience : public PageExperience {
public:
    // The timeline player started last.
    Ref<TimelinePlayer> experienceDirector;
    std::vector<Ref<InteractiveTimeline>> interactiveTimelines;
    RoutineHandle directorRoutine;
    std::function<void()> OnComplete;
    bool playImmediately = false;
    // A timeline of this experience has played to its end since the page was last lost.
    bool playedOnce = false;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    // Plays `director` and, once it has stopped playing, resets this experience and runs
    // `OnCompleteBehaviour` (once: a later PlayDirector replaces it).
    void PlayDirector(TimelinePlayer* director, std::function<void()> OnCompleteBehaviour);

private:
    Routine DirectorComplete(Ref<TimelinePlayer> director);
};

}  // namespace arbook
