#pragma once
// Base of images a material can sample: CPU textures and render textures.

#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/render/Graphics.h"

namespace arbook {

enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture : public Object {
public:
    using Object::Object;

    virtual int width() const = 0;
    virtual int height() const = 0;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    // The device's handle for sampling; 0 until uploaded or created.
    GpuHandle gpuHandle() const { return gpu_.handle(); }
    // Makes the device's copy current (upload or create); the renderer calls it before drawing.
    virtual void PrepareForDraw() = 0;

protected:
    GpuSlot gpu_;
};

}  // namespace arbook
