/*
 * Plays and stops one named sound, and also stops it when tracking is lost. Awake subscribes
 * StopAudio for its own scene object and keeps the returned unsubscribe function, which OnDestroy
 * calls.
 */
#include "shell/LoopingBackgoundAudio.h"

#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioManager.h"
#include "shell/TrackingLostHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LoopingBackgoundAudio, [](auto& t) {
    t.Field("audioName", &LoopingBackgoundAudio::audioName);
    t.Field("fadeOutTime", &LoopingBackgoundAudio::fadeOutTime);
    t.Method("PlayAudio", &LoopingBackgoundAudio::PlayAudio);
    t.Method("StopAudio", &LoopingBackgoundAudio::StopAudio);
});

void LoopingBackgoundAudio::Awake() {
    // The callback tests this Ref first, so a call that comes after the component has gone does
    // nothing.
    Ref<LoopingBackgoundAudio> self(this);
    unsubscribe_ = TrackingLostHooks::Subscribe(sceneObject(), [self] {
        if (self) self->StopAudio();
    });
}

void LoopingBackgoundAudio::OnDestroy() {
    // An empty function means there is no subscription to undo.
    if (auto unsubscribe = std::move(unsubscribe_)) unsubscribe();
}

void LoopingBackgoundAudio::PlayAudio() {
    if (AudioManager::IsPresent()) AudioManager::Play(audioName);
}

void LoopingBackgoundAudio::StopAudio() {
    if (AudioManager::IsPresent()) AudioManager::Stop(audioName, fadeOutTime);
}

}  // namespace arbook
