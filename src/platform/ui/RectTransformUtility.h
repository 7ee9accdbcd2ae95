#pragma once
// Screen points against UI rectangles. Without a camera (overlay canvases) world space is screen
// pixels and the ray runs along +Z.

#include "platform/core/Math.h"
#include "platform/physics/Ray.h"

namespace arbook {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    static Ray ScreenPointToRay(const Camera* cam, Vec2 screenPoint);
    // Where the screen point's ray meets the rectangle's plane; false when parallel or behind.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vec2 screenPoint,
                                                   const Camera* cam, Vec3& world);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screenPoint,
                                                   const Camera* cam, Vec2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint, const Camera* cam);
    static Vec2 WorldToScreenPoint(const Camera* cam, const Vec3& world);
};

}  // namespace arbook
