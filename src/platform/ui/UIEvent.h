#pragma once
// A control's event: the calls authored in content (run first, as the engine's events do), then
// listeners added in code, which receive the control's new value.

#include <functional>
#include <vector>

#include "platform/content/AuthoredEvent.h"

namespace arbook {

template <class... T>
class UIEvent {
public:
    AuthoredEvent authored;

    void Invoke(const T&... value) const {
        authored.Invoke();
        auto listeners = listeners_;  // a listener may add or remove listeners
        for (auto& l : listeners) l.fn(value...);
    }
    int AddListener(std::function<void(const T&...)> fn) {
        listeners_.push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

private:
    struct Listener {
        int id;
        std::function<void(const T&...)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

template <class... T>
struct FieldCodec<UIEvent<T...>> {
    static void Read(const Json& j, UIEvent<T...>& out, ReadContext& ctx) {
        FieldCodec<AuthoredEvent>::Read(j, out.authored, ctx);
    }
    static Json Write(const UIEvent<T...>& v, WriteContext& ctx) {
        return FieldCodec<AuthoredEvent>::Write(v.authored, ctx);
    }
};

}  // namespace arbook
