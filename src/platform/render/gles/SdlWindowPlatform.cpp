#include "platform/render/gles/SdlWindowPlatform.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/Input.h"
#include "platform/render/gles/GlesError.h"

namespace arbook {

namespace {
bool glLibraryHeld_ = false;

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL falls back to drivers that show nothing; a window nobody can see is a failed --window.
bool ShowsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

constexpr const char* kNoDisplay =
    "--window needs a display, and there is none (neither DISPLAY nor WAYLAND_DISPLAY is set); run without "
    "--window to draw headless, or under xvfb-run";
}  // namespace

struct SdlWindowPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string kind;
    // Where the last frame went in the window's drawable, to map the mouse back onto it.
    int frameWidth = 0, frameHeight = 0, dx = 0, dy = 0, dw = 0, dh = 0;

    [[noreturn]] void Fail(const std::string& step) {
        const std::string why = SDL_GetError();
        Release();
        throw GlesError("cannot open a window with OpenGL ES 3: " + step + " failed (" + why + ")");
    }

    // The video subsystem and its GL library stay loaded once a window was made: unloading them
    // terminates their EGL display and unloads the driver under any other context of the process.
    void Release() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
    }
};

SdlWindowPlatform::SdlWindowPlatform(int width, int height, const std::string& title) : impl_(std::make_unique<Impl>()) {
    // The GLES driver calls libGLESv2 directly, so the window's context must come from EGL.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // A session window for a run, not an app: the screen saver may come, no desktop bus needed.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Asked before SDL probes, which would print the display servers' own complaints first.
    const bool chosenDriver = EnvSet("SDL_VIDEODRIVER");
    if (!chosenDriver && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) throw GlesError(kNoDisplay);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) impl_->Fail("SDL video (is there a display?)");
    if (!chosenDriver && ShowsNothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw GlesError(kNoDisplay);
    }
    if (!glLibraryHeld_) {
        if (SDL_GL_LoadLibrary(nullptr) != 0) impl_->Fail("SDL_GL_LoadLibrary");
        glLibraryHeld_ = true;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) impl_->Fail("SDL_CreateWindow");
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) impl_->Fail("SDL_GL_CreateContext(OpenGL ES 3.0)");
    if (SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0) impl_->Fail("SDL_GL_MakeCurrent");
    SDL_GL_SetSwapInterval(1);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    impl_->kind = std::string("SDL2 window on ") + SDL_GetCurrentVideoDriver() + " (" + (renderer ? renderer : "?") + ")";
}

SdlWindowPlatform::~SdlWindowPlatform() { impl_->Release(); }

std::string SdlWindowPlatform::description() const { return impl_->kind; }

void SdlWindowPlatform::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

void SdlWindowPlatform::Present(uint32_t framebuffer, int width, int height) {
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(impl_->window, &ww, &wh);
    // Letterboxed: the frame keeps its aspect whatever the window's shape.
    const float scale = std::min(static_cast<float>(ww) / width, static_cast<float>(wh) / height);
    const int dw = static_cast<int>(width * scale), dh = static_cast<int>(height * scale);
    const int dx = (ww - dw) / 2, dy = (wh - dh) / 2;
    impl_->frameWidth = width;
    impl_->frameHeight = height;
    impl_->dx = dx;
    impl_->dy = dy;
    impl_->dw = dw;
    impl_->dh = dh;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, ww, wh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, width, height, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(impl_->window);
}

double SdlWindowPlatform::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool SdlWindowPlatform::PollEvents() {
    SDL_Event e;
    bool open = true;
    // Notches no scene took (one without an event system) are not saved up for the next.
    Input::TakeMouseScroll();
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) open = false;
        // Dragging looks around, as the head would turn the phone (window pixels count downwards);
        // with Ctrl held it pinches, spreading to the right or up.
        const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
            if (ctrl) Input::AddPinchDrag(float(e.motion.xrel - e.motion.yrel));
            else Input::AddMouseDrag(Vec2(float(e.motion.xrel), float(-e.motion.yrel)));
        }
        if (e.type == SDL_MOUSEWHEEL) {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::AddMouseScroll(Vec2(float(e.wheel.x), float(e.wheel.y)) * flip);
        }
    }
    // The mouse on the drawn frame: window points to drawable pixels, then out of the letterbox
    // into the frame's pixels (counted upwards).
    int mx = 0, my = 0, winW = 1, winH = 1, ww = 1, wh = 1;
    const uint32_t buttons = SDL_GetMouseState(&mx, &my);
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    SDL_GL_GetDrawableSize(impl_->window, &ww, &wh);
    if (impl_->dw > 0 && impl_->dh > 0 && winW > 0 && winH > 0) {
        const float px = float(mx) * float(ww) / float(winW), py = float(my) * float(wh) / float(winH);
        const float fx = (px - float(impl_->dx)) * float(impl_->frameWidth) / float(impl_->dw);
        const float fy = (py - float(impl_->dy)) * float(impl_->frameHeight) / float(impl_->dh);
        Input::set_mousePosition(Vec2(fx, float(impl_->frameHeight) - fy));
    }
    Input::set_mouseHeld((buttons & SDL_BUTTON_LMASK) != 0);
    Input::set_pinchHeld((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) && (SDL_GetModState() & KMOD_CTRL));
    return open;
}

}  // namespace arbook
