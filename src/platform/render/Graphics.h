#pragma once
// The process's graphics backend. The null device is made on first use unless one was set.

#include <memory>

#include "platform/render/RenderDevice.h"

namespace arbook {

class Graphics {
public:
    static RenderDevice& device();
    static std::shared_ptr<RenderDevice> sharedDevice();
    // Resources made on the old device are released there, or dropped if it is gone.
    static void SetDevice(std::shared_ptr<RenderDevice> device);
};

// A resource's GPU copy: which device holds it, its handle, and the content version it has.
class GpuSlot {
public:
    GpuSlot() = default;
    GpuSlot(const GpuSlot&) = delete;
    GpuSlot& operator=(const GpuSlot&) = delete;
    ~GpuSlot() { Release(); }

    GpuHandle handle() const { return handle_; }
    bool IsCurrent(uint64_t version) const;
    // The handle to refresh on the current device; a copy on a replaced device is let go first.
    GpuHandle Existing();
    void Set(GpuHandle handle, uint64_t version);
    void Release();

private:
    std::weak_ptr<RenderDevice> device_;
    GpuHandle handle_ = 0;
    uint64_t version_ = 0;
};

}  // namespace arbook
