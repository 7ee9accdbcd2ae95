#pragma once
// The renderer of one engine. In step 8 of every frame each enabled camera, in depth order,
// raises begin-camera-rendering and then draws: its culled renderers (opaque front to back,
// then transparent back to front) go to the device as one view. Overlay draws come last.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/DrawSource.h"
#include "platform/render/RenderPipelineManager.h"

namespace arbook {

class Camera;
class Light;
class Renderer;

class RenderSystem : public EngineService {
public:
    explicit RenderSystem(Engine& engine);

    void AddRenderer(Renderer* r);
    void RemoveRenderer(Renderer* r);
    // A source added `beforeOthers` draws its overlays under those of the sources before it.
    void AddDrawSource(DrawSource* s, bool beforeOthers = false);
    void RemoveDrawSource(DrawSource* s);
    // Filters see each camera's view after it is built and before it is drawn, and may send it
    // elsewhere (a headset's lens pass draws the eyes into pictures of their own). Returns an id.
    using ViewFilter = std::function<void(const Camera&, ViewDraw&)>;
    int AddViewFilter(ViewFilter filter);
    void RemoveViewFilter(int id);
    void AddLight(Light* l);
    void RemoveLight(Light* l);

    int AddBeginCameraRendering(CameraRenderingHandler handler);
    void RemoveBeginCameraRendering(int id);

    void RenderFrame();
    void RenderCamera(Camera& camera);
    Camera* currentCamera() const { return current_; }

    // The view a camera would draw now, without drawing it.
    ViewDraw BuildView(const Camera& camera);

private:
    struct Handler {
        int id;
        CameraRenderingHandler fn;
    };
    void RaiseBeginCameraRendering(Camera& camera);
    void CollectLights(ViewDraw& view) const;

    std::vector<Renderer*> renderers_;
    std::vector<DrawSource*> sources_;
    std::vector<Light*> lights_;
    std::vector<Handler> handlers_;
    std::vector<std::pair<int, ViewFilter>> filters_;
    int nextHandler_ = 1;
    Camera* current_ = nullptr;
};

}  // namespace arbook
