/*
 * Lets one safari animal at a time perform when it is gazed at. The click set up in Awake leads to
 * Trigger, which claims the static currentSafariVRAnimal slot and starts two independent routines,
 * Sounds and Performance. Sounds gives the slot back when the guide's line is over; Performance
 * never touches it. If another animal is triggered first, FadeOut stops both routines here.
 */
#include "fieldtrips/SafariVRAnimal.h"

#include <algorithm>

#include "fieldtrips/FieldTripExit.h"
#include "gaze/ReticleInteraction.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/timeline/Animation.h"
#include "platform/timeline/AnimationClip.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SafariVRAnimal, [](auto& t) {
    t.Field("animalAudioDelay", &SafariVRAnimal::animalAudioDelay);
    t.Field("animalAudio", &SafariVRAnimal::animalAudio);
    t.Field("guideAudioDelay", &SafariVRAnimal::guideAudioDelay);
    t.Field("guideAudio", &SafariVRAnimal::guideAudio);
    t.Field("animalAnimation", &SafariVRAnimal::animalAnimation);
    t.Field("idleAnimationClip", &SafariVRAnimal::idleAnimationClip);
    t.Field("activeAnimationClips", &SafariVRAnimal::activeAnimationClips);
    t.Method("Trigger", &SafariVRAnimal::Trigger);
    t.Check([](const SafariVRAnimal& a, std::vector<std::string>& problems) {
        if (!a.animalAnimation) problems.push_back("animalAnimation is not set: the animal cannot move");
        if (!a.idleAnimationClip)
            problems.push_back("idleAnimationClip is not set: the animal has no idle to rest in");
        if (a.activeAnimationClips.empty())
            problems.push_back("activeAnimationClips is empty: gazed at, the animal only calls");
        for (const auto& clip : a.activeAnimationClips)
            if (!clip) problems.push_back("activeAnimationClips has an empty entry");
        if (a.sceneObject() && !a.GetComponent<ReticleInteraction>())
            problems.push_back(
                "reticleInteraction: there is no ReticleInteraction beside it, so it cannot be gazed at");
    });
});

namespace {

// The animation plays a clip by name; a clip named in content but not among its clips is added.
bool HasClip(Animation& animation, const std::shared_ptr<AnimationClip>& clip) {
    if (!clip) return false;
    // The match is by name, so a clip already listed under this name is kept and the new one is
    // not added.
    if (animation.GetClip(clip->name())) return true;
    animation.clips.push_back(clip);
    return true;
}

}  // namespace

// A missing gaze target or animation only logs a warning, and the rest of the setup still runs.
void SafariVRAnimal::Awake() {
    reticleInteraction = GetComponent<ReticleInteraction>();
    Ref<SafariVRAnimal> self(this);
    if (ReticleInteraction* gaze = reticleInteraction.get())
        gaze->SetClickAction([self] {
            if (self) self->Trigger();
        });
    else
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": reticleInteraction: no ReticleInteraction beside it, so it cannot be gazed at");
    Animation* animation = animalAnimation.get();
    if (!animation)
        Log::Warning(FieldTripExit::Describe(*this) + ": animalAnimation is not set, so it stands still");
    else if (HasClip(*animation, idleAnimationClip))
        animation->Play(idleAnimationClip->name());
    else
        Log::Warning(FieldTripExit::Describe(*this) + ": idleAnimationClip is not set");
}

void SafariVRAnimal::Trigger() {
    // A click on the animal that holds the slot is ignored, so its sounds and clips do not start
    // over.
    if (currentSafariVRAnimal == this) return;
    // The previous animal has to be faded while the slot still points to it, before the next line
    // overwrites it.
    if (SafariVRAnimal* other = currentSafariVRAnimal.get()) other->FadeOut();
    currentSafariVRAnimal = this;
    sounds_ = StartRoutine(this, Sounds());
    performance_ = StartRoutine(this, Performance());
}

void SafariVRAnimal::CrossFadeTo(const std::shared_ptr<AnimationClip>& clip) {
    Animation* animation = animalAnimation.get();
    if (animation && HasClip(*animation, clip)) animation->CrossFade(clip->name(), kCrossFade);
}

// The guide's delay counts from the start of the animal's call, not from its end. With both delays
// at 0.5 and a guide line of 4 seconds, the call starts at 0.5, the line at 1.0, and the slot is
// free at 5.0.
Routine SafariVRAnimal::Sounds() {
    co_await Seconds{animalAudioDelay};
    AudioManager::Play(animalAudio);
    co_await Seconds{guideAudioDelay};
    AudioManager::Play(guideAudio);
    // The length comes from the first sub-item's clip. Without an item or clip it stays 0 and the
    // slot is released without a further wait.
    float guideSeconds = 0;
    if (auto item = AudioManager::GetAudioItem(guideAudio);
        item && !item->subItems().empty() && item->subItems()[0].clip)
        guideSeconds = item->subItems()[0].clip->length();
    co_await Seconds{guideSeconds};
    // Only its own claim is cleared, so a slot that has passed to another animal stays as it is.
    if (currentSafariVRAnimal == this) currentSafariVRAnimal.reset();
}

Routine SafariVRAnimal::Performance() {
    for (size_t i = 0; i < activeAnimationClips.size(); ++i) {
        // This copy of the pointer keeps the clip alive while the routine is suspended below.
        std::shared_ptr<AnimationClip> clip = activeAnimationClips[i];
        if (!clip) continue;
        CrossFadeTo(clip);
        // A clip shorter than the cross-fade hands over to the next one at once.
        const float hold = std::max(0.0f, clip->length() - kCrossFade);
        // Waiting half a second less than the clip's length lets the next fade overlap its end: a
        // 2-second clip is held for 1.5 seconds.
        if (hold > 0) co_await Seconds{hold};
    }
    CrossFadeTo(idleAnimationClip);
}

// The routines are stopped first, or Performance could fade to its next clip after the idle and
// Sounds could still start the guide. The slot is left alone, because Trigger assigns it to the
// next animal straight after this call.
void SafariVRAnimal::FadeOut() {
    StopRoutine(this, sounds_);
    StopRoutine(this, performance_);
    CrossFadeTo(idleAnimationClip);
    AudioManager::Stop(animalAudio, kAudioFadeOut);
    AudioManager::Stop(guideAudio, kAudioFadeOut);
}

}  // namespace arbook
