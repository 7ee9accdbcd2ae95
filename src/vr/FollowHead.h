#pragma once
// Follows another transform smoothly while `smoothFollow` is set: each frame the position moves
// `smoothPosition` × dt of the way and the rotation `smoothRotation` × dt of the way (clamped).

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Transform;

class FollowHead : public Component {
public:
    Ref<Transform> followTransform;
    bool smoothFollow = true;
    float smoothPosition = 5.0f;
    float smoothRotation = 5.0f;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Follow();
    RoutineHandle routine_;
};

}  // namespace arbook
