#pragma once
// An event whose calls are authored in content: a list of {target, operation, arguments} run in
// order by Invoke(), followed by listeners added in code (as the engine's UnityEvent does).
//
// JSON: [{"target": "#fade", "method": "FadeOut"}, {"target": "#door", "method": "SetActive", "args":
// [false]}]

#include <functional>
#include <string>
#include <vector>

#include "platform/content/FieldCodec.h"
#include "platform/content/MethodArg.h"

namespace arbook {

struct AuthoredCall {
    Ref<Object> target;  // a scene object or a component
    std::string method;
    std::vector<MethodArg> args;
};

class AuthoredEvent {
public:
    std::vector<AuthoredCall> calls;

    // Authored calls whose target is gone are skipped; a failing call is logged and the rest run.
    void Invoke() const;

    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();  // code listeners only; authored calls stay
    size_t listenerCount() const { return listeners_.size(); }

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

template <>
struct FieldCodec<AuthoredEvent> {
    // Checks that each target has the operation with that many arguments.
    static void Read(const Json& j, AuthoredEvent& out, ReadContext& ctx);
    static Json Write(const AuthoredEvent& v, WriteContext& ctx);
};

// One argument from JSON: a bool, an integer, a number, a string or a reference ("#id"/{"ref"}).
MethodArg ReadMethodArg(const Json& j, ReadContext& ctx);
Json WriteMethodArg(const MethodArg& arg, WriteContext& ctx);

}  // namespace arbook
