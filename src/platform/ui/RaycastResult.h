#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class BaseRaycaster;

// One UI element under a screen point, with what the event system sorts by.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    BaseRaycaster* module = nullptr;
    float distance = 0;
    int index = 0;  // order the raycaster found it in
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vec3 worldPosition{0};
    Vec3 worldNormal{0};
    Vec2 screenPosition{0};

    bool isValid() const { return module != nullptr && gameObject; }
    void Clear() { *this = RaycastResult{}; }
};

}  // namespace arbook
