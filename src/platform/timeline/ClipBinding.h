#pragma once
// A clip's curves bound to an object and the children its curve paths name.

#include <memory>
#include <vector>

#include "platform/timeline/AnimationClip.h"
#include "platform/timeline/BlendShapeTarget.h"
#include "platform/timeline/PropertyBinding.h"

namespace arbook {

class ClipBinding {
public:
    // Curves whose object or property is missing are skipped with one warning each.
    void Bind(SceneObject* root, std::shared_ptr<const AnimationClip> clip);
    // Writes the curves at `time` of the clip; below weight 1 it blends with what is there.
    void Sample(float time, float weight);
    const AnimationClip* clip() const { return clip_.get(); }
    const std::shared_ptr<const AnimationClip>& sharedClip() const { return clip_; }

    // The clip's own time for `elapsed` seconds of playing, by its wrap mode.
    static float LocalTime(const AnimationClip& clip, float elapsed);

private:
    struct BoundTrack {
        size_t track;
        Ref<Transform> transform;
        Ref<Component> component;  // the blend-shape target
        BlendShapeTarget* shapes = nullptr;
    };
    std::shared_ptr<const AnimationClip> clip_;
    std::vector<std::pair<size_t, PropertyBinding>> bound_;  // curve index, binding
    std::vector<BoundTrack> tracks_;
    std::vector<float> scratch_;
};

}  // namespace arbook
