/*
 * Copies the coordinates named by the axis choice from the target's world position into the
 * object's own. Start logs where the object stands and starts a routine that aligns it once after
 * five seconds, while FixedUpdate aligns it on each physics step. Both go through AlignAxis and
 * read `move` when they run.
 */
#include "space/AlignObject.h"

#include <cstdio>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

namespace {
// A new choice needs a name here, a row in kCopies at its enum value, and a higher bound in
// AlignAxis.
[[maybe_unused]] const bool kAxisRegistered =
    TypeRegistry::RegisterEnum<AlignObject::Axis>("AlignObject.Axis", {{"X", AlignObject::Axis::X},
                                                                       {"Y", AlignObject::Axis::Y},
                                                                       {"Z", AlignObject::Axis::Z},
                                                                       {"XZ", AlignObject::Axis::XZ},
                                                                       {"XY", AlignObject::Axis::XY},
                                                                       {"YZ", AlignObject::Axis::YZ},
                                                                       {"XYZ", AlignObject::Axis::XYZ}});

// As the engine prints a vector.
std::string Describe(const Vec3& v) {
    // snprintf cuts the text to the buffer, so huge coordinates are shortened.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

// Which coordinates each axis choice copies.
constexpr bool kCopies[7][3] = {{true, false, false}, {false, true, false}, {false, false, true},
                                {true, false, true},  {true, true, false},  {false, true, true},
                                {true, true, true}};
}  // namespace

ARBOOK_REGISTER_COMPONENT(AlignObject, [](auto& t) {
    t.Field("axis", &AlignObject::axis);
    t.Field("move", &AlignObject::move);
    t.Field("target", &AlignObject::target);
});

void AlignObject::Start() {
    Log::Info(sceneObject()->name() + " Position is: " + Describe(transform()->position()));
    StartRoutine(this, AlignAfterWait());
}

Routine AlignObject::AlignAfterWait() {
    co_await Seconds{5.0f};
    if (move) AlignAxis(axis);
}

void AlignObject::FixedUpdate() {
    if (move) AlignAxis(axis);
}

void AlignObject::AlignAxis(Axis which) {
    const Transform* t = target.get();
    if (!t) return;
    const int index = static_cast<int>(which);
    // The choice indexes the seven rows of kCopies, so a number outside 0 to 6 stops here.
    if (index < 0 || index > 6) return;
    const Vec3 from = t->position();
    // Starting from the own position keeps the coordinates not chosen: with XZ, own (1, 2, 3) and
    // target (7, 8, 9) give (7, 2, 9).
    Vec3 p = transform()->position();
    for (int c = 0; c < 3; ++c)
        if (kCopies[index][c]) p[c] = from[c];
    transform()->set_position(p);
}

}  // namespace arbook
