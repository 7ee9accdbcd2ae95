#include <algorithm>
#include <cmath>

#include "platform/render/RenderDevice.h"

namespace arbook {

RectInt ClipScissor(const ViewDraw& view, const DrawItem& item) {
    const RectInt& vp = view.viewport;
    if (!item.clipped) return vp;
    const Mat4 viewProjection = view.projection * view.worldToCamera;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vec3& c : item.clipCorners) {
        const Vec4 clip = viewProjection * Vec4(c, 1);
        if (clip.w <= 1e-6f) return vp;
        // Normalised device coordinates to the target's pixels, as the viewport maps them.
        const float x = float(vp.x) + (clip.x / clip.w * 0.5f + 0.5f) * float(vp.width);
        const float y = float(vp.y) + (clip.y / clip.w * 0.5f + 0.5f) * float(vp.height);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // A pixel is inside when its centre is: the same rule the rasteriser fills by.
    const int left = std::max(vp.x, int(std::lround(x0)));
    const int bottom = std::max(vp.y, int(std::lround(y0)));
    const int right = std::min(vp.x + vp.width, int(std::lround(x1)));
    const int top = std::min(vp.y + vp.height, int(std::lround(y1)));
    return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

}  // namespace arbook
