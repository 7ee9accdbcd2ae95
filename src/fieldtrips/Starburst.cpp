/*
 * Starts the starburst scene's sound, timeline and reticle, and keeps a star pulsing. PulseDwarf
 * records the star's scale, sets loopPulse and starts the Pulse routine, which runs one tween
 * after another while the flag holds. ExitScene clears the flag and leaves for the book, while the
 * back button uses the fade shared with StarGaze.
 */
#include "fieldtrips/Starburst.h"

#include "fieldtrips/FieldTripExit.h"
#include "fieldtrips/StarGaze.h"
#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Starburst, [](auto& t) {
    t.Field("arScene", &Starburst::arScene);
    t.Field("director", &Starburst::director);
    t.Field("dwarf", &Starburst::dwarf);
    t.Field("scaleType", &Starburst::scaleType);
    t.Field("scaleTo", &Starburst::scaleTo);
    t.Field("floatTime", &Starburst::floatTime);
    t.Method("ExitScene", &Starburst::ExitScene);
    t.Method("PulseDwarf", &Starburst::PulseDwarf);
    t.Method("UsedBackButton", &Starburst::UsedBackButton);
    t.Check([](const Starburst& s, std::vector<std::string>& problems) {
        if (!s.dwarf) problems.push_back("dwarf is not set: there is no star to pulse");
        if (!s.director) problems.push_back("director is not set: the starburst has no timeline to play");
        if (s.floatTime <= 0)
            problems.push_back("floatTime is " + std::to_string(s.floatTime) + ": a pulse needs time");
        if (s.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void Starburst::Start() {
    Ref<Starburst> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) StarGaze::FadeBackTo(self->arScene);
    });
    AudioManager::Play("Space");
    if (TimelinePlayer* player = director.get()) player->Play();
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
    PulseDwarf();
}

void Starburst::PulseDwarf() {
    SceneObject* star = dwarf.get();
    if (!star) {
        Log::Warning(FieldTripExit::Describe(*this) + ": dwarf is not set, so nothing pulses");
        return;
    }
    // Only x is read, and Pulse applies it to all three axes, so the star is taken to be scaled
    // uniformly. The scale must be recorded before the routine starts, as it is the size each
    // second half returns to.
    originalScale = star->transform()->localScale().x;
    loopPulse = true;
    RoutineScheduler::Instance().Run(Pulse(), this);
}

Routine Starburst::Pulse() {
    // The flag is looked at before each half, so an exit lets the half under way finish.
    for (int half = 0; loopPulse; ++half) {
        SceneObject* star = dwarf.get();
        if (!star) co_return;
        // Even halves grow and odd ones shrink. With scale 1, scaleTo 1.2 and floatTime 1, the
        // star reaches 1.2 after one second and is back at 1 after two.
        const float to = half % 2 == 0 ? scaleTo : originalScale;
        const int id = Tweens::Scale(star, Vec3(to), floatTime).SetEase(scaleType).id();
        // Waiting on the tween's id, not on a fixed time, starts the next half only when this one
        // is no longer running.
        co_await While{[id] { return Tweens::IsTweening(id); }};
    }
}

void Starburst::ExitScene() {
    if (SceneObject* star = dwarf.get()) star->SetActive(false);
    // Pulse sees this before its next half and ends there.
    loopPulse = false;
    FieldTripExit::BackToMonoThenLoad(arScene);
}

// Stops the timeline but does not leave the scene; the load is up to the back button's action or
// ExitScene.
void Starburst::UsedBackButton() {
    if (TimelinePlayer* player = director.get()) player->Stop();
    backBtnTriggered = true;
}

}  // namespace arbook
