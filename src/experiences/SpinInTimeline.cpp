/*
 * Starts one tween per Spin call that turns the object about the chosen axis.
 */
#include "experiences/SpinInTimeline.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tweens.h"

ARBOOK_REGISTER_ENUM(arbook::SpinInTimeline::Axis, {{"x", arbook::SpinInTimeline::Axis::x},
                                                    {"y", arbook::SpinInTimeline::Axis::y},
                                                    {"z", arbook::SpinInTimeline::Axis::z}});

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SpinInTimeline, [](auto& t) {
    t.Field("rotations", &SpinInTimeline::rotations);
    t.Field("axis", &SpinInTimeline::axis);
    t.Field("tweenType", &SpinInTimeline::tweenType);
    t.Method("Spin", &SpinInTimeline::Spin);
});

void SpinInTimeline::Spin(float time) {
    // The y axis is the fall-through case, taken for any value other than x or z.
    const Vec3 around = axis == Axis::x ? Vec3(1, 0, 0) : axis == Axis::z ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The angle is in degrees: rotations 1.5 gives 540, and a negative count turns the other way.
    // Since time is the whole duration, more rotations in the same time mean a faster spin.
    Tweens::RotateAround(sceneObject(), around, rotations * 360.0f, time).SetEase(tweenType);
}

}  // namespace arbook
