// Linked into every test executable. Mesa's drivers are unloaded when a GL
// context goes away; LeakSanitizer then reports the driver's own allocations
// from an unknown module, where no suppression can name them. Loading the
// drivers once at start with RTLD_NODELETE keeps them mapped to the end, so
// the suppressions below can name them and our own leaks stay visible.
#include <dlfcn.h>

namespace {

struct PinGlDrivers {
  PinGlDrivers() {
    const char* drivers[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* driver : drivers) dlopen(driver, RTLD_LAZY | RTLD_NODELETE);
  }
} pinGlDrivers;

}  // namespace

// Allocations the GL drivers keep until the process ends (read by LeakSanitizer).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGLdispatch.so\n"
         "leak:libX11.so\n";
}
