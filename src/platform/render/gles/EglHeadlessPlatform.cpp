/*
 * Opens an OpenGL ES 3 context for drawing without a window. Open tries displays and surfaces in
 * order of preference: a surfaceless display, then the default one, and a pbuffer only if the
 * display cannot make a context current without a surface. Each failing step goes through Fail,
 * which undoes what was made so far and throws. The constructor leaves the new context current on
 * the calling thread.
 */
#include "platform/render/gles/EglHeadlessPlatform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>

#include "platform/render/gles/GlesError.h"

namespace arbook {

namespace {

std::string EglErrorName(EGLint e) {
    switch (e) {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
        default: return "EGL error " + std::to_string(e);
    }
}

bool HasExtension(const char* list, const char* ext) {
    // The list is null when eglQueryString fails, as it does for client extensions on an EGL
    // without them.
    if (!list) return false;
    const size_t n = std::strlen(ext);
    for (const char* p = list; (p = std::strstr(p, ext)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

struct EglHeadlessPlatform::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    std::string kind;

    [[noreturn]] void Fail(const std::string& step) {
        // Read before Release, whose own EGL calls would replace the error.
        const std::string why = EglErrorName(eglGetError());
        Release();
        throw GlesError("cannot make an OpenGL ES 3 context without a window: " + step + " failed (" + why + ")");
    }

    void Release() {
        // Release puts all three handles back to their empty values, so a second call ends here.
        if (display == EGL_NO_DISPLAY) return;
        // The context is let go first: EGL puts off destroying a context or surface for as long as
        // it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        // Not terminated: an EGL display is one per process, shared by every context made on it,
        // and terminating it would pull the driver from under the others.
        display = EGL_NO_DISPLAY;
        context = EGL_NO_CONTEXT;
        surface = EGL_NO_SURFACE;
    }

    void Open() {
        // Extensions of EGL itself are asked for with no display, since they decide which display
        // to open.
        const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        bool surfaceless = false;
        // The pointer alone proves little: eglGetProcAddress may return one for a function the
        // implementation does not support.
        if (getPlatformDisplay && HasExtension(client, "EGL_MESA_platform_surfaceless")) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            surfaceless = display != EGL_NO_DISPLAY;
        }
        // Reached with no display both when the extension is missing and when the surfaceless
        // display could not be had.
        if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY) Fail("eglGetDisplay");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            // Cleared so that Release, called by Fail, does nothing with a display that was not
            // initialised.
            display = EGL_NO_DISPLAY;
            Fail("eglInitialize");
        }
        // eglCreateContext makes a context of whichever API is bound on this thread, so this must
        // come first.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) Fail("eglBindAPI(OpenGL ES)");
        const bool noSurface = HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        // EGL_SURFACE_TYPE is given even when no surface is needed: left out, it defaults to
        // window support, which a display without windows may not offer. 0 asks for nothing.
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                        noSurface ? 0 : EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                        EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The call can succeed and still match no configuration, hence the count.
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
            Fail("eglChooseConfig(OpenGL ES 3, RGBA8)");
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT) Fail("eglCreateContext(OpenGL ES 3.0)");
        if (!noSurface) {
            // The pbuffer only gives the context something to be current on, so its size does not
            // limit what is drawn.
            const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, pb);
            if (surface == EGL_NO_SURFACE) Fail("eglCreatePbufferSurface");
        }
        if (!eglMakeCurrent(display, surface, surface, context)) Fail("eglMakeCurrent");
        // glGetString needs a current context, so the description is made last.
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        kind = std::string(surfaceless ? "EGL surfaceless" : noSurface ? "EGL without surface" : "EGL pbuffer") + " (" +
               (renderer ? renderer : "unknown renderer") + ")";
    }
};

// If Open throws, the destructor does not run; Fail has by then released everything.
EglHeadlessPlatform::EglHeadlessPlatform() : impl_(std::make_unique<Impl>()) { impl_->Open(); }

EglHeadlessPlatform::~EglHeadlessPlatform() { impl_->Release(); }

std::string EglHeadlessPlatform::description() const { return impl_->kind; }

void EglHeadlessPlatform::MakeCurrent() {
    // Making the current context current again is not free in every driver.
    if (eglGetCurrentContext() == impl_->context) return;
    eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context);
}

}  // namespace arbook
