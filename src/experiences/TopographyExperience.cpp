/*
 * Shows a page's models together with an optional timeline, and offers that timeline sound
 * operations. Turning off and losing the target both silence audio, kill the shared scheduler's
 * routines and hide the models; they differ in stopping or pausing the sequence. Volume changes
 * are tweened on the audio item looked up by name.
 */
#include "experiences/TopographyExperience.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TopographyExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("ambiance", &TopographyExperience::ambiance);
    t.Field("ding", &TopographyExperience::ding);
    t.Field("changeTime", &TopographyExperience::changeTime);
    t.Field("experience", &TopographyExperience::experience);
    t.Method("PlayAmbiance", &TopographyExperience::PlayAmbiance);
    t.Method("Ding", &TopographyExperience::Ding);
    t.Method("ChangeAmbianceVolume", &TopographyExperience::ChangeAmbianceVolume);
    t.Method("VolumeOverTime", &TopographyExperience::VolumeOverTime);
});

void TopographyExperience::ShowModels(bool on) {
    // Empty entries in the list are skipped.
    for (auto& m : models)
        if (m) m->sceneObject()->SetActive(on);
}

void TopographyExperience::TurnOnExperienceBehavior() {
    ShowModels(true);
    // Plays from wherever the sequence was left: paused by a lost target, or stopped by a
    // turn-off.
    if (TimelinePlayer* p = experience.get()) p->Play();
}

void TopographyExperience::TurnOffExperienceBehavior() {
    RoutineScheduler::Instance().KillAll();
    if (AudioManager::IsPresent()) AudioManager::StopAll();
    if (TimelinePlayer* p = experience.get()) p->Stop();
    ShowModels(false);
}

void TopographyExperience::ResetExperienceBehavior() {
    // Goes through the turn-off, so the sequence is stopped and not merely paused before it is
    // played again.
    TurnOffExperience();
    TurnOnExperience();
}

void TopographyExperience::TargetLostBehavior() {
    RoutineScheduler::Instance().KillAll();
    if (AudioManager::IsPresent()) AudioManager::StopAll();
    if (TimelinePlayer* p = experience.get()) p->Pause();
    ShowModels(false);
}

void TopographyExperience::PlayAmbiance() {
    // The check keeps repeated timeline events from layering a second copy of the loop over the
    // first.
    if (!AudioManager::IsPlaying(ambiance)) AudioManager::Play(ambiance);
}

void TopographyExperience::Ding(float pitch) {
    AudioInstance playing = AudioManager::Play(ding);
    // The pitch is set on the instance just started, so each chime can have its own.
    playing.set_pitch(pitch);
}

void TopographyExperience::ChangeAmbianceVolume(float volume) { VolumeOverTime(volume, ambiance); }

void TopographyExperience::VolumeOverTime(float volume, std::string audioName) {
    // Looks up the item, not a playing instance, and an unknown name ends in a warning with
    // nothing changed.
    std::shared_ptr<AudioItem> item = AudioManager::GetAudioItem(audioName);
    if (!item) {
        Log::Warning("TopographyExperience on '" + TypeRegistry::DisplayName(*this) + "': no audio item \"" +
                     audioName + "\" to change the volume of");
        return;
    }
    // Starts from the item's present volume: at 1.0, a request for 0.3 with changeTime 2 runs from
    // 1.0 to 0.3 in two seconds. The callback holds the shared pointer by value, which keeps the
    // item alive until the tween is done.
    Tweens::Value(sceneObject(), item->volume(), volume, changeTime).OnUpdate([item](float v) {
        item->set_volume(v);
    });
}

}  // namespace arbook
