/*
 * Copies the slider's value into the public speed factor on each Update, so while a slider is set,
 * a factor written elsewhere lasts only until then.
 */
#include "experiences/GlobalValues.h"

#include "platform/content/TypeRegistry.h"
#include "platform/ui/Slider.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(GlobalValues, [](auto& t) {
    t.Field("globalPlanetRotationAroundSun", &GlobalValues::globalPlanetRotationAroundSun);
    t.Field("solarSystemSpeedSlider", &GlobalValues::solarSystemSpeedSlider);
});

void GlobalValues::Update() {
    if (Slider* s = solarSystemSpeedSlider.get()) globalPlanetRotationAroundSun = s->value();
}

}  // namespace arbook
