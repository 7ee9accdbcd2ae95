/*
 * Plays one sound per item and brings the page back to idle afterwards. A click stops the page's
 * current sound, marks this item as playing, hides the outlines and starts PlayAudio, which waits
 * for the sound to end. Both that natural end and an early stop finish in TurnOffAudio, which
 * clears the state and shows the outlines again.
 */
#include "experiences/InteractiveAudio.h"

#include "experiences/AudioExperience.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveAudio, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Property("audioPlaying", &InteractiveAudio::audioPlaying, &InteractiveAudio::set_audioPlaying);
    t.Field("audioID", &InteractiveAudio::audioID);
    t.Field("audioExperience", &InteractiveAudio::audioExperience);
    t.Method("TurnOffAudio", &InteractiveAudio::TurnOffAudio);
});

void InteractiveAudio::Awake() {
    pageExperience = GetComponentInParent<AudioExperience>(true);
    // An item without children has no outline, and the code below allows for that.
    if (transform()->childCount() > 0) outline_ = transform()->GetChild(0)->sceneObject();
}

void InteractiveAudio::HoveringBehavior() {
    if (audioPlaying_) ReticleSwitch::Toggle(false);
}

void InteractiveAudio::EndHoveringBehavior() {
    ReticleSwitch::Toggle(true);
    if (!audioPlaying_) ReticleSwitch::ClearPreviousInteraction();
}

void InteractiveAudio::ClickedBehavior() {
    if (audioPlaying_) return;
    // Has to come before the flag is set, or this item would be turned off as well. It also has to
    // precede the outline hiding and Run below, since TurnOffAudio shows the outlines and kills
    // all scheduled routines.
    if (audioExperience) audioExperience->TurnOffCurrentAudio();
    audioPlaying_ = true;
    if (audioExperience) audioExperience->ManageAudioParticles(false);
    set_IsTriggered(true);
    ReticleSwitch::Toggle(false);
    RoutineScheduler::Instance().Run(PlayAudio(), this);
}

void InteractiveAudio::TargetLost() {
    TurnOffAudio();
    sceneObject()->SetActive(false);
}

void InteractiveAudio::SetAudioControl(AudioExperience* _audioControl) { audioExperience = _audioControl; }

Routine InteractiveAudio::PlayAudio() {
    // A copy held by the routine, so the wait follows the sound that was started even if audioID
    // changes meanwhile.
    const std::string id = audioID;
    AudioManager::PlayAttachedTo(id, transform());
    // The predicate holds a reference only: g++ 12 frees a temporary that owns memory wrongly
    // when it is destroyed inside co_await.
    co_await Until{[&id] { return !AudioManager::IsPlaying(id); }};
    Log::Info("Sound " + id + " of " + sceneObject()->name() + " ended");
    if (outline_) outline_->SetActive(true);
    audioPlaying_ = false;
    ReticleSwitch::Toggle(true);
    // While the gaze is still on the item this is left to EndHoveringBehavior, which does it once
    // the flag is clear.
    if (!isHovering) ReticleSwitch::ClearPreviousInteraction();
    // Kept last because it kills every scheduled routine, this one among them.
    TurnOffAudio();
}

void InteractiveAudio::TurnOffAudio() {
    audioPlaying_ = false;
    set_IsTriggered(false);
    RoutineScheduler::Instance().KillAll();
    AudioManager::Stop(audioID);
    if (outline_) {
        outline_->SetActive(true);
        if (audioExperience) audioExperience->ManageAudioParticles(true);
    }
}

}  // namespace arbook
