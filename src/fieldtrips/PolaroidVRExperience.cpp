/*
 * Opens the photo gallery and takes the child back to the book. Start shows the back button and
 * leaves the fade-in to a routine that waits first, while Back fades out sound and screen before
 * the load. The photos are only looked for here, not driven.
 */
#include "fieldtrips/PolaroidVRExperience.h"

#include "fieldtrips/FieldTripExit.h"
#include "fieldtrips/PolaroidSlide.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"
#include "shell/ScreenFade.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PolaroidVRExperience, [](auto& t) {
    t.Field("videoPlayer", &PolaroidVRExperience::videoPlayer);
    t.Field("arScene", &PolaroidVRExperience::arScene);
    t.Check([](const PolaroidVRExperience& c, std::vector<std::string>& problems) {
        if (c.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void PolaroidVRExperience::Start() {
    // An empty gallery is only warned about; the button and the fade-in follow all the same.
    if (FindObjectsOfType<PolaroidSlide>(true).empty())
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": the gallery is empty: the scene has no PolaroidSlide");
    Ref<PolaroidVRExperience> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
    RoutineScheduler::Instance().Run(FadeInLater(), this);
}

Routine PolaroidVRExperience::FadeInLater() {
    co_await Seconds{kFadeInDelay};
    ScreenFade* fade = ScreenFade::Instance();
    if (!fade) co_return;
    fade->FadeIn();
    // The fade is looked up again at each check, so the wait also ends if it goes away.
    co_await While{[] { return ScreenFade::Instance() && ScreenFade::Instance()->isFading(); }};
}

void PolaroidVRExperience::Back() {
    backBtnTriggered = true;
    const bool library = AudioManager::IsPresent();
    if (library) AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    std::string scene = arScene;
    // Holds copies only, so it works even if this component is gone when the fade ends.
    FieldTripExit::FadeOutThen([library, scene] {
        if (library) AudioManager::StopAll(0);
        FieldTripExit::BackToMonoThenLoad(scene);
    });
}

}  // namespace arbook
