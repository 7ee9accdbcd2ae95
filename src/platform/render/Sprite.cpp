/*
 * Makes sprites, either directly from a texture and a pixel rectangle or from a ".sprite.json"
 * asset. The registered loader checks the JSON piece by piece, fills in defaults for what is
 * absent and then goes through the same Create as code does. The code after a failed check relies
 * on ctx.Fail not returning.
 */
#include "platform/render/Sprite.h"

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {

std::unique_ptr<Sprite> Sprite::Create(Texture* texture, const Rect& rect, Vec2 pivot, float pixelsPerUnit,
                                       Vec4 border) {
    // A null texture is accepted and gives a sprite with an empty name.
    auto s = std::make_unique<Sprite>(texture ? texture->name() : std::string());
    s->texture = texture;
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    s->border = border;
    return s;
}

Rect Sprite::uvRect() const {
    // Without a texture, or with one of no size, the whole 0..1 range is returned, which avoids
    // dividing by zero.
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    const float w = float(texture->width()), h = float(texture->height());
    // A rect of (64, 32, 128, 64) in a 256 x 128 texture becomes (0.25, 0.25, 0.5, 0.5).
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

// {"texture": image path, "rect": [x, y, w, h] in pixels (the whole image when absent), "pivot",
// "border", "pixelsPerUnit"}. The sprite keeps its image loaded.
ARBOOK_REGISTER_ASSET_LOADER(
    Sprite, {".sprite.json"}, [](const AssetLoadContext& ctx) -> std::shared_ptr<Sprite> {
        const nlohmann::json j = ctx.ReadJson();
        if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string())
            ctx.Fail("expected the image's path", "/texture");
        auto texture = ctx.database->Load<Texture2D>(j["texture"].get<std::string>());
        auto numbers = [&](const char* key, size_t n) {
            std::vector<float> v;
            const auto& a = j[key];
            if (!a.is_array() || a.size() != n)
                ctx.Fail("expected " + std::to_string(n) + " numbers", std::string("/") + key);
            for (auto& x : a) {
                if (!x.is_number())
                    ctx.Fail("expected " + std::to_string(n) + " numbers", std::string("/") + key);
                v.push_back(x.get<float>());
            }
            return v;
        };
        Rect rect{0, 0, float(texture->width()), float(texture->height())};
        if (j.contains("rect")) {
            auto r = numbers("rect", 4);
            rect = {r[0], r[1], r[2], r[3]};
            // Edges may touch the image's border: xMax equal to the width passes.
            if (rect.x < 0 || rect.y < 0 || rect.xMax() > float(texture->width()) ||
                rect.yMax() > float(texture->height()))
                ctx.Fail("the rectangle is outside the image", "/rect");
        }
        Vec2 pivot(0.5f);
        if (j.contains("pivot")) {
            auto p = numbers("pivot", 2);
            pivot = {p[0], p[1]};
        }
        Vec4 border(0);
        if (j.contains("border")) {
            auto b = numbers("border", 4);
            border = {b[0], b[1], b[2], b[3]};
        }
        const float ppu = j.value("pixelsPerUnit", 100.0f);
        std::shared_ptr<Sprite> s = Sprite::Create(texture.get(), rect, pivot, ppu, border);
        // Create named the sprite after its texture; a loaded one goes by its asset path instead.
        s->set_name(ctx.path);
        // Moved only now, because Create above still needed the pointer from texture.get().
        s->textureAsset = std::move(texture);
        return s;
    });

}  // namespace arbook
