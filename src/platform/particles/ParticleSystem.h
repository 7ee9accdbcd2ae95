#pragma once
// A particle system: emits particles from a shape, moves them on the CPU each frame (after the
// animations and tweens, before LateUpdate) and hands them to the renderer as camera-facing quads
// in one draw. Deterministic: two systems with the same settings and seed, stepped alike, hold
// the same particles. After the first play no frame allocates.
//
// Playing, as authors know it: Play starts (or resumes) emitting; Stop(StopEmitting) ends
// emission and lets live particles finish their lives, Stop(StopEmittingAndClear) also removes
// them; Pause freezes everything; Clear removes the live particles only. Each of them, by default,
// acts on the particle systems of the child objects too (`withChildren`).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/particles/ParticleBuffer.h"
#include "platform/particles/ParticleCollisionEvent.h"
#include "platform/particles/ParticleModules.h"
#include "platform/physics/Bounds.h"
#include "platform/render/ParticleBatch.h"

namespace arbook {

class Camera;

class ParticleSystem : public Component {
public:
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleVelocityOverLifetimeModule velocityOverLifetime;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
    ParticleRotationOverLifetimeModule rotationOverLifetime;
    ParticleNoiseModule noise;
    ParticleCollisionModule collision;
    ParticleTextureSheetAnimationModule textureSheetAnimation;
    ParticleTrailModule trails;
    ParticleRendererModule renderer;

    ~ParticleSystem() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Runs `t` seconds at once (in steps of at most a thirtieth of a second) and pauses; from the
    // start when `restart`.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    // Playing: started and not stopped; a system that stops emitting on its own (not looping, past
    // its duration) stays playing until its last particle dies.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    // Playing, paused with particles, or stopped with particles still alive.
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return particles_.count(); }

    // Playback position within the duration, seconds (after the start delay).
    float time() const { return time_; }
    void set_time(float t);

    const ParticleBuffer& particles() const { return particles_; }
    // The collisions of the last step with `other` (all of them when null), appended to `out`.
    int GetCollisionEvents(const SceneObject* other, std::vector<ParticleCollisionEvent>& out) const;
    const std::vector<ParticleCollisionEvent>& collisionEvents() const { return events_; }

    // Settings out of range, one line each ("main.maxParticles is 0; ..."); empty when all is well.
    std::vector<std::string> Problems() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine use: one frame's step of `deltaTime` and `unscaledDeltaTime` seconds.
    void Advance(float deltaTime, float unscaledDeltaTime);
    // The batch to draw for `camera` (sorted for it when the renderer asks), null when empty.
    const ParticleBatch* PrepareBatch(const Camera& camera);
    // World-space box around the live particles, as of the last PrepareBatch.
    const Bounds& bounds() const { return bounds_; }
    // The material the batch draws with (the renderer's, or a shared default).
    const Material* drawMaterial() const;

    static constexpr int kMaxParticlesLimit = 1000000;

private:
    enum class State { Stopped, Playing, Paused };

    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void Restart();
    void ClampSettings();
    void Warm();
    // Emission over [t0, t1) of the playback clock; `after` seconds of the step follow t1.
    void EmitBetween(float t0, float t1, float after, float span);
    void EmitBursts(float t0, float t1, float after);
    void EmitOne(float age, float normalizedTime);
    void Step(float dt);
    void MoveParticles(float dt);
    void Collide(float dt);
    void SendCollisionMessages();
    Mat4 EmitterMatrix(bool withScale) const;
    float SizeScale() const;
    Vec3 SimGravity() const;
    std::vector<ParticleSystem*> Family(bool withChildren);

    ParticleBuffer particles_;
    ParticleRandom random_;
    State state_ = State::Stopped;
    bool emitting_ = false;
    bool warm_ = false;
    bool clamped_ = false;
    bool registered_ = false;
    float time_ = 0;
    float delay_ = 0;
    float loopRandom_ = 0;
    double totalTime_ = 0;  // noise clock
    float rateCarry_ = 0;
    float distanceCarry_ = 0;
    Vec3 lastEmitterPosition_{0};
    bool haveLastPosition_ = false;
    std::vector<int> burstCycles_;
    std::vector<ParticleCollisionEvent> events_;
    std::vector<Ref<SceneObject>> hitObjects_;
    std::vector<Vec3> prev_;  // positions before the step, for collisions
    // Drawing.
    std::vector<ParticleInstance> instances_;
    std::vector<uint32_t> order_;
    std::vector<float> depth_;
    std::vector<ParticleInstance> sorted_;
    ParticleBatch batch_;
    Bounds bounds_;
    long preparedFrame_ = -1;
    int preparedCount_ = -1;
    bool textureWarned_ = false;
};

}  // namespace arbook
