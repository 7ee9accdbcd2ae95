#pragma once
// A sprite (or plain colour) in the element's rectangle, optionally filled in part: along an
// axis, or radially about a corner (90°), an edge (180°) or the centre (360°).

#include "platform/render/AssetRef.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace arbook {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// fillOrigin values per method.
namespace OriginHorizontal {
constexpr int Left = 0, Right = 1;
}
namespace OriginVertical {
constexpr int Bottom = 0, Top = 1;
}
namespace Origin90 {
constexpr int BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3;
}
namespace Origin180 {
constexpr int Bottom = 0, Left = 1, Top = 2, Right = 3;
}
namespace Origin360 {
constexpr int Bottom = 0, Right = 1, Top = 2, Left = 3;
}

class Image final : public Graphic {
public:
    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced: the sprite's border keeps its size (sprite pixels scaled by the canvas's reference
    // pixels per unit over the sprite's, times this) while the middle stretches.
    float pixelsPerUnitMultiplier = 1;
    bool fillCenter = true;
    // Above 0, points where the sprite's alpha is below it let rays through.
    float alphaHitTestMinimumThreshold = 0;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void set_fillAmount(float v);

    Texture* mainTexture() const override;
    bool IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const override;
    void PopulateMesh(UIGeometry& out) const override;

private:
    Rect DrawingRect() const;
    void PopulateRadial(UIGeometry& out, const Rect& r, const Rect& uv) const;
    void PopulateSliced(UIGeometry& out, const Rect& r) const;
    float fillAmount_ = 1;
};

}  // namespace arbook
