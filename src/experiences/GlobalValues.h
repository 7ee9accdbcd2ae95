#pragma once
// The orbit-speed factor that orbiting bodies read (RotateAround), taken every frame from a
// slider, so a child can speed the solar system up or slow it down. Without a slider the factor
// keeps its authored value.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class Slider;

class GlobalValues : public Component {
public:
    float globalPlanetRotationAroundSun = 1.0f;
    Ref<Slider> solarSystemSpeedSlider;

    void Update() override;
};

}  // namespace arbook
