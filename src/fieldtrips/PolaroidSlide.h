#pragma once
// A photo of the gallery. Each time it is enabled it pops up at `start`, swelling to twice its
// size; Throw sends it flying, turning slowly, to `target`, where it settles at `targetZRotation`.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Transform;

class PolaroidSlide : public Component {
public:
    static constexpr float kPopSeconds = 1.0f;
    static constexpr float kShrinkSeconds = 0.5f;

    Ref<Transform> target;
    Ref<Transform> start;
    float rotateSpeed = 0.5f;
    float targetZRotation = 0;
    float moveSpeed = 2;
    Vec3 _startScale{1};
    bool _initialized = false;

    void OnEnable() override;
    void Throw();

    // Where it is: popped up at the start, flying, or at its place.
    bool arrived() const { return arrived_; }

private:
    Routine Fly();
    bool arrived_ = false;
};

}  // namespace arbook
