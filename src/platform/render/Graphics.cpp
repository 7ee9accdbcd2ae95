/*
 * Keeps the process's one device and ties each GPU copy to the device that made it. Slots refer to
 * their device weakly, so they do not keep a replaced one alive, and a handle is current only with
 * both the same device and the same content version.
 */
#include "platform/render/Graphics.h"

#include "platform/render/null/NullRenderDevice.h"

namespace arbook {

namespace {
std::shared_ptr<RenderDevice>& Slot() {
    static std::shared_ptr<RenderDevice> device;
    return device;
}
}  // namespace

RenderDevice& Graphics::device() { return *sharedDevice(); }

std::shared_ptr<RenderDevice> Graphics::sharedDevice() {
    if (!Slot()) Slot() = std::make_shared<NullRenderDevice>();
    return Slot();
}

void Graphics::SetDevice(std::shared_ptr<RenderDevice> device) { Slot() = std::move(device); }

bool GpuSlot::IsCurrent(uint64_t version) const {
    auto d = device_.lock();
    return handle_ != 0 && d && d == Graphics::sharedDevice() && version_ == version;
}

GpuHandle GpuSlot::Existing() {
    // Handles mean nothing on another device, so a foreign one is released and 0 is returned: the
    // caller has to create a new copy.
    if (handle_ != 0 && device_.lock() != Graphics::sharedDevice()) Release();
    return handle_;
}

void GpuSlot::Set(GpuHandle handle, uint64_t version) {
    device_ = Graphics::sharedDevice();
    handle_ = handle;
    version_ = version;
}

void GpuSlot::Release() {
    if (handle_ == 0) return;
    if (auto d = device_.lock()) d->Release(handle_);
    handle_ = 0;
    version_ = 0;
    device_.reset();
}

}  // namespace arbook
