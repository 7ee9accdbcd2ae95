// Mesa's llvmpipe keeps compiler and driver state for the life of the process, which
// LeakSanitizer reports at exit; so does the desktop-bus connection SDL opens with a window.
// Only those system libraries are suppressed here; a leak in our code still fails the test.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libEGL_mesa\n"
           "leak:libglapi\n"
           "leak:libdrm\n"
           "leak:libdbus-1\n";
}
