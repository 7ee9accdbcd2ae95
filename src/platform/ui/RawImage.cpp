/*
 * Draws one texture as a single quad: the element's rectangle gives the corners and uvRect picks
 * the part of the texture shown, with a white texture standing in when none is set.
 */
#include "platform/ui/RawImage.h"

#include "platform/content/TypeRegistry.h"
#include "platform/render/RectCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RectTransform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RawImage, [](auto& t) {
    t.template Base<Graphic>();
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
});

Texture* RawImage::mainTexture() const { return texture ? texture.get() : Texture2D::whiteTexture(); }

void RawImage::PopulateMesh(UIGeometry& out) const {
    out = {};
    auto* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    // A uvRect of (0, 0.5, 1, 0.5) gives texture corners (0, 0.5) and (1, 1).
    AddQuad(out, r.position(), Vec2(r.xMax(), r.yMax()), uvRect.position(),
            Vec2(uvRect.xMax(), uvRect.yMax()));
}

}  // namespace arbook
