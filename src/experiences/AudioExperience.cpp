/*
 * Runs a page's sound items as a group. Awake collects them and Start hands each a reference back
 * to this experience, through which a clicked item stops the sound already playing and hides the
 * outlines. Turning the page on or off switches the reticle and the items together. Entries are
 * checked before use, so a missing item is skipped.
 */
#include "experiences/AudioExperience.h"

#include "experiences/InteractiveAudio.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(AudioExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Method("TurnOffCurrentAudio", &AudioExperience::TurnOffCurrentAudio);
    t.Method("ManageAudioParticles", &AudioExperience::ManageAudioParticles);
});

void AudioExperience::Awake() {
    audioArray.clear();
    for (InteractiveAudio* item : GetComponentsInChildren<InteractiveAudio>(true))
        audioArray.emplace_back(item);
}

void AudioExperience::Start() {
    for (auto& item : audioArray)
        if (item) item->SetAudioControl(this);
}

void AudioExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    for (auto& item : audioArray)
        if (item) item->sceneObject()->SetActive(true);
}

void AudioExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    // Stops the sound while its item is still active; the loop below then deactivates them all.
    TurnOffCurrentAudio();
    for (auto& item : audioArray)
        if (item) item->sceneObject()->SetActive(false);
}

void AudioExperience::ResetExperienceBehavior() { TurnOffCurrentAudio(); }

void AudioExperience::TargetLostBehavior() {
    ReticleSwitch::Toggle(false);
    for (auto& item : audioArray)
        if (item) item->TargetLost();
}

// Acts only on items flagged as playing, so an idle page is left untouched.
void AudioExperience::TurnOffCurrentAudio() {
    for (auto& item : audioArray)
        if (item && item->audioPlaying()) item->TurnOffAudio();
}

void AudioExperience::ManageAudioParticles(bool particleState) {
    for (auto& item : audioArray)
        if (item && item->outline()) item->outline()->SetActive(particleState);
}

}  // namespace arbook
