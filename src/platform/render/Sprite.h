#pragma once
// A region of a texture drawn by UI images, with its pivot and nine-slice border.

#include <memory>

#include "platform/core/Math.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture2D.h"

namespace arbook {

class Sprite final : public Object {
public:
    // `rect` in pixels of `texture`; `pivot` normalised within the rect.
    static std::unique_ptr<Sprite> Create(Texture* texture, const Rect& rect, Vec2 pivot = Vec2(0.5f),
                                          float pixelsPerUnit = 100.0f, Vec4 border = Vec4(0));

    Ref<Texture> texture;
    Rect rect;
    Vec2 pivot{0.5f};
    float pixelsPerUnit = 100.0f;
    Vec4 border{0};  // left, bottom, right, top in pixels

    // The rect in texture coordinates (0..1).
    Rect uvRect() const;

    explicit Sprite(std::string name = {}) : Object(std::move(name)) {}
    // A sprite loaded from an image keeps that image loaded.
    std::shared_ptr<Texture> textureAsset;
};

}  // namespace arbook
