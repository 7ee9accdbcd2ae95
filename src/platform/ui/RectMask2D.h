#pragma once
// Clips the UI below it to its own rectangle: nothing of a descendant is drawn outside it, and a
// pointer outside it reaches none of them. Nested masks clip to the innermost one for drawing and
// to all of them for the pointer.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class Camera;
class RectTransform;
class Transform;

class RectMask2D final : public Component {
public:
    // The innermost live mask above `t` (not `t`'s own), or null.
    static RectMask2D* Above(const Transform* t);
    // Whether a screen point is inside every live mask above `t`.
    static bool PointVisible(const Transform* t, Vec2 screenPoint, const Camera* cam);

    RectTransform* rectTransform() const;
    // The mask's rectangle in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    // Whether any of the world-space corners' rectangle overlaps the mask (both as seen in the mask's
    // plane); a rectangle wholly outside is not drawn at all.
    bool Overlaps(const std::array<Vec3, 4>& worldCorners) const;
};

}  // namespace arbook
