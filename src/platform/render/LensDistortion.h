#pragma once
// The lens of a phone headset and the picture that makes it look straight. The lens pushes a
// point seen at radius r from its centre (in tangent units, tan of the angle off the axis) out to
// r (1 + k1 r² + k2 r⁴); so each eye is drawn into a picture of `fieldOfView` and shown on the
// screen pulled in by the same polynomial (a barrel), which the lens then straightens. The
// picture's edge (top and bottom of the eye's viewport) sits at the field of view's edge.

#include "platform/core/Math.h"

namespace arbook {

struct LensDistortion {
    float k1 = 0;
    float k2 = 0;
    float fieldOfView = 90;  // vertical, degrees, of each eye's picture

    // How much the lens scales a point at radius² `r2`.
    float Factor(float r2) const { return 1 + r2 * (k1 + r2 * k2); }
    // tan(fieldOfView / 2): the picture's half height in tangent units.
    float PictureEdge() const;
    // The radius on the screen that the lens pushes out to the picture's edge.
    float ScreenEdge() const;
    // The point of the eye's picture (0..1, origin bottom-left) shown at `viewport` (0..1 across
    // the eye's viewport) of `aspect` = width / height; outside 0..1 nothing is shown there.
    Vec2 PictureUv(Vec2 viewport, float aspect) const;
    // The other way: where on the eye's viewport the picture's point `uv` is shown.
    Vec2 ViewportPoint(Vec2 uv, float aspect) const;
    // The eye camera's projection while its picture is drawn through the lens.
    Mat4 Projection(float aspect, float nearClip, float farClip) const;
};

}  // namespace arbook
