#include "tracking/MulticastEvent.h"

#include <algorithm>

namespace arbook {

int MulticastEvent::Subscribe(std::function<void()> handler) {
    int id = nextId_++;
    subscribers_.push_back({id, std::move(handler)});
    return id;
}

void MulticastEvent::Unsubscribe(int id) {
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(), [id](auto& s) { return s.id == id; });
    if (it == subscribers_.end()) return;
    // While raising, the slot is only emptied so the loop's indices stay valid.
    if (raising_ > 0)
        it->handler = nullptr;
    else
        subscribers_.erase(it);
}

void MulticastEvent::Raise() {
    ++raising_;
    // Subscribers added during the raise are called from the next raise on.
    const size_t count = subscribers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (subscribers_[i].handler) {
            auto handler = subscribers_[i].handler;  // the call may unsubscribe it
            handler();
        }
    }
    if (--raising_ == 0) std::erase_if(subscribers_, [](auto& s) { return !s.handler; });
}

int MulticastEvent::subscriberCount() const {
    return static_cast<int>(std::count_if(subscribers_.begin(), subscribers_.end(),
                                          [](auto& s) { return static_cast<bool>(s.handler); }));
}

}  // namespace arbook
