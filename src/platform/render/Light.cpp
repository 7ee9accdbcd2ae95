/*
 * Makes lights loadable by registering their type names and fields, and keeps the render system's
 * list of lights in step with which ones are enabled.
 */
#include "platform/render/Light.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(LightType, {{"Spot", LightType::Spot},
                                 {"Directional", LightType::Directional},
                                 {"Point", LightType::Point}});

ARBOOK_REGISTER_COMPONENT(Light, [](auto& t) {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
    t.Field("innerSpotAngle", &Light::innerSpotAngle);
});

void Light::OnEnable() {
    if (auto* e = Engine::Current()) e->Service<RenderSystem>().AddLight(this);
}

// Looks the render system up with FindService, since a light may be disabled when the engine or
// that service is no longer there.
void Light::OnDisable() {
    if (auto* e = Engine::Current())
        if (auto* rs = e->FindService<RenderSystem>()) rs->RemoveLight(this);
}

}  // namespace arbook
