#include "platform/web/page.h"

#include <emscripten.h>

namespace platform::web::page {

void canvasSized(int width, int height, bool fullScreen, const char* title) {
  // clang-format off
  EM_ASM({
    document.title = UTF8ToString($3).trim();
    if (Module.teCanvasSized) Module.teCanvasSized($0, $1, !!$2);
  }, width, height, fullScreen ? 1 : 0, title);
  // clang-format on
}

void readyToStart() {
  // clang-format off
  EM_ASM({
    if (Module.teAskedToStart) return;
    Module.teAskedToStart = true;
    if (Module.teReadyToStart) Module.teReadyToStart();
  });
  // clang-format on
}

// clang-format off
bool startRequested() { return EM_ASM_INT({ return Module.teStartRequested ? 1 : 0; }) != 0; }
// clang-format on

void showError(const char* text, const char* caption) {
  // clang-format off
  EM_ASM({
    if (Module.teShowError) Module.teShowError(UTF8ToString($0), UTF8ToString($1));
  }, text, caption);
  // clang-format on
}

void showEnded(int exitCode) {
  // clang-format off
  EM_ASM({
    if (Module.teShowEnded) Module.teShowEnded($0);
  }, exitCode);
  // clang-format on
}

void addBusyMilliseconds(double milliseconds) {
  // clang-format off
  EM_ASM({ Module.teBusyMs = (Module.teBusyMs || 0) + $0; }, milliseconds);
  // clang-format on
}

void setCursorVisible(bool visible) {
  // clang-format off
  EM_ASM({
    var canvas = document.querySelector(UTF8ToString($0));
    if (canvas) canvas.style.cursor = $1 ? 'auto' : 'none';
  }, CANVAS, visible ? 1 : 0);
  // clang-format on
}

}  // namespace platform::web::page
