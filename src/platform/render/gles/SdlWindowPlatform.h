#pragma once

#include <memory>

#include "platform/render/gles/GlesPlatform.h"

namespace arbook {

// A desktop window with an OpenGL ES 3.0 context, for `arbook play --window`. The driver still
// renders the screen into its own framebuffer; Present scales that into the window.
class SdlWindowPlatform final : public GlesPlatform {
public:
    // Throws GlesError when there is no display or no OpenGL ES 3 context for a window.
    SdlWindowPlatform(int width, int height, const std::string& title = "arbook");
    ~SdlWindowPlatform() override;

    std::string description() const override;
    void MakeCurrent() override;
    bool hasWindow() const override { return true; }
    void Present(uint32_t framebuffer, int width, int height) override;
    double refreshRate() const override;
    bool PollEvents() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arbook
