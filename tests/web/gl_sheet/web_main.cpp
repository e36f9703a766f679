// The GL sheet on the web build's GL subset in a WebGL 2 canvas: draws once,
// reads the picture back as GL_RGB rows (bottom row first, the program's
// pack alignment of 1) and posts them to the test's server at /result.
#include <GL/gl.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <vector>

#include "gl_sheet.h"
#include "platform/web/gl/gl_subset.h"

namespace {

void report(const char* text) {
  // clang-format off
  EM_ASM({ fetch('/log', {method: 'POST', body: UTF8ToString($0)}); }, text);
  // clang-format on
  std::printf("%s\n", text);
}

}  // namespace

int main() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    report("error: no WebGL 2 context");
    return 1;
  }
  if (!platform::web::initGlSubset(glsheet::WIDTH, glsheet::HEIGHT)) {
    report(platform::web::glSubsetError());
    return 1;
  }
  glsheet::Entry entry{};
  entry.activeTexture =
      reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platform::web::glSubsetProcAddress("glActiveTextureARB"));
  entry.multiTexCoord =
      reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(platform::web::glSubsetProcAddress("glMultiTexCoord2fARB"));
  glsheet::drawSheet(entry);
  static std::vector<unsigned char> pixels(glsheet::WIDTH * glsheet::HEIGHT * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, glsheet::WIDTH, glsheet::HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // A figure for the log: the sheet drawn again by the subset on this
  // browser's WebGL, before the picture is sent (the test ends on its arrival).
  char timing[96];
  std::snprintf(timing, sizeof timing, "web: %.1f ms per sheet (mean of 10)",
                glsheet::timeSheet(entry, 10, [] { return emscripten_get_now(); }));
  report(timing);
  // clang-format off
  EM_ASM(
      {
        const bytes = HEAPU8.slice($0, $0 + $1);
        fetch('/result', {method: 'POST', body: bytes});
      },
      pixels.data(), static_cast<int>(pixels.size()));
  // clang-format on
  return 0;
}
