#pragma once
// A toss: each time it is enabled the object starts at `start` and moves straight toward
// `target` at `moveSpeed` units a second, following it if it moves, until it lands on it.

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Transform;

class MoveToPoint : public Component {
public:
    Ref<Transform> target;
    Ref<Transform> start;
    float moveSpeed = 2;

    void OnEnable() override;

private:
    Routine Move();
};

}  // namespace arbook
