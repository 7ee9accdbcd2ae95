#include "platform/media/video/VideoBlit.h"

#include <memory>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"

namespace arbook {

bool VideoBlit::Copy(Texture& source, RenderTexture& target) {
    if (!target.IsCreated() && !target.Create()) return false;
    static const std::unique_ptr<Material> material =
        std::make_unique<Material>("Unlit/Texture", "VideoBlit");
    Mesh* quad = Primitives::SharedMesh(PrimitiveType::Quad);
    source.PrepareForDraw();
    quad->PrepareForDraw();
    material->SetTexture("_MainTex", &source);
    ViewDraw view;
    view.cameraName = "VideoBlit";
    view.target = target.gpuHandle();
    view.targetWidth = target.width();
    view.targetHeight = target.height();
    view.viewport = RectInt{0, 0, target.width(), target.height()};
    view.clearFlags = CameraClearFlags::SolidColor;
    view.clearColor = Color(0, 0, 0, 1);
    // The unit quad scaled to clip space covers the target; its first texture row lands on the
    // target's first row, so the picture keeps its way up.
    DrawItem item;
    item.mesh = quad->gpuHandle();
    item.material = material.get();
    item.localToWorld = glm::scale(Mat4(1), Vec3(2, 2, 1));
    view.items.push_back(item);
    Graphics::device().DrawView(view);
    material->SetTexture("_MainTex", nullptr);
    return true;
}

}  // namespace arbook
