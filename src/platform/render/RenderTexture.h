#pragma once
// A texture cameras draw into. Its device target exists between Create and Release; a camera or
// ReadPixels that needs it creates it. Its creator owns it and releases it.

#include "platform/render/Texture.h"

namespace arbook {

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, R8 = 16, RGB565 = 4 };

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24,
                  RenderTextureFormat format = RenderTextureFormat::Default, std::string name = {});
    ~RenderTexture() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    // Size, depth and format are fixed while created (an error is logged and nothing changes).
    void set_width(int w);
    void set_height(int h);
    void set_depth(int d);
    void set_format(RenderTextureFormat f);

    // True when the device target exists afterwards.
    bool Create();
    void Release();
    bool IsCreated() const { return gpu_.handle() != 0; }

    void PrepareForDraw() override;
    void DestroyAsset() override;

    // The target ReadPixels reads and explicit draws go to; null is the back buffer.
    static RenderTexture* active();
    static void set_active(RenderTexture* rt);

private:
    bool Fixed(const char* what) const;
    int width_;
    int height_;
    int depth_;
    RenderTextureFormat format_;
};

}  // namespace arbook
