#pragma once
// An animated launch: on enabling the rocket appears with its spawn sound and idle smoke; Launch
// lights the thruster smoke and the build-up sound and, 29 seconds later, takes off (the animator's
// "Launch" trigger, the launch sound, flames and the big smoke). KeepRising (an animation event at
// the end of the take-off) hands the climb from the animator to a steady 1.5 units a second;
// ResetPos puts it all back and hides it.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class Animator;
class AudioClip;
class AudioSource;
class ParticleSystem;

class FutureRocketLaunch : public Component {
public:
    static constexpr float kBuildUpSeconds = 29.0f;
    static constexpr float kSpawnSoundDelay = 0.15f;
    static constexpr float kBuildUpVolume = 0.2f;
    static constexpr float kRiseSpeed = 1.5f;

    std::vector<Ref<SceneObject>> thrusters;
    Ref<ParticleSystem> MainSmoke;
    Ref<ParticleSystem> MainSmoke2;
    Ref<ParticleSystem> BottomSmoke;
    Ref<ParticleSystem> BottomSmoke2;
    Ref<ParticleSystem> BottomSmoke3;
    std::vector<Ref<ParticleSystem>> thrusterSmoke;
    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> LaunchSFX;
    std::shared_ptr<AudioClip> spawnSFX;
    std::shared_ptr<AudioClip> launchBuildUpSFX;
    Vec3 initialPos{0};
    Ref<Animator> anim;
    bool rising = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void Launch();
    void TakeOff();
    void KeepRising();
    void ResetPos();

private:
    void PlayClip(const std::shared_ptr<AudioClip>& clip, float volume, float delay = 0);
};

}  // namespace arbook
