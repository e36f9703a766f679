// The GL sheet on the native GL (Mesa, through the program's platform layer,
// off-screen): writes the 640x480 picture as raw RGB rows, bottom row first.
//   gl_sheet_native OUT.rgb
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "gl_sheet.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.rgb\n", argv[0]);
    return 2;
  }
  if (!platform::initVideo(true)) {
    std::fprintf(stderr, "video: %s\n", platform::lastError());
    return 1;
  }
  platform::WindowFailure failure{};
  platform::NativeWindow* window =
      platform::openWindow("gl sheet", glsheet::WIDTH, glsheet::HEIGHT, 32, 16, false, true, failure);
  platform::NativeContext* context = window ? platform::createContext(window) : nullptr;
  if (!context || !platform::makeCurrent(window, context)) {
    std::fprintf(stderr, "GL context: %s\n", platform::lastError());
    return 1;
  }
  // The off-screen surface is single-buffered: draw and read the back buffer
  // named explicitly, as the show does.
  glDrawBuffer(GL_BACK);
  glsheet::Entry entry{};
  entry.activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platform::glProcAddress("glActiveTextureARB"));
  entry.multiTexCoord = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(platform::glProcAddress("glMultiTexCoord2fARB"));
  if (!entry.activeTexture || !entry.multiTexCoord) {
    std::fprintf(stderr, "no GL_ARB_multitexture entry points\n");
    return 1;
  }
  glsheet::drawSheet(entry);
  std::vector<unsigned char> pixels(glsheet::WIDTH * glsheet::HEIGHT * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, glsheet::WIDTH, glsheet::HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::fclose(file);
  const double perSheet = glsheet::timeSheet(entry, 10, [] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  });
  std::printf("native: %.1f ms per sheet (mean of 10)\n", perSheet);
  platform::releaseCurrent();
  platform::deleteContext(context);
  platform::closeWindow(window);
  platform::quitVideo();
  return 0;
}
