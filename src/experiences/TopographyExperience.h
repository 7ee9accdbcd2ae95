#pragma once
// A landscape page: its content is shown while the page is found, and its timeline drives an
// ambient loop, chimes and volume changes through the operations below.

#include <string>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class TimelinePlayer;

class TopographyExperience : public PageExperience {
public:
    std::string ambiance;            // audio item of the ambient loop
    std::string ding;                // audio item of the chime
    float changeTime = 0;            // seconds of a volume change
    Ref<TimelinePlayer> experience;  // optional: the page's sequence

    void TurnOnExperienceBehavior() override;
    // Ends every routine of the shared scheduler and every sound, stops the sequence.
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    // As turning off, but the sequence is paused, to go on where it was when the page is back.
    void TargetLostBehavior() override;

    // For the page's timeline.
    void PlayAmbiance();
    void Ding(float pitch);
    void ChangeAmbianceVolume(float volume);
    void VolumeOverTime(float volume, std::string audioName);

private:
    void ShowModels(bool on);
};

}  // namespace arbook
