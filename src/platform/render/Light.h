#pragma once
// A light of the scene: directional (a sun, shining along the object's forward), point (from the
// object's position, fading to nothing at `range`) or spot (a point light limited to a cone of
// `spotAngle` degrees about the forward, softened from `innerSpotAngle`). Every enabled light
// lights every lit surface, up to ViewDraw::MaxLights a view (the strongest, directional ones
// first); a scene without one is lit by RenderSettings' default sun.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderDevice.h"

namespace arbook {

class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;              // point and spot
    float spotAngle = 30;          // full cone, degrees
    float innerSpotAngle = 21.8f;  // where the falloff to the cone's edge begins

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace arbook
