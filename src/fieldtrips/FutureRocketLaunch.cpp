/*
 * Takes a rocket through spawn, build-up, take-off, steady climb and reset. Launch plays the
 * build-up and starts a timed routine that calls TakeOff; the animator then moves the rocket until
 * KeepRising switches it off and Update takes over the height. One audio source serves the spawn,
 * build-up and launch sounds, so each new clip replaces the one before. initialPos and rising
 * carry the state between the stages.
 */
#include "fieldtrips/FutureRocketLaunch.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/timeline/Animator.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(FutureRocketLaunch, [](auto& t) {
    t.Field("thrusters", &FutureRocketLaunch::thrusters);
    t.Field("MainSmoke", &FutureRocketLaunch::MainSmoke);
    t.Field("MainSmoke2", &FutureRocketLaunch::MainSmoke2);
    t.Field("BottomSmoke", &FutureRocketLaunch::BottomSmoke);
    t.Field("BottomSmoke2", &FutureRocketLaunch::BottomSmoke2);
    t.Field("BottomSmoke3", &FutureRocketLaunch::BottomSmoke3);
    t.Field("thrusterSmoke", &FutureRocketLaunch::thrusterSmoke);
    t.Field("audioSource", &FutureRocketLaunch::audioSource);
    t.Field("LaunchSFX", &FutureRocketLaunch::LaunchSFX);
    t.Field("spawnSFX", &FutureRocketLaunch::spawnSFX);
    t.Field("launchBuildUpSFX", &FutureRocketLaunch::launchBuildUpSFX);
    t.Field("anim", &FutureRocketLaunch::anim);
    t.Method("Launch", &FutureRocketLaunch::Launch);
    t.Method("TakeOff", &FutureRocketLaunch::TakeOff);
    t.Method("KeepRising", &FutureRocketLaunch::KeepRising);
    t.Method("ResetPos", &FutureRocketLaunch::ResetPos);
    t.Check([](const FutureRocketLaunch& r, std::vector<std::string>& problems) {
        if (!r.anim) problems.push_back("anim is not set: Launch does nothing without an animator");
        if (!r.audioSource) problems.push_back("audioSource is not set: the launch is silent");
        if (!r.MainSmoke || !r.BottomSmoke) problems.push_back("MainSmoke and BottomSmoke must both be set");
    });
});

namespace {

void Show(ParticleSystem* ps, bool shown) {
    if (ps) ps->sceneObject()->SetActive(shown);
}

// Holds a Ref through the wait, so a rocket destroyed during the build-up does not take off.
Routine After(float seconds, Ref<FutureRocketLaunch> self) {
    co_await Seconds{seconds};
    if (self) self->TakeOff();
}

}  // namespace

void FutureRocketLaunch::Start() { initialPos = transform()->position(); }

// Sets the volume along with the clip, since the source is shared: the launch at 1.0 would
// otherwise keep the build-up's 0.2.
void FutureRocketLaunch::PlayClip(const std::shared_ptr<AudioClip>& clip, float volume, float delay) {
    AudioSource* source = audioSource.get();
    if (!source) return;
    source->set_clip(clip);
    source->set_volume(volume);
    if (delay > 0)
        source->PlayDelayed(delay);
    else
        source->Play();
}

void FutureRocketLaunch::OnEnable() {
    if (AudioSource* source = audioSource.get()) {
        source->Stop();
        source->set_clip(spawnSFX);
        source->PlayDelayed(kSpawnSoundDelay);
    }
    // Undoes what ResetPos and TakeOff hid, so the rocket can be shown and launched again.
    Show(MainSmoke.get(), true);
    Show(BottomSmoke.get(), true);
    for (auto& ps : thrusterSmoke) Show(ps.get(), true);
}

void FutureRocketLaunch::Launch() {
    // Without an animator nothing would lift the rocket, so neither sound nor smoke starts.
    if (!anim) return;
    for (auto& ps : thrusterSmoke)
        if (ps) ps->Play();
    PlayClip(launchBuildUpSFX, kBuildUpVolume);
    StartRoutine(this, After(kBuildUpSeconds, this));
}

void FutureRocketLaunch::TakeOff() {
    // Read again before the trigger, while the rocket still stands on its pad: it may have been
    // moved since Start, and both the climb and the reset rely on this point.
    initialPos = transform()->position();
    if (Animator* animator = anim.get()) animator->SetTrigger("Launch");
    PlayClip(LaunchSFX, 1.0f);
    // The idle thruster smoke gives way to the flames on the next lines.
    for (auto& ps : thrusterSmoke) Show(ps.get(), false);
    for (auto& t : thrusters)
        if (t) t->SetActive(true);
    for (auto* ps : {MainSmoke.get(), MainSmoke2.get(), BottomSmoke.get(), BottomSmoke2.get()})
        if (ps) ps->Play();
}

void FutureRocketLaunch::KeepRising() {
    rising = true;
    // An enabled animator could keep writing the position and fight with Update.
    if (Animator* animator = anim.get()) animator->set_enabled(false);
}

void FutureRocketLaunch::Update() {
    if (!rising) return;
    const Vec3 p = transform()->position();
    // Height adds up from the present position, so the climb goes on from where the animation left
    // it: at y = 10 a frame of 0.02 seconds gives 10.03. The x and z are held at the launch point.
    transform()->set_position(Vec3(initialPos.x, p.y + Time::deltaTime() * kRiseSpeed, initialPos.z));
}

void FutureRocketLaunch::ResetPos() {
    if (AudioSource* source = audioSource.get()) source->Stop();
    // Tests rising before it is cleared below. If the climb never passed to Update, the position
    // is left as it is.
    if (rising) transform()->set_position(initialPos);
    for (auto& t : thrusters)
        if (t) t->SetActive(false);
    Show(MainSmoke.get(), false);
    Show(BottomSmoke.get(), false);
    sceneObject()->SetActive(false);
    // Cleared so that the rocket does not climb by itself when it is shown again; the animator is
    // switched back on for the next launch.
    rising = false;
    if (Animator* animator = anim.get()) animator->set_enabled(true);
}

}  // namespace arbook
