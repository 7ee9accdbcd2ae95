/*
 * Moves one model item between idle and playing. A click turns off the model the experience
 * currently shows, marks this one as playing and scales it in. The end of that tween starts the
 * narration routine and records the step, and the end of the narration leads back to idle through
 * TurnOffModel, which a lost target also uses. The playing flag blocks repeated clicks and steers
 * the reticle, while the tween id lets a turn-off stop a pending grow-in.
 */
#include "experiences/InteractiveModel.h"

#include "experiences/ModelExperience.h"
#include "experiences/RecordProgressHook.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveModel, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Property("modelPlaying", &InteractiveModel::modelPlaying, &InteractiveModel::set_modelPlaying);
    t.Field("model", &InteractiveModel::model);
    t.Field("spin", &InteractiveModel::spin);
    t.Field("secondsPerRevolution", &InteractiveModel::secondsPerRevolution);
    t.Field("scaleInTime", &InteractiveModel::scaleInTime);
    t.Field("audioID", &InteractiveModel::audioID);
    t.Field("modelExperience", &InteractiveModel::modelExperience);
    t.Method("TurnOffModel", &InteractiveModel::TurnOffModel);
});

void InteractiveModel::Awake() {
    pageExperience = GetComponentInParent<ModelExperience>(true);
    // Taken before a click can set the scale to 0. Each grow-in uses it as its goal, so one that
    // was interrupted does not make the next one smaller.
    if (model) scale = model->transform()->localScale();
    if (transform()->childCount() > 0) outline_ = transform()->GetChild(0)->sceneObject();
}

void InteractiveModel::HoveringBehavior() {
    if (modelPlaying_) ReticleSwitch::Toggle(false);
}

void InteractiveModel::EndHoveringBehavior() {
    ReticleSwitch::Toggle(true);
    if (!modelPlaying_) ReticleSwitch::ClearPreviousInteraction();
}

void InteractiveModel::ClickedBehavior() {
    if (modelPlaying_) return;
    // Must come before this item takes the playing state and starts its routines: TurnOffModel
    // kills everything on the scheduler, so reaching it later would also stop the spin started
    // below.
    if (modelExperience) modelExperience->TurnOffCurrentModel();
    modelPlaying_ = true;
    if (modelExperience) modelExperience->ManageModelParticles(false);
    set_IsTriggered(true);
    ReticleSwitch::Toggle(false);

    SceneObject* shown = model.get();
    if (!shown) return;
    shown->SetActive(true);
    shown->transform()->set_localScale(Vec3(0.0f));
    // An earlier spin leaves the model at whatever angle it had reached, so each showing starts
    // unrotated.
    shown->transform()->set_localRotation(Quat::identity);
    if (spin) RoutineScheduler::Instance().Run(RotateModel(), this);
    Ref<InteractiveModel> self(this);
    scaleTween_ = Tweens::Scale(shown, scale, scaleInTime)
                      .SetEase(Ease::OutBack)
                      .OnComplete([self] {
                          if (InteractiveModel* item = self.get()) item->GrowInComplete();
                      })
                      .id();
}

void InteractiveModel::GrowInComplete() {
    // Cleared before PlayModel starts, because that routine ends in TurnOffModel, which would
    // otherwise cancel a tween that is already over.
    scaleTween_ = 0;
    Log::Info("Model " + sceneObject()->name() + " grew in");
    RoutineScheduler::Instance().Run(PlayModel(), this);
    RecordProgressHook::RegisterStepCompletion(*sceneObject());
}

void InteractiveModel::TargetLost() {
    TurnOffModel();
    sceneObject()->SetActive(false);
}

void InteractiveModel::SetModelControl(ModelExperience* _modelControl) { modelExperience = _modelControl; }

Routine InteractiveModel::PlayModel() {
    // The copy lives in the routine across its suspensions, so the predicate's reference stays
    // valid and the wait follows the clip that was started even if audioID changes.
    const std::string id = audioID;
    AudioManager::Play(id);
    // The predicate holds a reference only: g++ 12 frees a temporary that owns memory wrongly
    // when it is destroyed inside co_await.
    co_await Until{[&id] { return !AudioManager::IsPlaying(id); }};
    Log::Info("Narration " + id + " of " + sceneObject()->name() + " ended");
    if (outline_) outline_->SetActive(true);
    modelPlaying_ = false;
    ReticleSwitch::Toggle(true);
    // If the gaze is still on the item, this is left to EndHoveringBehavior, which clears it
    // because modelPlaying_ is now false.
    if (!isHovering) ReticleSwitch::ClearPreviousInteraction();
    // Keep this last: it kills every routine on the scheduler, and this is one of them.
    TurnOffModel();
}

// Has no end of its own and turns the model until the scheduler kills it. With a period of 2
// seconds the rate is 180 degrees per second, so a frame of 0.02 seconds turns it by 3.6 degrees.
Routine InteractiveModel::RotateModel() {
    for (;;) {
        // A zero or negative period would turn by an infinite angle; such a model stands still.
        if (SceneObject* shown = model.get(); shown && secondsPerRevolution > 0.0f)
            shown->transform()->Rotate(Vectors::up, 360.0f / secondsPerRevolution * Time::deltaTime(),
                                       Space::Self);
        co_await NextFrame{};
    }
}

void InteractiveModel::TurnOffModel() {
    modelPlaying_ = false;
    set_IsTriggered(false);
    // A grow-in still running would otherwise complete on the hidden model, start its narration
    // and record the step although the child never saw it.
    if (scaleTween_ != 0) {
        Tweens::Cancel(scaleTween_);
        scaleTween_ = 0;
    }
    RoutineScheduler::Instance().KillAll();
    AudioManager::Stop(audioID);
    if (model) model->SetActive(false);
    if (outline_) {
        outline_->SetActive(true);
        if (modelExperience) modelExperience->ManageModelParticles(true);
    }
}

}  // namespace arbook
