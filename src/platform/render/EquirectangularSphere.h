#pragma once
// Shows an equirectangular picture (a still, or a video player's frames) around its object's
// centre, for a camera inside: the picture is the renderer's material texture `textureProperty`
// ("_MainTex", which the video player's material override writes). An object without a mesh gets
// the inside-out sphere. Each new picture is clamped at its edges, so that neither pole blends in
// the colour of the other; one that is not twice as wide as it is high is reported once, naming
// it, since the sphere shows it stretched.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Texture.h"

namespace arbook {

class EquirectangularSphere : public Component {
public:
    std::string textureProperty = "_MainTex";

    // Whether a picture of this size fills the sphere without stretching (2:1, to a pixel).
    static bool IsEquirectangular(int width, int height);

    void Awake() override;
    void LateUpdate() override;

private:
    Ref<Texture> seen_;
};

}  // namespace arbook
