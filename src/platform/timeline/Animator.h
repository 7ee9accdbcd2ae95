#pragma once
// An animator: an entry clip played whenever it is enabled, and named triggers that cross-fade
// to their clips. A triggered clip that ends goes back to the entry clip when asked to,
// otherwise it holds its last pose. Disabled (its enable flag off) it drives nothing and ignores
// triggers; enabled again it starts over at the entry clip.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/timeline/AnimationMixer.h"

namespace arbook {

struct AnimatorTrigger {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float fade = 0.25f;
    bool returnToEntry = false;
};

class Animator : public Component {
public:
    std::shared_ptr<AnimationClip> entry;
    std::vector<AnimatorTrigger> triggers;

    void SetTrigger(const std::string& name);
    bool IsPlaying(const std::string& clipName) const;
    // The clip of the newest state, or empty.
    std::string currentClip() const;

    void OnEnable() override;
    void OnDisable() override;
    void Advance(float dt);

private:
    AnimationMixer& Mixer();
    std::unique_ptr<AnimationMixer> mixer_;
    const AnimatorTrigger* playing_ = nullptr;  // the trigger whose clip runs
};

}  // namespace arbook
