#pragma once
// A group of small video planes shown one after another in random order, for as long as the
// component exists: each plane is prepared just before it is shown, fades in, stays for
// `visibleTime` seconds and fades out while the next one comes.

#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Renderer.h"
#include "platform/routines/Routine.h"

namespace arbook {

class VideoPlayer;

class TargetPlaneVideoDelay : public Component {
public:
    std::vector<Ref<VideoPlayer>> videoPlayers;
    float delay = 0.25f;
    float visibleTime = 3.0f;
    // The players whose objects were active when the component was created, each with the
    // renderer of its own object, in insertion order.
    std::vector<std::pair<Ref<VideoPlayer>, Ref<Renderer>>> _videoPlayerRenderers;
    RoutineHandle _videoSpawnRoutine;

    void Awake() override;
    void OnDestroy() override;

private:
    Routine SpawnVideos();
    static void SetPlaneAlpha(Renderer* renderer, float alpha);
};

}  // namespace arbook
