#pragma once
// Something the event system asks which UI elements lie under a screen point. Enabled raycasters
// on active objects take part, in the order they were enabled.

#include <climits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

namespace arbook {

class Camera;

class BaseRaycaster : public Component {
public:
    // Appends what lies under eventData.position.
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    virtual Camera* eventCamera() const = 0;
    // Raycasters with a higher priority come first when sorting results of different raycasters.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // Results are compared by depth only within one root raycaster.
    virtual BaseRaycaster* rootRaycaster() { return this; }

    // Every enabled raycaster of the current engine.
    static const std::vector<BaseRaycaster*>& All();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace arbook
