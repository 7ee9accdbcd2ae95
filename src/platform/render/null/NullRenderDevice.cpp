/*
 * Turns uploads, render targets and releases into records in one map keyed by handle, and draws
 * into a list of views, without any graphics call. Handles come from one counter and are not
 * reused; a released record stays in the map with its live flag cleared, so the counting methods
 * can tell held from released. DrawView stores a clear colour in the back buffer or in the
 * target's record, and ReadPixels later fills its output from it. The view list grows until
 * ClearViews empties it.
 */
#include "platform/render/null/NullRenderDevice.h"

#include <algorithm>

#include "platform/render/Mesh.h"
#include "platform/render/ParticleBatch.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoTexture.h"

namespace arbook {

// A live handle is updated in place; anything else gets a new record. On a fresh device, 0 is not
// found because handles start at 1, so the mesh gets 1; passing 1 again keeps it and raises
// uploads to 2, while after Release(1) the same call returns a new handle.
GpuHandle NullRenderDevice::UploadMesh(const Mesh& mesh, GpuHandle existing) {
    auto it = resources_.find(existing);
    if (it == resources_.end() || !it->second.live) {
        existing = next_++;
        it = resources_.emplace(existing, Resource{Kind::Mesh, mesh.name()}).first;
    }
    it->second.vertexCount = mesh.vertexCount();
    ++it->second.uploads;
    return existing;
}

GpuHandle NullRenderDevice::UploadTextureSize(const std::string& name, int width, int height,
                                              GpuHandle existing) {
    auto it = resources_.find(existing);
    if (it == resources_.end() || !it->second.live) {
        existing = next_++;
        it = resources_.emplace(existing, Resource{Kind::Texture, name}).first;
    }
    // Overwritten on each upload, so the record has the latest size but keeps the name it was
    // created with.
    it->second.width = width;
    it->second.height = height;
    ++it->second.uploads;
    return existing;
}

GpuHandle NullRenderDevice::UploadTexture(const Texture2D& texture, GpuHandle existing) {
    return UploadTextureSize(texture.name(), texture.width(), texture.height(), existing);
}

GpuHandle NullRenderDevice::UploadVideoTexture(const VideoTexture& texture, GpuHandle existing) {
    return UploadTextureSize(texture.name(), texture.width(), texture.height(), existing);
}

GpuHandle NullRenderDevice::CreateRenderTarget(const RenderTargetDesc& desc) {
    GpuHandle h = next_++;
    Resource r{Kind::RenderTarget, desc.name};
    r.width = desc.width;
    r.height = desc.height;
    r.depthBits = desc.depthBits;
    resources_.emplace(h, r);
    return h;
}

void NullRenderDevice::Release(GpuHandle handle) {
    // An unknown handle is ignored, and a second release changes nothing.
    if (auto it = resources_.find(handle); it != resources_.end()) it->second.live = false;
}

void NullRenderDevice::DrawView(const ViewDraw& view) {
    // With other clear flags the stored colour survives from an earlier clear.
    if (view.clearFlags == CameraClearFlags::SolidColor || view.clearFlags == CameraClearFlags::Skybox) {
        // A skybox clear counts as the camera's background colour here.
        if (view.target == 0) {
            backBuffer_ = view.clearColor;
        } else if (auto it = resources_.find(view.target); it != resources_.end()) {
            it->second.contents = view.clearColor;
        }
    }
    views_.push_back(view);
    for (auto& item : views_.back().items) {
        if (!item.particles) continue;
        // Counts are read from the stored copy before its pointer is cleared; the caller's view
        // keeps its own pointers.
        particlesDrawn_ += item.particles->count;
        particlesThisFrame_ += item.particles->count;
        ++particleDraws_;
        // The batch belongs to its system, which may be gone when a test reads the views.
        item.particles = nullptr;
    }
}

bool NullRenderDevice::ReadPixels(GpuHandle target, int targetWidth, int targetHeight, RectInt rect,
                                  std::vector<uint8_t>& rgba) {
    Color fill = backBuffer_;
    if (target != 0) {
        auto it = resources_.find(target);
        if (it == resources_.end() || !it->second.live) return false;
        fill = it->second.contents;
        // The recorded size replaces the caller's, which therefore matters only for the back
        // buffer.
        targetWidth = it->second.width;
        targetHeight = it->second.height;
    }
    // A rect may touch the edge: in a width of 64, x 60 with width 4 passes and x 61 fails. On
    // failure rgba is left as it was.
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || rect.x + rect.width > targetWidth ||
        rect.y + rect.height > targetHeight)
        return false;
    // Adding 0.5 rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    rgba.resize(size_t(rect.width) * size_t(rect.height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = byte(fill.x);
        rgba[i + 1] = byte(fill.y);
        rgba[i + 2] = byte(fill.z);
        rgba[i + 3] = byte(fill.w);
    }
    return true;
}

// Released resources are found too, so check live on the result.
const NullRenderDevice::Resource* NullRenderDevice::Find(GpuHandle handle) const {
    auto it = resources_.find(handle);
    return it == resources_.end() ? nullptr : &it->second;
}

int NullRenderDevice::LiveCount(Kind kind) const {
    int n = 0;
    for (auto& [h, r] : resources_) n += (r.kind == kind && r.live);
    return n;
}

int NullRenderDevice::ReleasedCount(Kind kind) const {
    int n = 0;
    for (auto& [h, r] : resources_) n += (r.kind == kind && !r.live);
    return n;
}

std::vector<std::string> NullRenderDevice::Live(Kind kind) const {
    std::vector<std::string> out;
    for (auto& [h, r] : resources_)
        if (r.kind == kind && r.live) out.push_back(r.name);
    return out;
}

std::vector<std::string> NullRenderDevice::DrawnCameras() const {
    std::vector<std::string> out;
    for (auto& v : views_) out.push_back(v.cameraName);
    return out;
}

}  // namespace arbook
