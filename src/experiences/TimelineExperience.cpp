/*
 * Runs a page's timeline items from being offered to the end of their playback. Turning on either
 * clicks each item or enables it, depending on playImmediately and playedOnce. PlayDirector starts
 * a player and a routine that waits for it to stop, resets the experience and then runs the stored
 * completion. Losing the target cancels that routine, so an interrupted timeline does not count as
 * completed.
 */
#include "experiences/TimelineExperience.h"

#include "experiences/InteractiveTimeline.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/timeline/TimelinePlayer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TimelineExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("playImmediately", &TimelineExperience::playImmediately);
});

void TimelineExperience::Awake() {
    interactiveTimelines.clear();
    for (InteractiveTimeline* item : GetComponentsInChildren<InteractiveTimeline>(true))
        interactiveTimelines.emplace_back(item);
}

void TimelineExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    // A snapshot: a click plays a timeline, which may change what the page holds.
    const std::vector<Ref<InteractiveTimeline>> items = interactiveTimelines;
    for (const auto& item : items) {
        if (!item) continue;
        // playedOnce keeps the reset after a finished timeline from clicking the items again,
        // which would replay them without end; from then on they are just enabled.
        if (playImmediately && !playedOnce)
            item->Clicked();
        else
            item->Enable();
    }
}

void TimelineExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    for (const auto& model : models)
        if (model) model->sceneObject()->SetActive(false);
    for (const auto& item : interactiveTimelines)
        if (item) item->Disable();
}

void TimelineExperience::ResetExperienceBehavior() {
    TurnOffExperience();
    TurnOnExperience();
}

void TimelineExperience::TargetLostBehavior() {
    // The routine goes before the director is stopped: it takes a player that is no longer playing
    // as finished and would run the completion.
    StopRoutine(this, directorRoutine);
    directorRoutine = {};
    // Lets playImmediately take effect again at the next turn-on.
    playedOnce = false;
    if (TimelinePlayer* d = experienceDirector.get()) d->Stop();
    TurnOffExperience();
}

void TimelineExperience::PlayDirector(TimelinePlayer* director, std::function<void()> OnCompleteBehaviour) {
    OnComplete = std::move(OnCompleteBehaviour);
    experienceDirector = director;
    if (director) director->Play();
    directorRoutine = StartRoutine(this, DirectorComplete(director));
}

Routine TimelineExperience::DirectorComplete(Ref<TimelinePlayer> director) {
    // The Ref is a by-value parameter kept in the coroutine frame, so the predicate may refer to
    // it across suspensions. A null or destroyed player ends the wait just as a finished one does.
    co_await While{[&director] { return director && director->isPlaying(); }};
    // Set before the reset, because the turn-on it triggers reads this flag.
    playedOnce = true;
    ResetExperienceBehavior();
    // Taken before it runs: the completion may start the next timeline with a completion of its own.
    std::function<void()> done = std::move(OnComplete);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly, and before
    // the call, so that a completion stored during the call survives.
    OnComplete = nullptr;
    if (done) done();
}

}  // namespace arbook
