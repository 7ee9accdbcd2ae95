#pragma once
// Raycasts the graphics of the canvas on its object (nested canvases bring their own).

#include "platform/physics/LayerMask.h"
#include "platform/ui/BaseRaycaster.h"

namespace arbook {

class Canvas;

enum class BlockingObjects { None, ThreeD };

class GraphicRaycaster final : public BaseRaycaster {
public:
    bool ignoreReversedGraphics = true;
    // With ThreeD, colliders in front of the canvas (within the camera's range) hide it.
    BlockingObjects blockingObjects = BlockingObjects::None;
    int blockingMask = LayerMask::Everything;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    BaseRaycaster* rootRaycaster() override;
    Canvas* canvas() const;
};

}  // namespace arbook
