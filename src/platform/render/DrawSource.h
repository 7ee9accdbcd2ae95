#pragma once
// Draws that other modules (the UI's canvases) add to the frame.

#include <vector>

#include "platform/render/RenderDevice.h"

namespace arbook {

class Camera;

class DrawSource {
public:
    virtual ~DrawSource() = default;
    // Draws seen by `camera` (world-space and camera-space canvases).
    virtual void CollectCameraDraws(const Camera& camera, std::vector<DrawItem>& items) = 0;
    // Draws over everything, in screen pixels (overlay canvases).
    virtual void CollectOverlayDraws(std::vector<DrawItem>& items) = 0;
};

}  // namespace arbook
