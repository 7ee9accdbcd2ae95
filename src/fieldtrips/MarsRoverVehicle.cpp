/*
 * Moves a rover after a marker over uneven ground and animates its wheels from the movement that
 * results. Update works in a fixed order: it measures the last step, casts the ground ray, turns
 * and moves the body, then derives steering and spin from the body's new direction and the
 * measured step. The previous position and direction carry over between frames, as do the slope
 * and look rotations, which are eased separately and combined only for the body.
 */
#include "fieldtrips/MarsRoverVehicle.h"

#include <algorithm>

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace arbook {

ARBOOK_REGISTER_RECORD(Wheels, [](auto& t) {
    t.Field("wheelPivot", &Wheels::wheelPivot);
    t.Field("wheelMesh", &Wheels::wheelMesh);
});

ARBOOK_REGISTER_COMPONENT(MarsRoverVehicle, [](auto& t) {
    t.Field("target", &MarsRoverVehicle::target);
    t.Field("originOffset", &MarsRoverVehicle::originOffset);
    t.Field("groundOffset", &MarsRoverVehicle::groundOffset);
    t.Field("distance", &MarsRoverVehicle::distance);
    t.Property(
        "layerMask", [](const MarsRoverVehicle& v) { return v.layerMask.value; },
        [](MarsRoverVehicle& v, int mask) { v.layerMask = LayerMask(mask); });
    t.Field("positionLerpSpeed", &MarsRoverVehicle::positionLerpSpeed);
    t.Field("groundRotSlerpSpeed", &MarsRoverVehicle::groundRotSlerpSpeed);
    t.Field("directionalRotSlerpSpeed", &MarsRoverVehicle::directionalRotSlerpSpeed);
    t.Field("frontWheels", &MarsRoverVehicle::frontWheels);
    t.Field("rearWheels", &MarsRoverVehicle::rearWheels);
    t.Field("wheelRotationMultiplier", &MarsRoverVehicle::wheelRotationMultiplier);
    t.Field("maxWheelRotationSpeed", &MarsRoverVehicle::maxWheelRotationSpeed);
    t.Field("angleMultiplier", &MarsRoverVehicle::angleMultiplier);
    t.Field("maxWheelAngle", &MarsRoverVehicle::maxWheelAngle);
    t.Field("wheelSlerpSpeed", &MarsRoverVehicle::wheelSlerpSpeed);
    t.Check([](const MarsRoverVehicle& v, std::vector<std::string>& problems) {
        if (!v.target) problems.push_back("target is not set: the rover has no marker to follow");
        if (v.distance <= 0)
            problems.push_back("distance is " + std::to_string(v.distance) +
                               ": the ground ray is too short to hit anything");
        if (v.layerMask.value == LayerMask::Nothing)
            problems.push_back("layerMask is empty: the ground ray hits nothing");
        // Rear wheels are not steered, so only front wheels need a pivot. A front wheel with
        // neither part is reported once, for its mesh.
        for (const auto* list : {&v.frontWheels, &v.rearWheels})
            for (const Wheels& w : *list)
                if (!w.wheelMesh || (list == &v.frontWheels && !w.wheelPivot))
                    problems.push_back(std::string(list == &v.frontWheels ? "frontWheels" : "rearWheels") +
                                       " has a wheel without its " +
                                       (w.wheelMesh ? "wheelPivot" : "wheelMesh"));
    });
});

namespace {

// A real rotation has length one, so four zeros can serve as the mark for "not set yet".
bool IsZero(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

// The working rotations start all zero; the first interpolation from there takes the goal as it is.
Quaternion SlerpFrom(const Quaternion& from, const Quaternion& to, float t) {
    return IsZero(from) ? to : Quat::Slerp(from, to, t);
}

}  // namespace

void MarsRoverVehicle::Awake() {
    // The height comes from the marker as well, until a ray that finds ground replaces it.
    if (Transform* t = target.get())
        transform()->set_position(t->position());
    else
        Log::Warning(FieldTripExit::Describe(*this) + ": target is not set, so the rover stays where it is");
}

void MarsRoverVehicle::Update() {
    Transform* self = transform();
    Transform* marker = target.get();
    if (!marker) return;
    const float dt = Time::deltaTime();
    const Vec3 position = self->position();
    distanceDelta = glm::distance(position, prevPosition);
    heading = marker->position() - position;
    // Flattened so that a marker above or below the rover does not pitch it; the tilt comes from
    // the ground alone.
    heading.y = 0;

    // The offset is added in world axes, whatever the rover's tilt, and the ray's length counts
    // from the raised point: with an offset of 2 upward and a distance of 5, ground is found down
    // to 3 below the rover's position.
    const Ray down(position + originOffset, Vectors::down);
    if (Physics::RaycastNonAlloc(down, hits, distance, layerMask) > 0) {
        const RaycastHit& hit = hits[0];
        // Tilted from the upright, not from its current tilt: the look rotation keeps world up, so
        // the rover's up lands on the surface normal instead of halfway to it.
        slopeRotation =
            SlerpFrom(slopeRotation, Quat::FromToRotation(Vectors::up, hit.normal), groundRotSlerpSpeed * dt);
        // Dividing by a length this close to zero would give a meaningless direction, so the last
        // look rotation is kept instead.
        const float length = glm::length(heading);
        if (length > 1e-6f)
            lookRotation = SlerpFrom(lookRotation, Quat::LookRotation(heading / length, Vectors::up),
                                     directionalRotSlerpSpeed * dt);
        else if (IsZero(lookRotation))
            lookRotation = Quat::identity;  // on the marker: keep facing as it does
        // The right-hand factor acts first: the rover is turned about the world's upright and then
        // tipped onto the slope. In the other order the tilt would swing round with the heading
        // and no longer match the ground.
        finalRotation = slopeRotation * lookRotation;
        self->set_rotation(finalRotation);
        // Closes a share of the remaining gap: at speed 25 and a frame of 0.02 seconds, half of
        // it. The height from this step is thrown away on the next line, so the rover follows the
        // ground without easing.
        targetPos = Vectors::Lerp(position, marker->position(), positionLerpSpeed * dt);
        targetPos.y = hit.point.y + groundOffset;
        prevPosition = position;
        self->set_position(targetPos);
    }

    const Vec3 up = self->up();
    const Vec3 forward = self->forward();
    // The angle turned since the last frame is magnified: with a multiplier of 15 and a limit of
    // 35, a turn of 2 degrees steers by 30, and one of 3 gives 45 and is held at 35.
    steeringAngle_ = std::clamp(Vectors::SignedAngle(prevForward, forward, up) * angleMultiplier,
                                -maxWheelAngle, maxWheelAngle);
    // The pivots turn in the rover's own frame, where its up is +Y.
    wheelRotation = Quat::AngleAxis(steeringAngle_, Vectors::up);
    // No frame time here, since the distance is already that of one step: with a multiplier of 10
    // and a limit of 5, a step of 0.2 gives 2, and steps of 0.5 or more give 5.
    wheelRotationSpeed = std::clamp(wheelRotationMultiplier * distanceDelta, 0.0f, maxWheelRotationSpeed);
    for (Wheels& w : frontWheels) {
        if (Transform* pivot = w.wheelPivot.get())
            pivot->set_localRotation(
                Quat::Slerp(pivot->localRotation(), wheelRotation, wheelSlerpSpeed * dt));
        if (Transform* mesh = w.wheelMesh.get()) mesh->Rotate(Vectors::left, wheelRotationSpeed, Space::Self);
    }
    for (Wheels& w : rearWheels)
        if (Transform* mesh = w.wheelMesh.get()) mesh->Rotate(Vectors::left, wheelRotationSpeed, Space::Self);
    // Stored last, because the steering above still needs the direction of the frame before.
    prevForward = forward;
}

}  // namespace arbook
