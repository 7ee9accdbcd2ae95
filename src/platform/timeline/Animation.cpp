/*
 * Plays clips on a scene object by handing them to a mixer, which holds all playback state. The
 * mixer is made by the first play or cross-fade; stopping, querying and advancing before that do
 * nothing. Enabling adds the component to the engine's timeline system and may start the default
 * clip, while disabling drops the playing states. The registration at the end exposes the same
 * operations to content by name.
 */
#include "platform/timeline/Animation.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/timeline/TimelineSystem.h"

namespace arbook {

AnimationMixer& Animation::Mixer() {
    if (!mixer_) mixer_ = std::make_unique<AnimationMixer>(sceneObject());
    return *mixer_;
}

std::shared_ptr<AnimationClip> Animation::GetClip(const std::string& name) const {
    // The default clip wins over a clip of the same name in the list; within the list the first
    // match wins, and null entries are skipped.
    if (clip && clip->name() == name) return clip;
    for (auto& c : clips)
        if (c && c->name() == name) return c;
    return nullptr;
}

bool Animation::Play() {
    if (!clip) return false;
    Mixer().Play(clip);
    return true;
}

bool Animation::Play(const std::string& name) {
    auto c = GetClip(name);
    if (!c) {
        Log::Warning("No animation clip '" + name + "' on '" + sceneObject()->name() + "'");
        return false;
    }
    Mixer().Play(c);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    auto c = GetClip(name);
    if (!c) {
        Log::Warning("No animation clip '" + name + "' on '" + sceneObject()->name() + "'");
        return;
    }
    Mixer().CrossFade(c, fadeLength);
}

void Animation::Stop() {
    if (mixer_) mixer_->Stop();
}

bool Animation::isPlaying() const { return mixer_ && mixer_->IsPlaying(); }
bool Animation::IsPlaying(const std::string& name) const { return mixer_ && mixer_->IsPlaying(name); }

void Animation::OnEnable() {
    if (auto* e = Engine::Current()) TimelineSystem::Of(*e).Add(this);
    // With the flag set, each enabling plays the default clip from its beginning, since disabling
    // has cleared the mixer. Without a default clip the false result is ignored.
    if (playAutomatically) Play();
}

void Animation::OnDisable() { Stop(); }

void Animation::Advance(float dt) {
    if (mixer_) mixer_->Advance(dt);
}

}  // namespace arbook

ARBOOK_REGISTER_COMPONENT(arbook::Animation, [](auto& t) {
    t.Field("clip", &arbook::Animation::clip);
    t.Field("clips", &arbook::Animation::clips);
    t.Field("playAutomatically", &arbook::Animation::playAutomatically);
    // Play is overloaded, so a lambda picks each version, and content calls the one taking a name
    // "PlayClip".
    t.Method("Play", [](arbook::Animation& a) { a.Play(); });
    t.Method("PlayClip", [](arbook::Animation& a, std::string name) { a.Play(name); });
    t.Method("CrossFade", [](arbook::Animation& a, std::string name, float fade) { a.CrossFade(name, fade); });
    t.Method("Stop", &arbook::Animation::Stop);
});
