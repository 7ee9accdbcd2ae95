#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace arbook {

// One argument of an operation invoked by name (authored events, timeline signals, animation
// events): nothing, a bool, an integer, a number, a string or an object.
using MethodArg = std::variant<std::monostate, bool, int64_t, double, std::string, Ref<Object>>;

std::string MethodArgKind(const MethodArg& arg);

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};

// An object argument as T: the object itself, or for a scene object its first component of type T,
// or for a component its scene object.
template <class T>
T* ObjectArgAs(Object* o) {
    if (!o) return nullptr;
    if (typeid(*o) == typeid(T)) return static_cast<T*>(o);  // the common case, without a search
    if (auto* t = dynamic_cast<T*>(o)) return t;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent<T>();
        if (auto* c = dynamic_cast<Component*>(o)) return c->sceneObject()->GetComponent<T>();
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
        if (auto* c = dynamic_cast<Component*>(o)) return c->sceneObject();
    }
    return nullptr;
}

[[noreturn]] void ThrowArgMismatch(const char* expected, const MethodArg& got);

}  // namespace detail

// Converts an argument to the parameter type P of a registered operation; throws
// std::invalid_argument when the kinds do not fit.
template <class P>
std::decay_t<P> MethodArgAs(const MethodArg& arg) {
    using T = std::decay_t<P>;
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        detail::ThrowArgMismatch("a boolean", arg);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        if (auto* i = std::get_if<int64_t>(&arg)) return static_cast<T>(*i);
        detail::ThrowArgMismatch("an integer", arg);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto* d = std::get_if<double>(&arg)) return static_cast<T>(*d);
        if (auto* i = std::get_if<int64_t>(&arg)) return static_cast<T>(*i);
        detail::ThrowArgMismatch("a number", arg);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return *s;
        detail::ThrowArgMismatch("a string", arg);
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        using O = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (std::holds_alternative<std::monostate>(arg)) return nullptr;
        if (auto* r = std::get_if<Ref<Object>>(&arg)) return detail::ObjectArgAs<O>(r->get());
        detail::ThrowArgMismatch("an object", arg);
    } else if constexpr (detail::IsRef<T>::value) {
        using O = typename detail::IsRef<T>::type;
        if (std::holds_alternative<std::monostate>(arg)) return T();
        if (auto* r = std::get_if<Ref<Object>>(&arg)) return T(detail::ObjectArgAs<O>(r->get()));
        detail::ThrowArgMismatch("an object", arg);
    } else {
        static_assert(sizeof(T) == 0, "operation parameters are bool, integers, numbers, strings or objects");
    }
}

}  // namespace arbook
