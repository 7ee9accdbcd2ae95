/*
 * Plays clips for a scene object through the AudioService's mixer. Start turns the current fields
 * into one mixer voice tagged with this source as owner. Play and PlayDelayed keep that voice's id
 * in voice_, so later setters can reach it, while PlayOneShot drops the id. Stop and isPlaying go
 * by owner and so cover both kinds.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioService.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(AudioSource, [](auto& t) {
    t.Property("clip", &AudioSource::clip, &AudioSource::set_clip);
    t.Property("volume", &AudioSource::volume, &AudioSource::set_volume);
    t.Property("pitch", &AudioSource::pitch, &AudioSource::set_pitch);
    t.Property("loop", &AudioSource::loop, &AudioSource::set_loop);
    t.Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::set_playOnAwake);
    t.Property("spatial", &AudioSource::spatial, &AudioSource::set_spatial);
    t.Property("minDistance", &AudioSource::minDistance, &AudioSource::set_minDistance);
    t.Property("maxDistance", &AudioSource::maxDistance, &AudioSource::set_maxDistance);
    t.Method("Play", &AudioSource::Play);
    t.Method("PlayDelayed", &AudioSource::PlayDelayed);
    t.Method("Stop", &AudioSource::Stop);
});

// Looked up on each call; null when there is no current engine or it has no audio service. The
// setters then change only the field, which Start copies into the next voice.
AudioMixer* AudioSource::Mixer() const {
    auto* e = Engine::Current();
    if (!e) return nullptr;
    auto* s = e->FindService<AudioService>();
    return s ? &s->mixer() : nullptr;
}

void AudioSource::set_volume(float v) {
    volume_ = std::max(0.0f, v);
    if (auto* m = Mixer()) m->set_volume(voice_, volume_);
}

void AudioSource::set_pitch(float p) {
    pitch_ = p;
    if (auto* m = Mixer()) m->set_pitch(voice_, pitch_);
}

void AudioSource::set_loop(bool l) {
    loop_ = l;
    if (auto* m = Mixer()) m->set_loop(voice_, loop_);
}

VoiceId AudioSource::Start(const AudioClip* clip, float volume, float delay, double startSeconds) {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return 0;
    }
    auto* e = Engine::Current();
    if (!clip || !e) return 0;
    auto& service = e->Service<AudioService>();
    VoiceSettings s;
    s.samples = clip->data();
    s.owner = this;
    s.group = kSourceVoices;
    s.volume = volume;
    s.pitch = pitch_;
    s.loop = loop_ && clip == clip_.get();
    s.startSeconds = startSeconds;
    s.delaySeconds = std::max(0.0f, delay);
    // The spatial setters only store their values, so changes to these fields count from the next
    // start, unlike volume, pitch and loop.
    s.spatial = spatial_;
    s.position = transform()->position();
    s.minDistance = minDistance_;
    s.maxDistance = maxDistance_;
    VoiceId v = service.mixer().Play(std::move(s));
    // The position above is only where the voice begins; attaching keeps it on the transform and
    // ends it with the transform.
    if (spatial_) service.Attach(v, transform());
    return v;
}

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float delay) {
    // Stops by voice id, not by owner, so a restart leaves running one-shots alone.
    if (auto* m = Mixer()) m->Stop(voice_);
    voice_ = Start(clip_.get(), volume_, delay, startTime_);
    // The start position serves one start: after set_time(3) on a silent source, the first Play
    // begins at 3 seconds and the next at 0.
    startTime_ = 0.0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    Start(clip.get(), volume_ * volumeScale, 0.0f, 0.0);
}

void AudioSource::Stop() {
    if (auto* m = Mixer()) m->StopOwner(this);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    auto* m = Mixer();
    return m && m->IsPlayingOwner(this);
}

float AudioSource::time() const {
    auto* m = Mixer();
    if (m && m->IsSounding(voice_)) return static_cast<float>(m->time(voice_));
    return static_cast<float>(startTime_);
}

void AudioSource::set_time(float seconds) {
    auto* m = Mixer();
    if (m && m->IsSounding(voice_))
        m->set_time(voice_, seconds);
    else
        startTime_ = std::max(0.0f, seconds);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace arbook
