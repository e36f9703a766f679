#include "platform/web/page.h"

#include <emscripten.h>

namespace platform::web::page {

void canvasSized(int width, int height, bool fullScreen, const char* title) {
  EM_ASM({
    document.title = UTF8ToString($3).trim();
    if (Module.teCanvasSized) Module.teCanvasSized($0, $1, !!$2);
  }, width, height, fullScreen ? 1 : 0, title);
}

void readyToStart() {
  EM_ASM({
    if (Module.teAskedToStart) return;
    Module.teAskedToStart = true;
    if (Module.teReadyToStart) Module.teReadyToStart();
  });
}

bool startRequested() { return EM_ASM_INT({ return Module.teStartRequested ? 1 : 0; }) != 0; }

void showError(const char* text, const char* caption) {
  EM_ASM({
    if (Module.teShowError) Module.teShowError(UTF8ToString($0), UTF8ToString($1));
  }, text, caption);
}

void showEnded(int exitCode) {
  EM_ASM({
    if (Module.teShowEnded) Module.teShowEnded($0);
  }, exitCode);
}

void addBusyMilliseconds(double milliseconds) {
  EM_ASM({ Module.teBusyMs = (Module.teBusyMs || 0) + $0; }, milliseconds);
}

void setCursorVisible(bool visible) {
  EM_ASM({
    var canvas = document.querySelector(UTF8ToString($0));
    if (canvas) canvas.style.cursor = $1 ? 'auto' : 'none';
  }, CANVAS, visible ? 1 : 0);
}

}  // namespace platform::web::page
