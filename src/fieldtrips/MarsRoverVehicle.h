#pragma once
// The rover: every frame it casts a ray down for the ground, settles onto it (tilted to its
// surface, turned toward the marker it follows, closing in on it), then steers its front wheels
// by how fast it turned and spins every wheel by how far it moved. Where the ray finds no ground
// it neither moves nor turns.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

namespace arbook {

class Transform;

struct Wheels {
    Ref<Transform> wheelPivot;  // turned for steering
    Ref<Transform> wheelMesh;   // spun about its own left axis
};

class MarsRoverVehicle : public Component {
public:
    Ref<Transform> target;
    Vec3 originOffset{0};
    float groundOffset = 0;
    float distance = 0;
    LayerMask layerMask = LayerMask::Nothing;
    float positionLerpSpeed = 25;
    float groundRotSlerpSpeed = 5;
    float directionalRotSlerpSpeed = 5;
    std::vector<Wheels> frontWheels;
    std::vector<Wheels> rearWheels;
    float wheelRotationMultiplier = 10;
    float maxWheelRotationSpeed = 5;
    float angleMultiplier = 15;
    float maxWheelAngle = 35;
    float wheelSlerpSpeed = 5;

    // Working state.
    RaycastHit hits[1];
    Quaternion slopeRotation{0, 0, 0, 0};
    Quaternion lookRotation{0, 0, 0, 0};
    Quaternion finalRotation{0, 0, 0, 0};
    Quaternion wheelRotation{0, 0, 0, 0};
    float wheelRotationSpeed = 0;
    Vec3 heading{0};
    Vec3 targetPos{0};
    Vec3 prevForward{0};
    Vec3 prevPosition{0};
    float distanceDelta = 0;

    void Awake() override;
    void Update() override;

    // The steering angle of the last frame, degrees (signed, clamped to maxWheelAngle).
    float steeringAngle() const { return steeringAngle_; }

private:
    float steeringAngle_ = 0;
};

}  // namespace arbook
