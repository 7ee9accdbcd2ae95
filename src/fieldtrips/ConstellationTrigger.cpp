/*
 * Reveals a constellation's label when it is gazed at and hides the one revealed before. Awake
 * hooks Trigger to the gaze target and hides the label, keeping its set colour as the one to fade
 * back to. Trigger and FadeOut both change the label through FadeLabelTo. The static
 * prevConstellationTrigger is shared by all constellations and is what links one reveal to the
 * hiding of the last.
 */
#include "fieldtrips/ConstellationTrigger.h"

#include "fieldtrips/FieldTripExit.h"
#include "gaze/ReticleInteraction.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ConstellationTrigger, [](auto& t) {
    t.Field("reticleInteraction", &ConstellationTrigger::reticleInteraction);
    t.Field("labelText", &ConstellationTrigger::labelText);
    t.Field("targetingAudio", &ConstellationTrigger::targetingAudio);
    t.Field("particles", &ConstellationTrigger::particles);
    t.Field("targetingCooldown", &ConstellationTrigger::targetingCooldown);
    t.Method("Trigger", &ConstellationTrigger::Trigger);
    t.Method("FadeOut", &ConstellationTrigger::FadeOut);
    t.Check([](const ConstellationTrigger& c, std::vector<std::string>& problems) {
        if (!c.labelText) problems.push_back("labelText is not set: there is no label to reveal");
        if (!c.reticleInteraction && c.sceneObject() && !c.GetComponent<ReticleInteraction>())
            problems.push_back(
                "reticleInteraction is not set and there is none beside it: it cannot be gazed at");
    });
});

void ConstellationTrigger::Awake() {
    // A target set in the scene wins; the one on the same object is only the fallback.
    if (!reticleInteraction) reticleInteraction = GetComponent<ReticleInteraction>();
    Ref<ConstellationTrigger> self(this);
    if (ReticleInteraction* gaze = reticleInteraction.get())
        gaze->SetClickAction([self] {
            if (self) self->Trigger();
        });
    else
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": reticleInteraction is not set, so it cannot be gazed at");
    TextMesh* label = labelText.get();
    if (!label) {
        Log::Warning(FieldTripExit::Describe(*this) + ": labelText is not set, so no label is revealed");
        return;
    }
    // Must be read before the label is made transparent, or the fade-in would have nothing visible
    // to reach. Only the alpha differs between the two colours: (1, 0.8, 0.2, 1) gives (1, 0.8,
    // 0.2, 0), so the hue holds steady through a fade.
    defaultColor = label->color();
    transparentColor = Color(defaultColor.x, defaultColor.y, defaultColor.z, 0);
    label->set_color(transparentColor);
}

void ConstellationTrigger::FadeLabelTo(const Color& to, Ease ease) {
    TextMesh* label = labelText.get();
    if (!label) return;
    // A fade still running on this label is dropped first, or two tweens would write its colour in
    // turn.
    Tweens::Cancel(label->sceneObject());
    Ref<TextMesh> text(label);
    // Starts from the present colour, so a reversed fade does not jump: a label caught at alpha
    // 0.4 goes from 0.4 to 0, still over the full second.
    Tweens::Value(label->sceneObject(), label->color(), to, kLabelFadeSeconds)
        .SetEase(ease)
        .OnUpdate([text](const Vec4& c) {
            if (text) text->set_color(c);
        });
}

void ConstellationTrigger::Trigger() {
    // Without this, gazing again would fade the label out through its own FadeOut and restart the
    // sound.
    if (prevConstellationTrigger == this) return;
    FadeLabelTo(defaultColor, Ease::OutSine);
    // The previous sound is stopped before the new one starts. With the order reversed, two
    // constellations sharing a sound name would have the Stop reach the new sound as well.
    if (ConstellationTrigger* previous = prevConstellationTrigger.get()) previous->FadeOut();
    // Set only after the previous one has been used, since this line overwrites it.
    prevConstellationTrigger = this;
    if (ParticleSystem* sparkle = particles.get()) sparkle->Play();
    AudioManager::Play(targetingAudio);
}

void ConstellationTrigger::FadeOut() {
    AudioManager::Stop(targetingAudio, kAudioFadeOut);
    FadeLabelTo(transparentColor, Ease::Linear);
}

}  // namespace arbook
