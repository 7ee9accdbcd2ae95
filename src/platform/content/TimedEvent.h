#pragma once
// Raises an authored event `delay` seconds after the component starts, then every `interval`
// seconds when that is positive. Wires content together without code (demos, fixtures, simple
// page sequences).

#include "platform/content/AuthoredEvent.h"
#include "platform/core/Component.h"

namespace arbook {

class TimedEvent : public Component {
public:
    float delay = 0.0f;
    float interval = 0.0f;
    AuthoredEvent onTime;

    void Restart();
    int timesRaised() const { return timesRaised_; }

    void OnEnable() override;
    void Update() override;

private:
    double elapsed_ = 0.0;
    int timesRaised_ = 0;
};

}  // namespace arbook
