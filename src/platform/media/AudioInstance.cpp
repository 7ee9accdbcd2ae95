/*
 * Forwards each call to the mixer for the voices one play started, holding the mixer only weakly
 * so that a handle never keeps it alive. Changes go to every voice, while pitch, volume and time
 * are read from the first alone, so after an item started several voices the getters speak for
 * just that one.
 */
#include "platform/media/AudioInstance.h"

namespace arbook {

bool AudioInstance::IsPlaying() const {
    auto m = mixer_.lock();
    if (!m) return false;
    for (VoiceId v : voices_)
        if (m->IsPlaying(v)) return true;
    return false;
}

void AudioInstance::Stop(float fadeOut) {
    if (auto m = mixer_.lock())
        for (VoiceId v : voices_) m->Stop(v, fadeOut);
}

float AudioInstance::pitch() const {
    auto m = mixer_.lock();
    return m && !voices_.empty() ? m->pitch(voices_.front()) : 0.0f;
}

void AudioInstance::set_pitch(float pitch) {
    if (auto m = mixer_.lock())
        for (VoiceId v : voices_) m->set_pitch(v, pitch);
}

float AudioInstance::volume() const {
    auto m = mixer_.lock();
    return m && !voices_.empty() ? m->volume(voices_.front()) : 0.0f;
}

void AudioInstance::set_volume(float volume) {
    if (auto m = mixer_.lock())
        for (VoiceId v : voices_) m->set_volume(v, volume);
}

double AudioInstance::time() const {
    auto m = mixer_.lock();
    return m && !voices_.empty() ? m->time(voices_.front()) : 0.0;
}

}  // namespace arbook
