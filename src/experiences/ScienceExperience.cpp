/*
 * Passes the page's lifecycle calls on to one popup found among its children. Awake looks the
 * popup up once and hands it the timeline player and asset, so it has to run before the other
 * calls; without a popup each of them does nothing. Turning the page on or off just switches the
 * popup's object, while reset and tracking changes go to the popup's own methods.
 */
#include "experiences/ScienceExperience.h"

#include "experiences/InteractiveSciencePopup.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ScienceExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("playableDirector", &ScienceExperience::playableDirector);
    t.Field("scienceTimeline", &ScienceExperience::scienceTimeline);
});

void ScienceExperience::Awake() {
    sciencePopup = GetComponentInChildren<InteractiveSciencePopup>(true);
    if (sciencePopup) sciencePopup->InitPlayableAssets(playableDirector.get(), scienceTimeline);
}

void ScienceExperience::TurnOnExperienceBehavior() {
    if (sciencePopup) sciencePopup->sceneObject()->SetActive(true);
}

void ScienceExperience::TurnOffExperienceBehavior() {
    if (sciencePopup) sciencePopup->sceneObject()->SetActive(false);
}

void ScienceExperience::ResetExperienceBehavior() {
    if (sciencePopup) sciencePopup->ResetExperience();
}

void ScienceExperience::TargetFoundBehavior() {
    if (sciencePopup) sciencePopup->TargetFound();
}

void ScienceExperience::TargetLostBehavior() {
    if (sciencePopup) sciencePopup->TargetLost();
}

}  // namespace arbook
