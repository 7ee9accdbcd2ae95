#pragma once
// A started tween, for setting its options right after starting it:
//
//   int id = Tweens::Scale(model, target, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Play(); }).id();
//
// The delay may be set until the tween starts; the rest at any time. On an ended or empty
// tween they do nothing. Update callbacks receive the tweened value as a
// float, Vec3 or Color (whichever they take), or nothing.

#include <type_traits>
#include <utility>

#include "platform/tween/TweenSystem.h"

namespace arbook {

class Tween {
public:
    Tween() = default;
    Tween(TweenSystem* system, int id) : system_(system), id_(id) {}

    int id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool IsTweening() const { return system_ && system_->IsTweening(id_); }

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // `passes` runs from the start each time; negative: endless.
    Tween& SetLoopCount(int passes);
    // `cycles` there-and-back runs; negative: endless.
    Tween& SetLoopPingPong(int cycles = -1);
    // Path tweens turn the object to face along the path.
    Tween& SetOrientToPath(bool orient);

    template <class F>
    Tween& OnStart(F&& f) {
        if (auto e = Find()) e.record->onStart.Assign(std::forward<F>(f));
        return *this;
    }
    template <class F>
    Tween& OnComplete(F&& f) {
        if (auto e = Find()) e.record->onComplete.Assign(std::forward<F>(f));
        return *this;
    }
    template <class F>
    Tween& OnUpdate(F&& f) {
        auto e = Find();
        if (!e) return *this;
        auto* r = e.motion;
        using T = std::decay_t<F>;
        if constexpr (std::is_invocable_v<T&, float>)
            r->onUpdate.Assign([f = T(std::forward<F>(f))](const Vec4& v) mutable { f(v.x); });
        else if constexpr (std::is_invocable_v<T&, const Vec3&>)
            r->onUpdate.Assign([f = T(std::forward<F>(f))](const Vec4& v) mutable { f(Vec3(v)); });
        else if constexpr (std::is_invocable_v<T&, const Vec4&>)
            r->onUpdate.Assign([f = T(std::forward<F>(f))](const Vec4& v) mutable { f(v); });
        else
            r->onUpdate.Assign([f = T(std::forward<F>(f))](const Vec4&) mutable { f(); });
        return *this;
    }

private:
    TweenSystem::Entry Find() const { return system_ ? system_->Find(id_) : TweenSystem::Entry{}; }
    TweenSystem* system_ = nullptr;
    int id_ = 0;
};

}  // namespace arbook
