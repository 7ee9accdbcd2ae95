/*
 * Plays one chosen lab video with its timeline and then moves on to the next scene. A page's
 * portal stores the choice in labVRData before the scene opens; Awake starts loading it and runs
 * Opening, which waits for the clip, prepares it and fades in, then hands over to PlayVideo. The
 * ways out, whether by finishing, by signal or by failure, meet in Leave, where leaving_ lets only
 * the first through. Failures go to the book's scene and not to nextScene.
 */
#include "fieldtrips/LabVRExperience.h"

#include <memory>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"
#include "shell/SceneLoader.h"
#include "shell/ScreenFade.h"
#include "vr/InteractiveVRLab.h"
#include "vr/StereoVRHelper.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LabVRExperience, [](auto& t) {
    t.Field("videoPlayer", &LabVRExperience::videoPlayer);
    t.Field("director", &LabVRExperience::director);
    t.Field("nextScene", &LabVRExperience::nextScene);
    t.Field("debugLabVRData", &LabVRExperience::debugLabVRData);
    t.Method("LeaveScene", &LabVRExperience::LeaveScene);
});

namespace {
// The lab portal on a page hands its experiment over through this.
const bool kHooked = (
    InteractiveVRLab::handToLab =
        [](std::shared_ptr<Object> data) {
            // Data of another type gives null here and is reported; null data is ignored without a
            // warning. In both cases the earlier choice stays.
            auto lab = std::dynamic_pointer_cast<LabVRData>(data);
            if (data && !lab)
                Log::Warning("The lab portal's data \"" + data->name() +
                             "\" is not a LabVRData: the lab keeps its experiment");
            if (lab) LabVRExperience::labVRData = std::move(lab);
        },
    true);
}  // namespace

void LabVRExperience::Awake() {
    // The scene's own experiment is used only when no choice has been handed over.
    if (!labVRData && debugLabVRData) labVRData = debugLabVRData;
    load_.Watch(videoPlayer.get());
    if (labVRData) {
        load_.Unload();
        Log::Warning("Loading: " + labVRData->videoPath);
        load_.Load(labVRData->videoPath);
        // The timeline is swapped before PlayVideo starts the director; an experiment without one
        // leaves the director's own asset in place.
        if (labVRData->screen && director) director->set_asset(labVRData->screen);
    }
    RoutineScheduler::Instance().Run(Opening(), this);
}

void LabVRExperience::OnDestroy() { load_.Unload(); }

// Takes the handle and the name by value, because the routine outlives the callback that starts
// it. It is run without an owner, as the lab component may go away with its scene during the load.
Routine LabVRExperience::BookIfNotLoaded(AsyncOperationHandle load, std::string scene) {
    co_await Until{[&load] { return !load.IsValid() || load.IsDone(); }};
    if (load.Status() != AsyncOperationStatus::Failed) co_return;
    Log::Warning("The lab's next scene \"" + scene + "\" cannot be loaded: going back to the book");
    SceneLoader::LoadScene(kArScene, false);
}

Routine LabVRExperience::Opening() {
    if (!labVRData || !videoPlayer) {
        Log::Error(
            std::string("LabVRExperience on '") + sceneObject()->name() + "': " +
            (labVRData ? "it has no video player" : "no experiment was chosen and it has none of its own"));
        GiveUp("nothing to play");
        co_return;
    }
    // Also ends on a failed load or a lost player, or the wait would never finish. The check after
    // the preparation covers both waits.
    co_await Until{[this] { return load_.failed() || !videoPlayer || videoPlayer->clip(); }};
    if (!load_.failed() && videoPlayer) {
        videoPlayer->Prepare();
        co_await Until{[this] { return load_.failed() || !videoPlayer || videoPlayer->isPrepared(); }};
    }
    if (load_.failed() || !videoPlayer) {
        GiveUp("its video \"" + labVRData->videoPath + "\" cannot be played");
        co_return;
    }
    co_await Seconds{kPauseBeforeFadeIn};
    // Shared with the fade's callback, which may still run after this routine has been dropped; a
    // plain local would then be gone.
    auto faded = std::make_shared<bool>(false);
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeIn([faded] { *faded = true; });
    else
        *faded = true;
    // g++ 12 destroys a co_await temporary's captures twice: the wait holds a plain pointer.
    co_await Until{[f = faded.get()] { return *f; }};
    RoutineScheduler::Instance().Run(PlayVideo(), this);
}

Routine LabVRExperience::PlayVideo() {
    if (VideoPlayer* p = videoPlayer.get()) p->Play();
    if (TimelinePlayer* d = director.get()) d->Play();
    // The video decides when the scene ends, not the timeline. Leave stops the player, so this
    // wait can also end after an earlier exit; the LeaveScene that follows then returns at once on
    // leaving_.
    co_await While{[this] { return !load_.failed() && videoPlayer && videoPlayer->isPlaying(); }};
    LeaveScene();
}

void LabVRExperience::GiveUp(const std::string& why) {
    Log::Warning("The lab video scene '" + sceneObject()->scene()->name() + "' has nothing to show: " + why +
                 "; going back to the book");
    Leave(kArScene);
}

void LabVRExperience::LeaveScene() { Leave(nextScene); }

void LabVRExperience::Leave(const std::string& scene) {
    if (leaving_) return;
    leaving_ = true;
    if (AudioManager::IsPresent()) AudioManager::StopAll(kAudioFadeOut);
    if (VideoPlayer* p = videoPlayer.get()) p->Stop();
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) {
        anchor->HideVRBackButton();
        anchor->sceneObject()->SetActive(false);
    }
    // The book is a mono scene, so stereo is switched off before its load.
    if (scene == kArScene) {
        auto load = [scene] { SceneLoader::LoadScene(scene, false); };
        if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
            helper->BackToMono(load);
        else
            load();
        return;
    }
    // On to another VR scene, by address, without leaving stereo.
    Ref<LabVRExperience> self(this);
    // Runs when the screen has faded out, so the video is unloaded out of sight. The Ref guards
    // only the unload: the next scene is loaded even if this component is already gone.
    auto onward = [self, scene] {
        if (LabVRExperience* lab = self.get()) lab->load_.Unload();
        SceneLoader::LoadScene(scene, true);
        // A scene that cannot be loaded would leave the child before a black screen for ever.
        RoutineScheduler::Instance().Run(
            BookIfNotLoaded(SceneLoader::currentAddressableScene().handle, scene));
    };
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(onward);
    else
        onward();
}

}  // namespace arbook
