/*
 * Builds each tween by picking a kind, having Start obtain an entry from the engine's TweenSystem,
 * and writing the target values into that entry. Start gives back two things: the entry to fill in
 * and a Tween handle made of the system and the new id. If no entry comes back, the helpers skip
 * their writes and return the empty handle, so callers can chain on the result either way. The
 * queries and controls at the end forward to the same system, which holds the running state.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/IColorTarget.h"

namespace arbook {

namespace {

using Entry = TweenSystem::Entry;

// A started record for `object`, or null (and an empty Tween) when the object is missing.
Tween Start(TweenKind kind, SceneObject* object, float time, bool needsObject, Entry& out) {
    // Cleared first, so that each early return leaves the caller an entry that tests false.
    out = {};
    // A dead object counts as a missing one. A value tween is then still created, with no owner,
    // while a tween that needs its object stops at the next test.
    if (object && !object->IsAlive()) object = nullptr;
    if (needsObject && !object) return {};
    TweenSystem& system = TweenSystem::Instance();
    int id = 0;
    out = system.Create(kind, object, time, id);
    return out ? Tween(&system, id) : Tween();
}

// `axis` is 0 for x, 1 for y and 2 for z. The target goes into to.x whichever axis is meant: MoveY
// to 5 stores axis 1 and to.x = 5, and leaves to.y alone.
Tween Axis(TweenKind kind, SceneObject* object, int axis, float to, float time) {
    Entry r;
    Tween tw = Start(kind, object, time, true, r);
    if (r) {
        r.motion->axis = static_cast<unsigned char>(axis);
        r.motion->to.x = to;
    }
    return tw;
}

// Only the end value is written, since a transform tween takes its start from the object once it
// begins to move. Callers pack what they need into the four components, such as an angle in w.
Tween To(TweenKind kind, SceneObject* object, const Vec4& to, float time) {
    Entry r;
    Tween tw = Start(kind, object, time, true, r);
    if (r) r.motion->to = to;
    return tw;
}

Tween Colour(TweenKind kind, SceneObject* object, const Vec4& to, float time, std::string_view property) {
    // Tested here as well as in Start, because the component lookup below uses the object before
    // Start runs.
    if (!object || !object->IsAlive()) return {};
    IColorTarget* target = object->GetComponent<IColorTarget>();
    // Decided before Start, so that no entry is created for a tween that has nothing to colour.
    if (!target) {
        Log::Warning("No colour target on '" + object->name() + "' for a colour tween");
        return {};
    }
    Entry r;
    Tween tw = Start(kind, object, time, true, r);
    if (r) {
        r.motion->to = to;
        r.record->colorTarget = target;
        // The cross-cast reaches the Component side of the target to get its lifetime token. The
        // token is stored beside the raw pointer, which cannot tell by itself that the component
        // has gone.
        r.record->colorToken = dynamic_cast<Component*>(target)->lifetime();
        // The characters are copied, since the view may point at text that does not outlive this
        // call.
        r.record->property.assign(property);
    }
    return tw;
}

Tween Spline(TweenKind kind, SceneObject* object, std::span<const Vec3> points, float time) {
    // One point gives no path to follow. The test comes before Start, so a rejected call leaves no
    // entry behind.
    if (points.size() < 2) {
        Log::Warning("A path tween needs at least two points");
        return {};
    }
    Entry r;
    Tween tw = Start(kind, object, time, true, r);
    if (r) {
        // A spline the record already holds is refilled rather than replaced.
        if (!r.record->spline) r.record->spline = std::make_unique<CatmullRomSpline>();
        r.record->spline->Set(points);
    }
    return tw;
}

}  // namespace

// Passes needsObject as false, so a null owner is accepted. Unlike the transform tweens, both ends
// are known now and written at once; a single float uses just the x components.
Tween Tweens::Value(SceneObject* owner, float from, float to, float time) {
    Entry r;
    Tween tw = Start(TweenKind::Value1, owner, time, false, r);
    if (r) {
        r.motion->from.x = from;
        r.motion->to.x = to;
    }
    return tw;
}

Tween Tweens::Value(SceneObject* owner, const Vec3& from, const Vec3& to, float time) {
    Entry r;
    Tween tw = Start(TweenKind::Value3, owner, time, false, r);
    if (r) {
        r.motion->from = Vec4(from, 0);
        r.motion->to = Vec4(to, 0);
    }
    return tw;
}

Tween Tweens::Value(SceneObject* owner, const Vec4& from, const Vec4& to, float time) {
    Entry r;
    Tween tw = Start(TweenKind::Value4, owner, time, false, r);
    if (r) {
        r.motion->from = from;
        r.motion->to = to;
    }
    return tw;
}

Tween Tweens::Move(SceneObject* o, const Vec3& to, float time) { return To(TweenKind::Move, o, Vec4(to, 0), time); }
Tween Tweens::MoveX(SceneObject* o, float to, float time) { return Axis(TweenKind::MoveAxis, o, 0, to, time); }
Tween Tweens::MoveY(SceneObject* o, float to, float time) { return Axis(TweenKind::MoveAxis, o, 1, to, time); }
Tween Tweens::MoveZ(SceneObject* o, float to, float time) { return Axis(TweenKind::MoveAxis, o, 2, to, time); }
Tween Tweens::MoveLocal(SceneObject* o, const Vec3& to, float time) {
    return To(TweenKind::MoveLocal, o, Vec4(to, 0), time);
}
Tween Tweens::MoveLocalX(SceneObject* o, float to, float time) { return Axis(TweenKind::MoveLocalAxis, o, 0, to, time); }
Tween Tweens::MoveLocalY(SceneObject* o, float to, float time) { return Axis(TweenKind::MoveLocalAxis, o, 1, to, time); }
Tween Tweens::MoveLocalZ(SceneObject* o, float to, float time) { return Axis(TweenKind::MoveLocalAxis, o, 2, to, time); }

Tween Tweens::Scale(SceneObject* o, const Vec3& to, float time) { return To(TweenKind::Scale, o, Vec4(to, 0), time); }
Tween Tweens::ScaleX(SceneObject* o, float to, float time) { return Axis(TweenKind::ScaleAxis, o, 0, to, time); }
Tween Tweens::ScaleY(SceneObject* o, float to, float time) { return Axis(TweenKind::ScaleAxis, o, 1, to, time); }
Tween Tweens::ScaleZ(SceneObject* o, float to, float time) { return Axis(TweenKind::ScaleAxis, o, 2, to, time); }

Tween Tweens::Rotate(SceneObject* o, const Vec3& euler, float time) {
    return To(TweenKind::Rotate, o, Vec4(euler, 0), time);
}
Tween Tweens::RotateLocal(SceneObject* o, const Vec3& euler, float time) {
    return To(TweenKind::RotateLocal, o, Vec4(euler, 0), time);
}
Tween Tweens::RotateAround(SceneObject* o, const Vec3& axis, float degrees, float time) {
    // The angle travels in w as a plain number instead of being turned into an end rotation, so
    // 720 degrees stays two full turns. The axis is normalized so that its length has no
    // influence.
    return To(TweenKind::RotateAround, o, Vec4(Vectors::Normalized(axis), degrees), time);
}
Tween Tweens::RotateAroundLocal(SceneObject* o, const Vec3& axis, float degrees, float time) {
    return To(TweenKind::RotateAroundLocal, o, Vec4(Vectors::Normalized(axis), degrees), time);
}

Tween Tweens::ColorTo(SceneObject* o, const Vec4& to, float time, std::string_view property) {
    return Colour(TweenKind::Color, o, to, time, property);
}
Tween Tweens::AlphaTo(SceneObject* o, float to, float time, std::string_view property) {
    // The alpha target sits in x, not in w where a colour keeps it: fading to 0.5 stores (0.5, 0,
    // 0, 0).
    return Colour(TweenKind::Alpha, o, Vec4(to, 0, 0, 0), time, property);
}

Tween Tweens::MoveSpline(SceneObject* o, std::span<const Vec3> points, float time) {
    return Spline(TweenKind::Path, o, points, time);
}
Tween Tweens::MoveSplineLocal(SceneObject* o, std::span<const Vec3> points, float time) {
    return Spline(TweenKind::PathLocal, o, points, time);
}

bool Tweens::IsTweening(int id) {
    // With no current engine or no tween system nothing can be running, so the answer is false.
    auto* s = Engine::Current() ? Engine::Current()->FindService<TweenSystem>() : nullptr;
    return s && s->IsTweening(id);
}
bool Tweens::IsTweening(const SceneObject* object) {
    auto* s = Engine::Current() ? Engine::Current()->FindService<TweenSystem>() : nullptr;
    return s && s->IsTweening(object);
}
void Tweens::Cancel(int id, bool callOnComplete) { TweenSystem::Instance().Cancel(id, callOnComplete); }
void Tweens::Cancel(const SceneObject* object, bool callOnComplete) {
    TweenSystem::Instance().Cancel(object, callOnComplete);
}
void Tweens::CancelAll(bool callOnComplete) { TweenSystem::Instance().CancelAll(callOnComplete); }
void Tweens::Pause(int id) { TweenSystem::Instance().Pause(id); }
void Tweens::Resume(int id) { TweenSystem::Instance().Resume(id); }
void Tweens::PauseAll() { TweenSystem::Instance().PauseAll(); }
void Tweens::ResumeAll() { TweenSystem::Instance().ResumeAll(); }

}  // namespace arbook
