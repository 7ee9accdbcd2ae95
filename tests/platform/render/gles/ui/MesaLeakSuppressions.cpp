// Mesa's llvmpipe keeps compiler and driver state for the life of the process, which
// LeakSanitizer reports at exit. Only Mesa's and LLVM's own libraries are suppressed here; a leak
// in our code still fails the test.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libEGL_mesa\n"
           "leak:libglapi\n"
           "leak:libdrm\n";
}
