/*
 * Places a presenter and plays a timeline when the item is clicked. The player and asset have to
 * arrive through InitPlayableAssets first; without a player, a click still moves the presenter and
 * switches the reticle off but plays nothing. Undoing comes in two forms: a lost target returns
 * the presenter to its remembered position, while ResetExperience stops the player and hides the
 * presenter.
 */
#include "experiences/InteractiveSciencePopup.h"

#include "experiences/ReticleSwitch.h"
#include "experiences/ScienceExperience.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveSciencePopup, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("professor", &InteractiveSciencePopup::professor);
    t.Field("professorAnchor", &InteractiveSciencePopup::professorAnchor);
    t.Method("MoveToAnchor", &InteractiveSciencePopup::MoveToAnchor);
    t.Method("ResetToOrigin", &InteractiveSciencePopup::ResetToOrigin);
    t.Method("ResetExperience", &InteractiveSciencePopup::ResetExperience);
});

void InteractiveSciencePopup::Awake() {
    pageExperience = GetComponentInParent<ScienceExperience>(true);
    // Has to be read before the first MoveToAnchor, which overwrites the position that
    // ResetToOrigin restores.
    if (professor) professorPositionOrig = professor->position();
}

void InteractiveSciencePopup::ClickedBehavior() {
    MoveToAnchor();
    if (TimelinePlayer* director = playableDirector.get()) {
        // Assigned on each click before Play, so the player runs this item's timeline whatever it
        // held before.
        director->set_asset(playableAsset);
        director->Play();
    }
    ReticleSwitch::Toggle(false);
}

void InteractiveSciencePopup::TargetLost() {
    StopAllRoutines(this);
    ResetToOrigin();
}

void InteractiveSciencePopup::InitPlayableAssets(TimelinePlayer* _playableDirector,
                                                 std::shared_ptr<TimelineAsset> _playableAsset) {
    playableDirector = _playableDirector;
    playableAsset = std::move(_playableAsset);
}

void InteractiveSciencePopup::MoveToAnchor() {
    if (professor && professorAnchor) professor->set_position(professorAnchor->position());
}

void InteractiveSciencePopup::ResetToOrigin() {
    if (professor) professor->set_position(professorPositionOrig);
}

void InteractiveSciencePopup::ResetExperience() {
    StopAllRoutines(this);
    if (TimelinePlayer* director = playableDirector.get()) director->Stop();
    if (professor) professor->sceneObject()->SetActive(false);
}

}  // namespace arbook
