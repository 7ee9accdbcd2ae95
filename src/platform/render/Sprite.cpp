#include "platform/render/Sprite.h"

namespace arbook {

std::unique_ptr<Sprite> Sprite::Create(Texture* texture, const Rect& rect, Vec2 pivot, float pixelsPerUnit, Vec4 border) {
    auto s = std::make_unique<Sprite>(texture ? texture->name() : std::string());
    s->texture = texture;
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    s->border = border;
    return s;
}

Rect Sprite::uvRect() const {
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    const float w = float(texture->width()), h = float(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace arbook
