/*
 * Ties a clip's curves and keyframe tracks to live objects once, then writes their values at a
 * given time. Bind resolves each path below the root and keeps what it finds together with its
 * index in the clip; Sample walks those lists, evaluates and sets, blending with the present value
 * below weight 1. Sample expects the clip's own time, which LocalTime derives from elapsed seconds
 * by wrap mode.
 */
#include "platform/timeline/ClipBinding.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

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
            // The curve's index is kept because skipped curves leave gaps: if curve 1 of three
            // fails, the list holds indices 0 and 2.
            bound_.emplace_back(i, std::move(b));
            continue;
        }
        Log::Warning("Animation '" + clip_->name() + "': " + c.property + " not animated: " + problem);
    }
    tracks_.clear();
    const auto& tracks = clip_->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const KeyframeTrack& k = tracks[i];
        Transform* t = k.path.empty() ? root->transform() : root->transform()->Find(k.path);
        if (!t) {
            Log::Warning("Animation '" + clip_->name() + "': no object '" + k.path + "' below '" +
                         root->name() + "'");
            continue;
        }
        BoundTrack b{i, t, nullptr, nullptr};
        if (k.channel == KeyframeTrack::Channel::BlendShapeWeights) {
            // The first component that implements BlendShapeTarget is taken. The Ref is stored
            // beside the raw interface pointer so that Sample can check it before using the
            // pointer.
            for (auto& c : t->sceneObject()->components())
                if (auto* s = dynamic_cast<BlendShapeTarget*>(c.get())) {
                    b.component = c.get();
                    b.shapes = s;
                    break;
                }
            if (!b.shapes) {
                Log::Warning("Animation '" + clip_->name() + "': '" + t->sceneObject()->name() +
                             "' has no blend shapes");
                continue;
            }
        }
        tracks_.push_back(b);
    }
}

void ClipBinding::Sample(float time, float weight) {
    if (!clip_ || weight <= 0) return;
    const auto& curves = clip_->curves();
    for (auto& [i, b] : bound_) {
        float v = curves[i].curve.Evaluate(time);
        // Moves from the present value towards the clip's: from 2 to 10 at weight 0.25 gives 2 + 8
        // * 0.25 = 4. Binding order therefore doesn't matter within a clip, but the order of
        // Sample calls between clips does.
        if (weight < 1) v = b.Get() + (v - b.Get()) * weight;
        b.Set(v);
    }
    const auto& tracks = clip_->tracks();
    for (auto& b : tracks_) {
        const KeyframeTrack& k = tracks[b.track];
        Transform* t = b.transform.get();
        if (!t) continue;
        // At least four floats, since the rotation case reads v[3]; blend-shape tracks may need
        // more.
        scratch_.resize(size_t(std::max(k.components, 4)));
        float* v = scratch_.data();
        k.Evaluate(time, v);
        switch (k.channel) {
            case KeyframeTrack::Channel::Position: {
                Vec3 p(v[0], v[1], v[2]);
                if (weight < 1) p = glm::mix(t->localPosition(), p, weight);
                t->set_localPosition(p);
                break;
            }
            case KeyframeTrack::Channel::Rotation: {
                // Track values are ordered x, y, z, w, while the constructor takes w first.
                Quaternion q(v[3], v[0], v[1], v[2]);
                if (weight < 1) q = glm::slerp(t->localRotation(), q, weight);
                t->set_localRotation(q);
                break;
            }
            case KeyframeTrack::Channel::Scale: {
                Vec3 s(v[0], v[1], v[2]);
                if (weight < 1) s = glm::mix(t->localScale(), s, weight);
                t->set_localScale(s);
                break;
            }
            case KeyframeTrack::Channel::BlendShapeWeights: {
                if (!b.component) break;
                // The smaller count keeps the loop inside both the track's values and the mesh's
                // shapes.
                const int n = std::min(k.components, b.shapes->blendShapeCount());
                for (int s = 0; s < n; ++s) {
                    float w = v[s];
                    if (weight < 1)
                        w = b.shapes->GetBlendShapeWeight(s) +
                            (w - b.shapes->GetBlendShapeWeight(s)) * weight;
                    b.shapes->SetBlendShapeWeight(s, w);
                }
                break;
            }
        }
    }
}

float ClipBinding::LocalTime(const AnimationClip& clip, float elapsed) {
    const float len = clip.length();
    // Must come before the fmod calls, which would give NaN for a zero length.
    if (len <= 0) return 0;
    switch (clip.wrap()) {
        case AnimationClip::Wrap::Loop: return std::fmod(elapsed, len);
        case AnimationClip::Wrap::PingPong: {
            // One cycle runs forwards and back, so it lasts 2 * len. With len 2 and elapsed 3, t
            // is 3, past the turn, and the result is 4 - 3 = 1.
            float t = std::fmod(elapsed, 2 * len);
            return t > len ? 2 * len - t : t;
        }
        default: return elapsed < len ? elapsed : len;
    }
}

}  // namespace arbook
