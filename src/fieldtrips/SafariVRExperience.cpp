/*
 * Sets up the safari scene and takes the visitor back to the book. Awake settles the binoculars
 * frame, Start plays the music and puts up the back button, and the button leads to Back. Leaving
 * has two stages: the sounds and the screen fade first, and the scene changes in the callback
 * after the fade.
 */
#include "fieldtrips/SafariVRExperience.h"

#include "fieldtrips/FieldTripExit.h"
#include "fieldtrips/SafariVRAnimal.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/AudioManager.h"
#include "vr/XRHelper.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SafariVRExperience, [](auto& t) {
    t.Field("arScene", &SafariVRExperience::arScene);
    t.Field("binocularsBorder", &SafariVRExperience::binocularsBorder);
    t.Check([](const SafariVRExperience& c, std::vector<std::string>& problems) {
        if (c.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void SafariVRExperience::Awake() {
    if (SceneObject* border = binocularsBorder.get()) border->SetActive(!XRHelper::IsStereo());
}

void SafariVRExperience::Start() {
    if (FindObjectsOfType<SafariVRAnimal>(true).empty())
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": the scene has no SafariVRAnimal, so nothing performs");
    AudioManager::Play("SafariMusic");
    Ref<SafariVRExperience> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
}

void SafariVRExperience::Back() {
    const bool library = AudioManager::IsPresent();
    if (library) AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    // The callback gets copies of the scene name and the flag rather than this component, so it
    // can finish the exit even if the component is gone by then.
    std::string scene = arScene;
    FieldTripExit::FadeOutThen([library, scene] {
        if (library) AudioManager::StopAll(0);
        FieldTripExit::DeactivateAnchor();
        FieldTripExit::BackToMonoThenLoad(scene);
    });
}

}  // namespace arbook
