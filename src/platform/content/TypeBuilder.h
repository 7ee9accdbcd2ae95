#pragma once
// The describer handed to a registration: `t.Field(...)`, `t.Property(...)`, `t.Method(...)`,
// `t.Base<B>()`.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/content/FieldCodec.h"
#include "platform/content/TypeInfo.h"

namespace arbook {

namespace detail {

template <class C, class... A, size_t... I, class F>
void CallWithArgs(F& fn, C& obj, [[maybe_unused]] std::span<const MethodArg> args,
                  std::index_sequence<I...>) {
    std::invoke(fn, obj, MethodArgAs<A>(args[I])...);
}

template <class C, class... A, class F>
std::function<void(void*, std::span<const MethodArg>)> MakeInvoker(F fn) {
    return [fn = std::move(fn)](void* object, std::span<const MethodArg> args) mutable {
        if (args.size() != sizeof...(A))
            throw std::invalid_argument(std::string("expects ") + std::to_string(sizeof...(A)) +
                                        " argument(s), got " + std::to_string(args.size()));
        CallWithArgs<C, A...>(fn, *static_cast<C*>(object), args, std::index_sequence_for<A...>{});
    };
}

template <class T>
struct CallableTraits : CallableTraits<decltype(&T::operator())> {};
template <class L, class R, class Self, class... A>
struct CallableTraits<R (L::*)(Self, A...) const> {
    using args = std::tuple<A...>;
};
template <class L, class R, class Self, class... A>
struct CallableTraits<R (L::*)(Self, A...)> {
    using args = std::tuple<A...>;
};

}  // namespace detail

// Names a type as a value, for `t.Base(typeOf<B>)`: inside the registration's generic lambda
// `t.Base<B>()` would need the `template` keyword.
template <class T>
struct TypeTag {};
template <class T>
inline constexpr TypeTag<T> typeOf{};

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A data member (of C or of one of its bases), read and written under `name`.
    template <class T, class Owner>
    requires std::is_base_of_v<Owner, C> TypeBuilder& Field(std::string name, T Owner::*member) {
        info_.fields.push_back(FieldInfo{std::move(name),
                                         [member](void* o, const Json& j, ReadContext& ctx) {
                                             FieldCodec<T>::Read(j, static_cast<C*>(o)->*member, ctx);
                                         },
                                         [member](const void* o, WriteContext& ctx) {
                                             return FieldCodec<T>::Write(static_cast<const C*>(o)->*member,
                                                                         ctx);
                                         }});
        return *this;
    }

    // A value behind an accessor pair: `t.Property("fadeTime", &C::fadeTime, &C::set_fadeTime)`.
    template <class Getter, class Setter>
    TypeBuilder& Property(std::string name, Getter get, Setter set) {
        using T = std::decay_t<std::invoke_result_t<Getter, const C&>>;
        info_.fields.push_back(FieldInfo{std::move(name),
                                         [get, set](void* o, const Json& j, ReadContext& ctx) {
                                             T v = std::invoke(get, std::as_const(*static_cast<C*>(o)));
                                             FieldCodec<T>::Read(j, v, ctx);
                                             std::invoke(set, *static_cast<C*>(o), std::move(v));
                                         },
                                         [get](const void* o, WriteContext& ctx) {
                                             return FieldCodec<T>::Write(
                                                 std::invoke(get, *static_cast<const C*>(o)), ctx);
                                         }});
        return *this;
    }

    // An operation invoked by name. Parameters: bool, integers, enums, numbers, strings, objects.
    template <class R, class Owner, class... A>
    requires std::is_base_of_v<Owner, C> TypeBuilder& Method(std::string name, R (Owner::*fn)(A...)) {
        return AddMethod<A...>(std::move(name),
                               [fn](C& c, auto&&... a) { (c.*fn)(std::forward<decltype(a)>(a)...); });
    }
    template <class R, class Owner, class... A>
    requires std::is_base_of_v<Owner, C> TypeBuilder& Method(std::string name, R (Owner::*fn)(A...) const) {
        return AddMethod<A...>(std::move(name),
                               [fn](C& c, auto&&... a) { (c.*fn)(std::forward<decltype(a)>(a)...); });
    }
    // A callable taking (C&, args...), for overloaded operations or small adapters.
    template <class F>
    requires std::is_class_v<std::decay_t<F>> TypeBuilder& Method(std::string name, F fn) {
        using Args = typename detail::CallableTraits<std::decay_t<F>>::args;
        return AddMethodTuple(std::move(name), std::move(fn), static_cast<Args*>(nullptr));
    }

    // A check of the values content set, for `arbook validate`: `fn(const C&, problems)` appends
    // one line for each value out of range. Loading does not fail on them; the type decides what
    // it does with such values at run time.
    template <class F>
    TypeBuilder& Check(F fn) {
        info_.check = [fn = std::move(fn)](const void* o, std::vector<std::string>& problems) {
            fn(*static_cast<const C*>(o), problems);
        };
        return *this;
    }

    // Inherit the fields and operations of a registered base class: `t.Base(typeOf<B>)`.
    template <class B>
    requires std::is_base_of_v<B, C> TypeBuilder& Base(TypeTag<B> = {}) {
        info_.bases.push_back(
            BaseInfo{typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<C*>(p)); }});
        return *this;
    }

private:
    template <class... A, class F>
    TypeBuilder& AddMethod(std::string name, F fn) {
        info_.methods.push_back(
            MethodInfo{std::move(name), sizeof...(A), detail::MakeInvoker<C, A...>(std::move(fn))});
        return *this;
    }
    template <class F, class... A>
    TypeBuilder& AddMethodTuple(std::string name, F fn, std::tuple<A...>*) {
        return AddMethod<A...>(std::move(name), std::move(fn));
    }

    TypeInfo& info_;
};

}  // namespace arbook
