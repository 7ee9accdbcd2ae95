#pragma once
// A VR room of video screens (VRVideo): one plays at a time, a background sound loops with a
// pause before each play, and the VR back button fades out, stops everything and returns to
// `arScene`.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class AudioSource;
class VRVideo;

class VRVideoControl : public Component {
public:
    std::string arScene = "AR_Main";
    // The rig the scene shows, found before the first frame.
    Ref<SceneObject> mainCamera;
    std::vector<Ref<VRVideo>> videoArray;
    float loopDelay = 0;
    Ref<AudioSource> audioSource;

    void Awake() override;
    void Start() override;

    void TurnOffCurrentVideo();
    void OnComplete();

private:
    Routine Begin();
    Routine BackgroundLoop();
    void Back();
};

}  // namespace arbook
