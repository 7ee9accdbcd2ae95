#include "platform/content/TimedEvent.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"

namespace arbook {

void TimedEvent::Restart() {
    elapsed_ = 0.0;
    next_ = delay;
    timesRaised_ = 0;
}

void TimedEvent::OnEnable() { Restart(); }

void TimedEvent::Update() {
    elapsed_ += Time::deltaTime();
    // At most one raise per frame: a long frame does not burst the event.
    if (next_ < 0 || elapsed_ + 1e-9 < next_) return;
    ++timesRaised_;
    next_ = interval > 0 ? next_ + interval : -1.0;
    onTime.Invoke();
}

ARBOOK_REGISTER_COMPONENT(TimedEvent, [](auto& t) {
    t.Field("delay", &TimedEvent::delay);
    t.Field("interval", &TimedEvent::interval);
    t.Field("onTime", &TimedEvent::onTime);
    t.Method("Restart", &TimedEvent::Restart);
});

}  // namespace arbook
