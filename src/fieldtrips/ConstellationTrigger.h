#pragma once
// A constellation of the night sky. Gazed at, its label fades in, its sparkle plays and its sound
// starts; the constellation revealed before it fades its label out and stops its sound, so one
// label shows at a time. Gazing again at the one shown does nothing.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace arbook {

class ParticleSystem;
class ReticleInteraction;
class TextMesh;

class ConstellationTrigger : public Component {
public:
    static constexpr float kLabelFadeSeconds = 1.0f;
    static constexpr float kAudioFadeOut = 0.5f;

    // The constellation revealed last; none once it is gone.
    static inline Ref<ConstellationTrigger> prevConstellationTrigger;
    // The gaze target; the one beside it when not set.
    Ref<ReticleInteraction> reticleInteraction;
    Ref<TextMesh> labelText;
    std::string targetingAudio;
    Ref<ParticleSystem> particles;
    float targetingCooldown = 3;
    Color defaultColor{1, 1, 1, 1};
    Color transparentColor{1, 1, 1, 0};

    void Awake() override;

    void Trigger();
    void FadeOut();

private:
    void FadeLabelTo(const Color& to, Ease ease);
};

}  // namespace arbook
