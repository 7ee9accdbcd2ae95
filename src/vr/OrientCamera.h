#pragma once
// Keeps its camera at its parent's origin: after all per-frame updates the local position is
// zeroed, cancelling any positional offset a head tracker gave it.

#include "platform/core/Component.h"

namespace arbook {

class OrientCamera : public Component {
public:
    void LateUpdate() override;
};

}  // namespace arbook
