// Shell components on a page (its looping sound) hear the page's TrackingLost through this.
#include "platform/core/SceneObject.h"
#include "shell/TrackingLostHooks.h"
#include "tracking/ExtendedTrackableEventHandler.h"

namespace arbook {
namespace {

const bool kHooked = (
    TrackingLostHooks::subscribe = [](SceneObject* from,
                                      std::function<void()> onLost) -> std::function<void()> {
        auto* handler = from ? from->GetComponentInParent<ExtendedTrackableEventHandler>() : nullptr;
        if (!handler) return {};
        const int id = handler->TrackingLost.Subscribe(std::move(onLost));
        Ref<ExtendedTrackableEventHandler> h(handler);
        return [h, id] {
            if (h) h->TrackingLost.Unsubscribe(id);
        };
    },
    true);

}  // namespace
}  // namespace arbook
