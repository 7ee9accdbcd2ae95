#pragma once

#include "platform/render/AssetRef.h"
#include "platform/render/Rect.h"
#include "platform/ui/Graphic.h"

namespace arbook {

// Any texture (a render texture from a video or a camera) in the element's rectangle.
class RawImage final : public Graphic {
public:
    AssetRef<Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    Texture* mainTexture() const override;
    void PopulateMesh(UIGeometry& out) const override;
};

}  // namespace arbook
