#pragma once
// What a graphics backend does for the renderer. Every backend implements this one list; the
// data model above it (meshes, textures, materials, cameras) never changes per backend.
//
// Handles are the backend's names for its resources, unique across kinds; 0 is none (and, as a
// render target, the screen's back buffer).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace arbook {

class Camera;
class Material;
class Mesh;
struct ParticleBatch;
class Renderer;
class RenderTexture;
class TextMesh;
class Texture2D;
class VideoTexture;

using GpuHandle = uint32_t;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// One draw of a submesh with a material; the device reads the material's shader and properties
// (textures have been uploaded by then: Texture::gpuHandle()).
struct DrawItem {
    GpuHandle mesh = 0;
    int subMesh = 0;
    const Material* material = nullptr;
    Mat4 localToWorld{1};
    const Renderer* renderer = nullptr;  // null for draws made by other modules (UI)
    const TextMesh* text = nullptr;      // 3D text laid out by the backend
    const ParticleBatch* particles = nullptr;  // a particle system's quads, instead of the mesh
    int renderQueue = 2000;
    float distance = 0;  // from the camera, for sorting
    // The drawn mesh's own data, for what a backend derives from it (outline normals); may be null.
    const Mesh* meshData = nullptr;
    // Skinning: joint matrices (world space, localToWorld is then the identity), valid while the
    // view draws.
    const Mat4* joints = nullptr;
    int jointCount = 0;
    // UI inside a clipping rectangle (a scroll view's viewport): only the pixels within the screen
    // bounds of this world-space quad are drawn (ClipScissor gives them).
    bool clipped = false;
    std::array<Vec3, 4> clipCorners{};
};

// A light as the lit surfaces of one view see it, in world space.
struct ViewLight {
    LightType type = LightType::Directional;
    Vec3 position{0};
    Vec3 direction{0, 0, 1};  // the way it shines
    Color color{1};           // as authored (displayed values)
    float intensity = 1;
    float range = 10;
    float cosOuter = -1;  // spot cone
    float cosInner = -1;
};

struct RenderTargetDesc {
    std::string name;
    int width = 0;
    int height = 0;
    int depthBits = 0;
    int format = 0;  // RenderTextureFormat
};

// A camera's view: the visible draws, opaque first (front to back), then transparent (back to front).
struct ViewDraw {
    std::string cameraName;
    const Camera* camera = nullptr;
    Mat4 worldToCamera{1};
    Mat4 projection{1};
    GpuHandle target = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    RectInt viewport;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color clearColor{0, 0, 0, 1};
    std::vector<DrawItem> items;

    static constexpr int MaxLights = 8;
    Vec3 cameraPosition{0};
    float time = 0;                 // seconds, for shaders that move
    std::vector<ViewLight> lights;  // the most important first, at most MaxLights
    Color ambientSky{0};
    Color ambientGround{0};
};

// The pixels of the view's target an item may touch: its viewport, cut to the item's clip quad as
// the view's camera sees it. Empty when the quad is off the view; the whole viewport when the quad
// reaches behind the camera.
RectInt ClipScissor(const ViewDraw& view, const DrawItem& item);

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual std::string_view name() const = 0;

    // Creates the GPU copy (existing == 0) or refreshes it; returns its handle.
    virtual GpuHandle UploadMesh(const Mesh& mesh, GpuHandle existing) = 0;
    virtual GpuHandle UploadTexture(const Texture2D& texture, GpuHandle existing) = 0;
    // A video picture's Y'CbCr planes; drawing with it samples RGB. A device that cannot draw
    // video keeps none (0).
    virtual GpuHandle UploadVideoTexture(const VideoTexture&, GpuHandle) { return 0; }
    virtual GpuHandle CreateRenderTarget(const RenderTargetDesc& desc) = 0;
    // Any handle this device made; releasing twice or releasing 0 does nothing.
    virtual void Release(GpuHandle handle) = 0;

    virtual void DrawView(const ViewDraw& view) = 0;

    // RGBA8 rows, bottom row first, of `rect` in `target` (0: back buffer of the given size).
    // False when the rectangle is not inside the target.
    virtual bool ReadPixels(GpuHandle target, int targetWidth, int targetHeight, RectInt rect,
                            std::vector<uint8_t>& rgba) = 0;

    // The frame is complete (every camera drew); a windowed backend presents here.
    virtual void EndFrame() {}
};

}  // namespace arbook
