#pragma once
// The lab hub: picture frames (`polaroids`, each an InteractiveVideoVR360) filled from the hub's
// data asset with a 360 video, a thumbnail and a title each; gazing at a frame opens its video in
// the 360 video scene. After a short dark pause the hub fades in with the lab ambience; the VR
// back button fades out, stops the sound and returns to `arScene`.
//
// Frames beyond the videos are hidden and emptied; an entry without a clip or a thumbnail is
// reported, naming the asset and the entry, and leaves its frame as the scene has it.

#include <memory>
#include <string>
#include <vector>

#include "fieldtrips/AtlasLabVRData.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class InteractiveVideoVR360;

class AtlasLabExperience : public Component {
public:
    static constexpr float kPauseBeforeFadeIn = 1.2f;
    static constexpr float kAudioFadeOut = 0.5f;

    // The hub's content, kept across scenes.
    static inline std::shared_ptr<AtlasLabVRData> labData;
    std::string arScene = "AR_Main";
    std::vector<Ref<InteractiveVideoVR360>> polaroids;
    std::shared_ptr<AtlasLabVRData> debugLabVRData;
    bool backBtnTriggered = false;

    void Awake() override;
    void Start() override;

private:
    void FillFrames();
    Routine SceneRoutine();
    Routine ExitRoutine();
    void Back();
};

}  // namespace arbook
