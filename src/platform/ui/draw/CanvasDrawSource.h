#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/DrawSource.h"

namespace arbook {

class Canvas;
class Camera;
class Graphic;
class Material;
class Mesh;
class TextMesh;

// Turns the canvases' graphics into draws: overlay canvases over everything in screen pixels,
// screen-space camera canvases for their camera, world-space canvases for every camera whose
// culling mask has their layer. Within a canvas, elements draw in hierarchy order; root canvases
// by sorting order, then scene order. Each element's geometry is rebuilt only when it changes.
class CanvasDrawSource final : public EngineService, public DrawSource {
public:
    explicit CanvasDrawSource(Engine& engine);
    ~CanvasDrawSource() override;

    // Makes sure the engine's canvases are drawn (idempotent).
    static CanvasDrawSource& Attach(Engine& engine);

    void CollectCameraDraws(const Camera& camera, std::vector<DrawItem>& items) override;
    void CollectOverlayDraws(std::vector<DrawItem>& items) override;

    // Elements whose geometry is held, for tests.
    int cachedElements() const { return static_cast<int>(elements_.size()); }

private:
    struct Element;
    void Collect(Canvas& root, std::vector<DrawItem>& items, float distance);
    std::vector<Canvas*> RootCanvases() const;
    Element* Prepare(Graphic& g);
    int frameHook_ = 0;
    Engine& engine_;
    std::unordered_map<const Graphic*, std::unique_ptr<Element>> elements_;
};

}  // namespace arbook
