/*
 * Holds one callable of unknown type. Assign builds it in raw storage, or on the heap with just
 * the pointer stored, and records two function pointers: one calls it, the other moves or destroys
 * it. Calls, moves and reset() go through these two alone. Both are null when empty and set when
 * full.
 */
#pragma once
// A move-only callable stored in place when it fits `Capacity` bytes (on the heap otherwise), so
// that starting a tween with ordinary callbacks allocates nothing.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace arbook {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    // The constraint keeps this template from taking over moves of InlineFunction itself and
    // rejects callables whose result does not convert to R.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, InlineFunction> && std::is_invocable_r_v<R, F&, Args...>)
    InlineFunction(F&& f) {
        Assign(std::forward<F>(f));
    }
    InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            reset();
            MoveFrom(o);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    template <class F>
    void Assign(F&& f) {
        using T = std::decay_t<F>;
        // The old callable goes first. If building the new one throws, the object stays empty,
        // since the pointers are set only afterwards.
        reset();
        // A type whose move may throw goes to the heap, because the move operations here are
        // noexcept.
        if constexpr (sizeof(T) <= Capacity && alignof(T) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<T>) {
            new (storage_) T(std::forward<F>(f));
            invoke_ = [](void* s, Args... a) -> R { return (*static_cast<T*>(s))(std::forward<Args>(a)...); };
            manage_ = [](void* dst, void* src) {
                if (dst) new (dst) T(std::move(*static_cast<T*>(src)));
                static_cast<T*>(src)->~T();
            };
        } else {
            *reinterpret_cast<T**>(storage_) = new T(std::forward<F>(f));
            invoke_ = [](void* s, Args... a) -> R { return (**static_cast<T**>(s))(std::forward<Args>(a)...); };
            // Moving hands over the heap pointer and leaves the callable where it is; a null dst
            // deletes it.
            manage_ = [](void* dst, void* src) {
                if (dst)
                    *static_cast<T**>(dst) = *static_cast<T**>(src);
                else
                    delete *static_cast<T**>(src);
            };
        }
    }

    explicit operator bool() const { return invoke_ != nullptr; }
    // Must not be called while empty; test with operator bool first.
    R operator()(Args... a) { return invoke_(storage_, std::forward<Args>(a)...); }
    void reset() {
        if (manage_) manage_(nullptr, storage_);
        invoke_ = nullptr;
        manage_ = nullptr;
    }

private:
    // Expects this object to be empty already, as it overwrites the storage without destroying
    // anything.
    void MoveFrom(InlineFunction& o) {
        if (!o.invoke_) return;
        o.manage_(storage_, o.storage_);
        invoke_ = std::exchange(o.invoke_, nullptr);
        manage_ = std::exchange(o.manage_, nullptr);
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    R (*invoke_)(void*, Args...) = nullptr;
    void (*manage_)(void* dst, void* src) = nullptr;  // move into dst (if any), then destroy src
};

}  // namespace arbook
