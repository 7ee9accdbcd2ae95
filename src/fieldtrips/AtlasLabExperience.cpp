/*
 * Fills the lab's picture frames and runs the scene from fade-in to exit. Awake picks the data,
 * fills the frames and starts SceneRoutine, which starts ExitRoutine once the fade-in is done. The
 * back button only sets a flag and begins the fade-out of sound and picture; ExitRoutine watches
 * that flag, waits for the dark screen and loads the next scene.
 */
#include "fieldtrips/AtlasLabExperience.h"

#include "gaze/GazeReticle.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"
#include "shell/SceneLoader.h"
#include "shell/ScreenFade.h"
#include "vr/InteractiveVideoVR360.h"
#include "vr/StereoVRHelper.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(AtlasLabExperience, [](auto& t) {
    t.Field("arScene", &AtlasLabExperience::arScene);
    t.Field("polaroids", &AtlasLabExperience::polaroids);
    t.Field("debugLabVRData", &AtlasLabExperience::debugLabVRData);
});

void AtlasLabExperience::Awake() {
    // labData is static, so data set earlier wins and the debug asset serves only when there is
    // none.
    if (!labData && debugLabVRData) labData = debugLabVRData;
    FillFrames();
    RoutineScheduler::Instance().Run(SceneRoutine(), this);
}

void AtlasLabExperience::FillFrames() {
    if (!labData) {
        Log::Warning("AtlasLabExperience on '" + sceneObject()->name() +
                     "' has no lab data: its frames stay as the scene has them");
        return;
    }
    std::string asset = AssetDatabase::Get().PathOf(labData.get());
    if (asset.empty()) asset = labData->name();
    const std::vector<VideoData>& videos = labData->videos;
    for (size_t i = 0; i < polaroids.size(); ++i) {
        InteractiveVideoVR360* frame = polaroids[i].get();
        // An empty slot is skipped without shifting the others: video i still belongs to frame i.
        if (!frame) continue;
        // With 3 videos and 5 frames, frames 3 and 4 are hidden and emptied.
        if (i >= videos.size()) {
            frame->sceneObject()->SetActive(false);
            frame->SetThumbnail(nullptr);
            frame->SetTitle("");
            frame->SetVideoClip(nullptr);
            continue;
        }
        const VideoData& entry = videos[i];
        if (!entry.IsValid()) {
            Log::Warning("Lab data \"" + asset + "\": video " + std::to_string(i) + " (\"" + entry.title +
                         "\") has no " + (entry.videoClip ? "thumbnail" : "video clip") + ": frame '" +
                         frame->sceneObject()->name() + "' keeps what the scene shows");
            continue;
        }
        frame->sceneObject()->SetActive(true);
        frame->SetThumbnail(entry.thumbnail);
        frame->SetTitle(entry.title);
        frame->SetVideoClip(entry.videoClip);
    }
    if (videos.size() > polaroids.size())
        Log::Warning("Lab data \"" + asset + "\" holds " + std::to_string(videos.size()) + " videos for " +
                     std::to_string(polaroids.size()) + " frames: the rest are not shown");
}

void AtlasLabExperience::Start() {
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) {
        Ref<AtlasLabExperience> self(this);
        // The anchor keeps this callback, so it checks the reference in case the hub is gone when
        // the button is pressed.
        anchor->ShowVRBackButton([self] {
            if (self) self->Back();
        });
    }
}

void AtlasLabExperience::Back() {
    // A press during the fade-in is not lost: the flag stays set until ExitRoutine starts and
    // reads it.
    backBtnTriggered = true;
    const bool library = AudioManager::IsPresent();
    if (library) AudioManager::StopAll(kAudioFadeOut);
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut([library] {
            // The first stop fades the sound over half a second; this one ends whatever still
            // plays once the screen is dark.
            if (library) AudioManager::StopAll(0);
        });
}

Routine AtlasLabExperience::SceneRoutine() {
    co_await Seconds{kPauseBeforeFadeIn};
    // The flag is shared with the fade's callback, which may run after this routine's own frame is
    // gone. Without a ScreenFade it is set at once, so the wait below cannot hang.
    auto faded = std::make_shared<bool>(false);
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeIn([faded] { *faded = true; });
    else
        *faded = true;
    if (AudioManager::IsPresent()) AudioManager::Play("LabAmbiance");
    // The raw pointer stays valid because `faded` lives in the routine's frame throughout the
    // wait.
    co_await Until{[f = faded.get()] { return *f; }};
    // The frames are chosen by gaze: the child needs to see where it rests.
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
    RoutineScheduler::Instance().Run(ExitRoutine(), this);
}

Routine AtlasLabExperience::ExitRoutine() {
    co_await Until{[this] { return backBtnTriggered; }};
    auto faded = std::make_shared<bool>(false);
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut([faded] { *faded = true; });
    else
        *faded = true;
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) {
        // The button goes away before the wait, so it is not offered while the screen darkens.
        anchor->HideVRBackButton();
        anchor->sceneObject()->SetActive(false);
    }
    co_await Until{[f = faded.get()] { return *f; }};
    // The scene name is copied into the callback, so BackToMono can run it later without reading
    // this component. With no stereo helper the scene loads directly.
    auto load = [scene = arScene] { SceneLoader::LoadScene(scene, false); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

}  // namespace arbook
