#pragma once
// The ears of the scene, usually on the camera: spatial sounds are attenuated by their distance
// from it and panned by its right-hand side. The most recently enabled listener is the one used.

#include "platform/core/Component.h"

namespace arbook {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace arbook
