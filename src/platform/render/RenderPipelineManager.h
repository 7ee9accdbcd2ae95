#pragma once
// The render pipeline's notifications. begin-camera-rendering is raised for each camera just
// before it draws: once a frame for every enabled camera in depth order, and on explicit
// Camera::Render. Handlers belong to the current engine.

#include <functional>

namespace arbook {

class Camera;
class RenderDevice;

struct ScriptableRenderContext {
    RenderDevice* device = nullptr;
};

using CameraRenderingHandler = std::function<void(ScriptableRenderContext&, Camera&)>;

class RenderPipelineManager {
public:
    // Returns an id for Remove; 0 when no engine is running.
    static int AddBeginCameraRendering(CameraRenderingHandler handler);
    // A handler removed while the notification is being raised is not called after that.
    static void RemoveBeginCameraRendering(int id);
};

}  // namespace arbook
