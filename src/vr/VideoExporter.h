#pragma once
// A hook for recording the 360 view to a video. Recording from inside the app is not available
// (on the phone nor here): Record says so. `arbook play --record` records what a run shows.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/AssetRef.h"
#include "platform/render/RenderTexture.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Camera;
class VideoPlayer;

class VideoExporter : public Component {
public:
    static constexpr const char* kNotAvailable = "Recording Not Available on this Platform";

    static inline Ref<VideoExporter> Instance;
    Ref<Camera> camera;
    // A recording's settings; they have no effect here.
    AssetRef<RenderTexture> Cubemap;
    AssetRef<RenderTexture> equirect;
    float videoLength = 0;
    int fps = 60;
    std::string filePath;
    std::string videoName;
    int imageWidth = 3840;
    bool RecordVideo = false;
    Ref<VideoPlayer> videoPlayer;
    bool recordOnStart = false;

    void Awake() override;

    Routine Record();
};

}  // namespace arbook
