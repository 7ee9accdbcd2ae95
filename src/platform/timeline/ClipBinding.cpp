#include "platform/timeline/ClipBinding.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace arbook {

void ClipBinding::Bind(SceneObject* root, std::shared_ptr<const AnimationClip> clip) {
    clip_ = std::move(clip);
    bound_.clear();
    if (!root || !clip_) return;
    const auto& curves = clip_->curves();
    for (size_t i = 0; i < curves.size(); ++i) {
        const CurveBinding& c = curves[i];
        Transform* t = c.path.empty() ? root->transform() : root->transform()->Find(c.path);
        std::string problem;
        PropertyBinding b;
        if (!t) {
            problem = "no object '" + c.path + "' below '" + root->name() + "'";
        } else if (b.Bind(t->sceneObject(), c.property, problem)) {
            bound_.emplace_back(i, std::move(b));
            continue;
        }
        Log::Warning("Animation '" + clip_->name() + "': " + c.property + " not animated: " + problem);
    }
}

void ClipBinding::Sample(float time, float weight) {
    if (!clip_ || weight <= 0) return;
    const auto& curves = clip_->curves();
    for (auto& [i, b] : bound_) {
        float v = curves[i].curve.Evaluate(time);
        if (weight < 1) v = b.Get() + (v - b.Get()) * weight;
        b.Set(v);
    }
}

float ClipBinding::LocalTime(const AnimationClip& clip, float elapsed) {
    const float len = clip.length();
    if (len <= 0) return 0;
    switch (clip.wrap()) {
        case AnimationClip::Wrap::Loop: return std::fmod(elapsed, len);
        case AnimationClip::Wrap::PingPong: {
            float t = std::fmod(elapsed, 2 * len);
            return t > len ? 2 * len - t : t;
        }
        default: return elapsed < len ? elapsed : len;
    }
}

}  // namespace arbook
