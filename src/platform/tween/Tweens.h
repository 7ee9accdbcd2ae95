#pragma once
// Starting, querying and cancelling tweens of the current engine. Tweens without an easing are
// linear. Transform tweens start from the value the object has when the tween starts moving
// (after its delay); value tweens go from `from` to `to`. A tween whose target object is
// destroyed ends silently: no further update, no completion.
//
//   Tweens::ScaleY(anchor, 1, 5).SetEase(Ease::InOutSine).OnUpdate([&] { Follow(); });
//   Tweens::Value(overlay, 0.f, 1.f, 0.5f).OnUpdate([img](float a) { img->SetAlpha(a); });
//   Tweens::Cancel(gameObject);            // all its tweens, without their completions
//   Tweens::AlphaTo(fade, 0, 0.5f);        // through the object's IColorTarget

#include <span>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace arbook {

class SceneObject;

class Tweens {
public:
    // Value tweens; `owner` (may be null) is what cancel-by-object and destruction refer to.
    static Tween Value(SceneObject* owner, float from, float to, float time);
    static Tween Value(SceneObject* owner, const Vec3& from, const Vec3& to, float time);
    static Tween Value(SceneObject* owner, const Vec4& from, const Vec4& to, float time);

    static Tween Move(SceneObject* object, const Vec3& to, float time);  // world position
    static Tween MoveX(SceneObject* object, float to, float time);
    static Tween MoveY(SceneObject* object, float to, float time);
    static Tween MoveZ(SceneObject* object, float to, float time);
    static Tween MoveLocal(SceneObject* object, const Vec3& to, float time);
    static Tween MoveLocalX(SceneObject* object, float to, float time);
    static Tween MoveLocalY(SceneObject* object, float to, float time);
    static Tween MoveLocalZ(SceneObject* object, float to, float time);

    static Tween Scale(SceneObject* object, const Vec3& to, float time);  // local scale
    static Tween ScaleX(SceneObject* object, float to, float time);
    static Tween ScaleY(SceneObject* object, float to, float time);
    static Tween ScaleZ(SceneObject* object, float to, float time);

    // To Euler angles in degrees, each angle the short way round.
    static Tween Rotate(SceneObject* object, const Vec3& euler, float time);
    static Tween RotateLocal(SceneObject* object, const Vec3& euler, float time);
    // Turns by `degrees` about `axis` (world, or the object's own axes), beyond 180 if asked.
    static Tween RotateAround(SceneObject* object, const Vec3& axis, float degrees, float time);
    static Tween RotateAroundLocal(SceneObject* object, const Vec3& axis, float degrees, float time);

    // Colour or alpha of the object's first IColorTarget component (UI graphic, renderer);
    // `property` names a material colour property, empty for the main colour.
    static Tween ColorTo(SceneObject* object, const Vec4& to, float time, std::string_view property = {});
    static Tween AlphaTo(SceneObject* object, float to, float time, std::string_view property = {});

    // Along a Catmull-Rom spline through `points` at constant speed (world or local position).
    static Tween MoveSpline(SceneObject* object, std::span<const Vec3> points, float time);
    static Tween MoveSplineLocal(SceneObject* object, std::span<const Vec3> points, float time);

    static bool IsTweening(int id);
    static bool IsTweening(const SceneObject* object);
    static void Cancel(int id, bool callOnComplete = false);
    static void Cancel(const SceneObject* object, bool callOnComplete = false);
    static void CancelAll(bool callOnComplete = false);
    static void Pause(int id);
    static void Resume(int id);
    static void PauseAll();
    static void ResumeAll();
};

}  // namespace arbook
