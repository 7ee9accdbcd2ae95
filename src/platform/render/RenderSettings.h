#pragma once
// Scene-wide lighting the lights leave open: the ambient light, brighter from the sky above than
// from the ground below, so that surfaces turned away from every light still show their form, as
// a model does in a room; and the sun that lights a scene without lights of its own.

#include "platform/core/Math.h"

namespace arbook {

class RenderSettings {
public:
    static Color ambientSkyColor();
    static void set_ambientSkyColor(const Color& c);
    static Color ambientGroundColor();
    static void set_ambientGroundColor(const Color& c);

    // The default sun: the direction it shines in (world space) and its colour.
    static Vec3 defaultLightDirection();
    static Color defaultLightColor();

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace arbook
