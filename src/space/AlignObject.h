#pragma once
// Copies chosen coordinates of `target`'s world position into its own, every physics step while
// `move` is set (a label kept level with a moving body, a shadow kept on the floor).

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Transform;

class AlignObject : public Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2, XZ = 3, XY = 4, YZ = 5, XYZ = 6 };

    Axis axis = Axis::X;
    bool move = false;
    Ref<Transform> target;

    void Start() override;
    void FixedUpdate() override;

    void AlignAxis(Axis axis);

private:
    Routine AlignAfterWait();
};

}  // namespace arbook
