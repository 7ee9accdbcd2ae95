/*
 * Makes sure its object has a mesh on waking, then compares the material's texture with the last
 * one seen on each late update. A texture is set up and checked when it differs from that one, so
 * an unchanged picture costs little more than the lookup.
 */
#include "platform/render/EquirectangularSphere.h"

#include <cstdlib>

#include "platform/content/AssetDatabase.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(EquirectangularSphere, [](auto& t) {
    t.Field("textureProperty", &EquirectangularSphere::textureProperty);
});

bool EquirectangularSphere::IsEquirectangular(int width, int height) {
    // Encoders round odd sizes to even ones: a pixel either way is still 2:1.
    return height > 0 && std::abs(width - 2 * height) <= 1;
}

void EquirectangularSphere::Awake() {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = sceneObject()->AddComponent<MeshFilter>();
    // A mesh that content already chose is left alone.
    if (!filter->sharedMesh) filter->sharedMesh = Primitives::SharedMesh(PrimitiveType::InsideOutSphere);
}

void EquirectangularSphere::LateUpdate() {
    Renderer* renderer = GetComponent<Renderer>();
    Material* material = renderer ? renderer->sharedMaterial() : nullptr;
    Texture* picture = material ? material->GetTexture(textureProperty) : nullptr;
    if (!picture || picture == seen_.get()) return;
    // Remembered before the check, so a stretched picture does not warn on each frame. Just the
    // latest is kept: going back to an earlier picture checks it again.
    seen_ = picture;
    picture->wrapMode = TextureWrapMode::Clamp;
    if (!IsEquirectangular(picture->width(), picture->height())) {
        std::string name = AssetDatabase::Get().PathOf(picture);
        if (name.empty()) name = picture->name();
        Log::Warning("360 picture \"" + name + "\" on '" + sceneObject()->name() + "' is " +
                     std::to_string(picture->width()) + "x" + std::to_string(picture->height()) +
                     ", not twice as wide as it is high: the sphere shows it stretched");
    }
}

}  // namespace arbook
