#pragma once
// A parameterless event with any number of subscribers, raised in subscription order. Raising an
// event without subscribers does nothing; a subscriber may unsubscribe (itself or another) while
// the event is being raised, and one removed that way is not called any more.

#include <functional>
#include <vector>

namespace arbook {

class MulticastEvent {
public:
    // Returns an id for Unsubscribe.
    int Subscribe(std::function<void()> handler);
    void Unsubscribe(int id);
    void Raise();
    int subscriberCount() const;

private:
    struct Subscriber {
        int id;
        std::function<void()> handler;
    };
    std::vector<Subscriber> subscribers_;
    int nextId_ = 1;
    int raising_ = 0;
};

}  // namespace arbook
