/*
 * Runs the night-sky scene and offers two ways out of it. The back button goes through FadeBackTo,
 * which loads the book after the screen fade; ExitScene starts no such fade, and itself hides the
 * button and deactivates the anchor before it asks for the load.
 */
#include "fieldtrips/StarGaze.h"

#include "fieldtrips/FieldTripExit.h"
#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioManager.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(StarGaze, [](auto& t) {
    t.Field("arScene", &StarGaze::arScene);
    t.Method("ExitScene", &StarGaze::ExitScene);
    t.Check([](const StarGaze& c, std::vector<std::string>& problems) {
        if (c.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void StarGaze::FadeBackTo(const std::string& scene) {
    AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    // The name is captured by value, because the reference may point into a component that is gone
    // when the fade ends.
    FieldTripExit::FadeOutThen([scene] { FieldTripExit::Load(scene); });
}

void StarGaze::Start() {
    Ref<StarGaze> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) FadeBackTo(self->arScene);
    });
    AudioManager::Play("Space");
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
}

void StarGaze::ExitScene() {
    AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    FieldTripExit::HideBackButton();
    FieldTripExit::DeactivateAnchor();
    FieldTripExit::BackToMonoThenLoad(arScene);
}

}  // namespace arbook
