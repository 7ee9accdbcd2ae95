#pragma once
// Where the GLES driver's context comes from: an EGL display without a window (headless runs,
// CI on llvmpipe) or an SDL2 window. The driver draws the same way into either; the platform
// only makes the context and, for a window, shows the finished frame.

#include <cstdint>
#include <string>

namespace arbook {

class GlesPlatform {
public:
    virtual ~GlesPlatform() = default;

    // "EGL surfaceless (llvmpipe)", "SDL2 window (...)": what was made, for messages.
    virtual std::string description() const = 0;
    virtual void MakeCurrent() = 0;
    virtual bool hasWindow() const { return false; }
    // Shows `framebuffer` (a `width` x `height` colour target) in the window, scaled to fit.
    virtual void Present(uint32_t /*framebuffer*/, int /*width*/, int /*height*/) {}
    // Frames a second the window's display shows; 0 when it does not say (or there is no window).
    virtual double refreshRate() const { return 0; }
    // Handles window events; false once the user closed the window.
    virtual bool PollEvents() { return true; }
};

}  // namespace arbook
