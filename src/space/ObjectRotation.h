#pragma once
// Spins its object about its own vertical, westward (−Y), at `planetSpeedRotation` degrees a
// second, after every other per-frame update.

#include "platform/core/Component.h"

namespace arbook {

class ObjectRotation : public Component {
public:
    float planetSpeedRotation = 1.0f;

    void LateUpdate() override;
};

}  // namespace arbook
