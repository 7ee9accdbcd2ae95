// A VR room of video screens: one plays at a time, the background sound loops with its pause,
// and the back button leaves with everything stopped.

#include <gtest/gtest.h>

#include "Video360Scene.h"
#include "platform/content/AssetDatabase.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/tween/Tweens.h"
#include "vr/VRVideo.h"
#include "vr/VRVideoControl.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Two screens and their control under one root that stays inactive until everything is wired. The
// constructor makes one step after activation, so tests begin with the room already running.
class Room {
public:
    // One round of the background sound is the pause followed by the sound, 0.8 s; the loop test
    // takes its waiting times from these two values.
    static constexpr float kSoundSeconds = 0.3f, kLoopDelay = 0.5f;

    explicit Room(bool sound = true) : book({"AR_Main"}, Video360Clips()) {
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        root = SceneObject::Create("Room");
        root->SetActive(false);
        A = AddScreen("Screen A");
        B = AddScreen("Screen B");
        control = root->AddComponent<VRVideoControl>();
        control->loopDelay = kLoopDelay;
        if (sound) {
            auto* source = root->AddComponent<AudioSource>();
            source->set_playOnAwake(false);
            // One channel at 48000 samples a second, 48000 * 0.3 = 14400 samples, so the clip
            // lasts exactly kSoundSeconds.
            source->set_clip(std::shared_ptr<AudioClip>(AudioClip::FromSamples(
                "hum", std::vector<float>(size_t(48000 * kSoundSeconds), 0.2f), 1, 48000)));
            control->audioSource = source;
        }
        root->SetActive(true);
        vr.Step();
    }
    // Each screen gets a player of its own that does not start by itself, so a video that plays
    // was started through the control's screens. The screen's reticleInteraction, which Gaze
    // clicks, is not assigned here.
    VRVideo* AddScreen(const std::string& name) {
        SceneObject* o = SceneObject::Create(name, root->transform());
        o->AddComponent<ReticleInteraction>();
        auto* player = o->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::APIOnly;
        player->set_clip(AssetDatabase::Get().Load<VideoClip>("assets/video/cube360.mp4"));
        auto* screen = o->AddComponent<VRVideo>();
        screen->video = player;
        return screen;
    }
    static void Gaze(VRVideo* screen) { screen->reticleInteraction->Clicked(); }
    // Needs a room built with sound, since otherwise the control is given no audio source.
    bool Humming() const { return control->audioSource->isPlaying(); }

    VrScene vr;
    TargetBook book;
    SceneObject* root = nullptr;
    VRVideo* A = nullptr;
    VRVideo* B = nullptr;
    VRVideoControl* control = nullptr;
};

TEST(VRVideoControl, ASecondScreenStopsTheFirstThenPlays) {
    Room room(false);
    Room::Gaze(room.A);
    room.vr.Step(3);
    ASSERT_TRUE(room.A->video->isPlaying());
    Room::Gaze(room.B);
    // Checked without a step in between: the first screen must stop within the gaze at the second,
    // so the two never play together.
    EXPECT_FALSE(room.A->videoPlaying());
    EXPECT_FALSE(room.A->video->isPlaying());
    // The log joins the name and the text without a space, and the match depends on it. A as True
    // and B as False is the state in which the second gaze finds the room, before it changes
    // anything.
    EXPECT_TRUE(room.vr.log.Contains("Screen Ais playing: True"));
    EXPECT_TRUE(room.vr.log.Contains("Screen Bis playing: False"));
    // The second video gets a few frames to start, as the first did, while the first must stay
    // stopped.
    room.vr.Step(3);
    EXPECT_TRUE(room.B->videoPlaying());
    EXPECT_TRUE(room.B->video->isPlaying());
    EXPECT_FALSE(room.A->video->isPlaying());
}

TEST(VRVideoControl, AScreenWhoseVideoEndsShowsAndResetsTheReticle) {
    Room room(false);
    Room::Gaze(room.A);
    // The reticle is hidden and made to remember this screen, so that both effects of the video's
    // end, showing it and forgetting the last gaze, can be seen.
    room.vr.reticle->ToggleOnOff(false);
    room.vr.reticle->previousGazeInteraction = room.A->reticleInteraction.get();
    // Long enough for the one-second video and the frames it needs to start.
    room.vr.StepSeconds(1.3);
    EXPECT_FALSE(room.A->videoPlaying());
    EXPECT_TRUE(room.vr.reticleVisual->activeSelf());
    EXPECT_FALSE(room.vr.reticle->previousGazeInteraction);
}

TEST(VRVideoControl, AScreenWhoseVideoCannotPlayLetsTheGazeGoOn) {
    Room room(false);
    // Replaces the working source after the room has started, so the failure comes only when the
    // gaze asks the screen to play.
    room.A->video->set_url(VrFixture("not-a-video.mp4"));
    Room::Gaze(room.A);
    room.vr.Step(10);
    EXPECT_FALSE(room.A->videoPlaying()) << "not held as playing for ever";
    EXPECT_TRUE(room.vr.reticleVisual->activeSelf());
    EXPECT_TRUE(room.vr.log.ContainsSubstring("not-a-video.mp4"));
}

TEST(VRVideoControl, TheSoundLoopsAfterItsPauseUntilAScreenStopsTheRoutines) {
    Room room;
    // With a pause of 0.5 s and a sound of 0.3 s, the hum runs from 0.5 to 0.8 s and again from
    // 1.3 to 1.6 s. The four checks fall at 0.4, 0.6, 0.9 and 1.4 s, at least 0.1 s away from each
    // change.
    room.vr.StepSeconds(Room::kLoopDelay - 0.1);
    EXPECT_FALSE(room.Humming()) << "the pause comes first";
    room.vr.StepSeconds(0.2);
    EXPECT_TRUE(room.Humming());
    room.vr.StepSeconds(Room::kSoundSeconds);
    EXPECT_FALSE(room.Humming()) << "then another pause";
    room.vr.StepSeconds(Room::kLoopDelay);
    EXPECT_TRUE(room.Humming()) << "and again";
    Room::Gaze(room.A);
    room.vr.Step(2);
    room.A->TurnOffVideo();
    room.vr.StepSeconds(Room::kSoundSeconds + 2 * Room::kLoopDelay);
    EXPECT_FALSE(room.Humming()) << "the current run plays out and is not started again";
}

TEST(VRVideoControl, TheBackButtonPausesTweensStopsEverythingAndReturns) {
    Room room;
    Room::Gaze(room.A);
    room.vr.Step(3);
    SceneObject* spinner = SceneObject::Create("Spinner");
    // Would carry the object to x = 10 within a second. It starts just before the click, so an x
    // of 0 ten frames later means that the tween never moved it.
    Tweens::MoveX(spinner, 10, 1);
    room.vr.anchor->reticleInteraction->Clicked();
    // Routines are stopped inside the click, before any further step, so the sound's loop cannot
    // start another run while the scene fades out.
    EXPECT_EQ(RoutineScheduler::Instance().count(), 0);
    room.vr.Step(10);
    EXPECT_EQ(spinner->transform()->position().x, 0.0f) << "tweens paused";
    EXPECT_TRUE(room.A->video->isPlaying()) << "the screen stops once faded out";
    // Once faded out, and before the load replaces the room:
    Ref<SceneObject> anchor(room.vr.anchor->sceneObject());
    for (int f = 0; f < 40 && anchor && anchor->activeSelf(); ++f) room.vr.Step();
    ASSERT_TRUE(anchor);
    EXPECT_FALSE(anchor->activeSelf());
    EXPECT_GE(room.vr.fadeImage->color().w, 1.0f);
    EXPECT_FALSE(room.A->video->isPlaying());
    EXPECT_FALSE(room.Humming());
    // The head stops turning with the device before the scene changes.
    EXPECT_FALSE(room.vr.head->GetComponent<GyroController>()->enabled());
    // The load follows the clean-up within two frames.
    room.vr.Step(2);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
}

}  // namespace
