#pragma once
// What authored timeline events call on an object: scale it in and out (growing back to the
// scale it had when it first scaled in), start, stop and restart the particle system on it, and
// play its legacy animation. No code of the app calls these.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class ParticleSystem;

class TimelineEventHelper : public Component {
public:
    Vec3 initialScale{1};
    // The particle system on this object, looked up on first use and then kept.
    Ref<ParticleSystem> particles;
    bool initialized = false;

    void StartParticleSystem();
    // Ends the emission; live particles finish their lives.
    void StopParticleSystem();
    void ResetAndPlayParticleSystem();
    // The first time only, remembers the local scale.
    void SetInitialScale();
    void ScaleObjectIn(float time);
    void ScaleObjectOut(float time);
    void PlayAnimation();
    void FadeOut() {}

private:
    template <class T>
    T* CacheComponent(Ref<T>& cache) {
        if (T* cached = cache.get()) return cached;
        T* found = GetComponent<T>();
        if (found) cache = found;
        return found;
    }
};

}  // namespace arbook
