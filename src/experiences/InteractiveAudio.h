#pragma once
// The gaze item of one sound: a click plays the audio item from the item's place on the page and
// hides the outlines of the page until the sound ends.

#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class AudioExperience;

class InteractiveAudio : public InteractiveItem {
public:
    std::string audioID;
    Ref<AudioExperience> audioExperience;

    // True from a click until the item is turned off.
    bool audioPlaying() const { return audioPlaying_; }
    void set_audioPlaying(bool value) { audioPlaying_ = value; }
    // The item's outline effect (its first child).
    SceneObject* outline() const { return outline_.get(); }
    void set_outline(SceneObject* value) { outline_ = value; }

    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetLost() override;

    void SetAudioControl(AudioExperience* _audioControl);
    // Runs on the shared routine scheduler.
    Routine PlayAudio();
    // Back to idle. Kills every routine of the routine scheduler, not only this item's.
    void TurnOffAudio();

private:
    bool audioPlaying_ = false;
    Ref<SceneObject> outline_;
};

}  // namespace arbook
