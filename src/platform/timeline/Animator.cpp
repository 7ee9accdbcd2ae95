/*
 * Runs one entry clip and named triggers through a single mixer, built on first use. Enabling
 * registers with the timeline system and starts the entry clip, SetTrigger cross-fades to a
 * trigger's clip, and Advance moves the mixer and fades back to the entry clip when asked. The
 * playing_ pointer links the last two: it remembers which trigger may still need that return.
 */
#include "platform/timeline/Animator.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/timeline/TimelineSystem.h"

namespace arbook {

AnimationMixer& Animator::Mixer() {
    if (!mixer_) mixer_ = std::make_unique<AnimationMixer>(sceneObject());
    return *mixer_;
}

void Animator::SetTrigger(const std::string& name) {
    if (!isActiveAndEnabled()) return;
    for (auto& t : triggers)
        if (t.name == name) {
            // Points into the triggers vector, so the vector must not be reallocated while this is
            // set. With duplicate names the first trigger wins.
            playing_ = &t;
            Mixer().CrossFade(t.clip, t.fade);
            return;
        }
    Log::Warning("No animator trigger '" + name + "' on '" + sceneObject()->name() + "'");
}

bool Animator::IsPlaying(const std::string& clipName) const { return mixer_ && mixer_->IsPlaying(clipName); }

std::string Animator::currentClip() const {
    const AnimationClip* c = mixer_ ? mixer_->current() : nullptr;
    return c ? c->name() : std::string();
}

void Animator::OnEnable() {
    if (auto* e = Engine::Current()) TimelineSystem::Of(*e).Add(this);
    playing_ = nullptr;
    if (entry)
        Mixer().Play(entry);
    else if (mixer_)
        mixer_->Stop();
}

void Animator::OnDisable() {
    playing_ = nullptr;
    if (mixer_) mixer_->Stop();
}

void Animator::Advance(float dt) {
    if (!mixer_) return;
    mixer_->Advance(dt);
    // Tested after the mixer has advanced, so a clip that ends in this frame starts its return at
    // once.
    if (playing_ && playing_->returnToEntry && entry && !mixer_->IsPlaying(playing_->clip ? playing_->clip->name() : "")) {
        // Copied first, because the fade is read through the pointer cleared next.
        const float fade = playing_->fade;
        playing_ = nullptr;
        mixer_->CrossFade(entry, fade);
    }
}

}  // namespace arbook

ARBOOK_REGISTER_RECORD(arbook::AnimatorTrigger, [](auto& t) {
    t.Field("name", &arbook::AnimatorTrigger::name);
    t.Field("clip", &arbook::AnimatorTrigger::clip);
    t.Field("fade", &arbook::AnimatorTrigger::fade);
    t.Field("returnToEntry", &arbook::AnimatorTrigger::returnToEntry);
});
ARBOOK_REGISTER_COMPONENT(arbook::Animator, [](auto& t) {
    t.Field("entry", &arbook::Animator::entry);
    t.Field("triggers", &arbook::Animator::triggers);
    t.Method("SetTrigger", &arbook::Animator::SetTrigger);
});
