#include "platform/content/TimedEvent.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"

namespace arbook {

void TimedEvent::Restart() {
    elapsed_ = 0.0;
    timesRaised_ = 0;
}

void TimedEvent::OnEnable() { Restart(); }

void TimedEvent::Update() {
    if (timesRaised_ > 0 && interval <= 0) return;
    elapsed_ += Time::deltaTime();
    // The due time is worked out from the fields each frame, so code may change them after the
    // component is enabled; at most one raise per frame, so a long frame does not burst the event.
    const double due = static_cast<double>(delay) + static_cast<double>(timesRaised_) * interval;
    if (elapsed_ + 1e-6 < due) return;
    ++timesRaised_;
    onTime.Invoke();
}

ARBOOK_REGISTER_COMPONENT(TimedEvent, [](auto& t) {
    t.Field("delay", &TimedEvent::delay);
    t.Field("interval", &TimedEvent::interval);
    t.Field("onTime", &TimedEvent::onTime);
    t.Method("Restart", &TimedEvent::Restart);
});

}  // namespace arbook
