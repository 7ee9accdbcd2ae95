#pragma once
// How shell components on a page reach its tracking events, which the tracking module (built
// after the shell) raises. The tracking module sets the hook when it loads: it finds the page's
// handler on the object or its nearest parent, subscribes, and returns how to unsubscribe
// (empty when there is no handler).

#include <functional>

namespace arbook {

class SceneObject;

class TrackingLostHooks {
public:
    static inline std::function<std::function<void()>(SceneObject* from, std::function<void()> onLost)>
        subscribe;

    static std::function<void()> Subscribe(SceneObject* from, std::function<void()> onLost) {
        return subscribe ? subscribe(from, std::move(onLost)) : std::function<void()>();
    }
};

}  // namespace arbook
