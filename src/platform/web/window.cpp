#include "platform/window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <string>

#include "platform/web/gl/gl_subset.h"
#include "platform/web/page.h"

namespace platform {
namespace {

// The page's one canvas is the window.
constexpr const char* CANVAS = web::page::CANVAS;

std::string lastErrorText;
struct PageWindow {
  bool fullScreen = false;
};
PageWindow pageWindow;
bool glSubsetReady = false;

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handleOf(NativeContext* context) {
  return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
}

}  // namespace

bool initVideo(bool) {
  web::listenForKeys();
  return true;
}

// A page always shows its canvas.
bool offscreenVideo() { return false; }

const char* lastError() { return lastErrorText.c_str(); }

void quitVideo() {}

// The canvas gets the asked size in pixels. Full screen fills the browser's
// window with it, scaled up with its 4:3 shape, the way a 640x480 display
// mode fills a monitor.
NativeWindow* openWindow(const char* title, int width, int height, int, int, bool fullScreen, bool,
                         WindowFailure& failure) {
  failure = WindowFailure::None;
  if (emscripten_set_canvas_element_size(CANVAS, width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
    lastErrorText = "the page has no canvas";
    failure = WindowFailure::Window;
    return nullptr;
  }
  pageWindow.fullScreen = fullScreen;
  // How much room the canvas takes on the page is the page's to say (it
  // fits the picture to a phone's width, or fills the page for full screen).
  web::page::canvasSized(width, height, fullScreen, title);
  return reinterpret_cast<NativeWindow*>(&pageWindow);
}

void closeWindow(NativeWindow*) {}

// WebGL 2 without alpha (the picture is opaque, as a window's), with a depth
// buffer and no stencil or antialiasing; the drawing buffer is not preserved:
// each turn draws a whole frame.
NativeContext* createContext(NativeWindow*) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_TRUE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.enableExtensionsByDefault = EM_TRUE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(CANVAS, &attributes);
  if (context <= 0) {
    lastErrorText = "the browser gives no WebGL 2 context";
    return nullptr;
  }
  return reinterpret_cast<NativeContext*>(static_cast<std::intptr_t>(context));
}

// The first time the context is current our OpenGL layer sets itself up on it.
bool makeCurrent(NativeWindow*, NativeContext* context) {
  if (emscripten_webgl_make_context_current(handleOf(context)) != EMSCRIPTEN_RESULT_SUCCESS) {
    lastErrorText = "cannot make the WebGL context current";
    return false;
  }
  if (!glSubsetReady) {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(CANVAS, &width, &height);
    if (!web::initGlSubset(width, height)) {
      lastErrorText = std::string("OpenGL on WebGL: ") + web::glSubsetError();
      return false;
    }
    glSubsetReady = true;
  }
  return true;
}

// A canvas has one context for the life of the page (another cannot be had
// from it), so it stays, and stays current: GL objects that destructors free
// after the window is gone (textures of the scenes) go to it harmlessly, as
// calls without a context do on a desktop.
void releaseCurrent() {}

void deleteContext(NativeContext*) {}

// A page cannot change the display: full screen is the scaled canvas.
bool switchDisplayMode(NativeWindow*, int, int, int) { return false; }

void restoreDisplayMode(NativeWindow*) {}

bool fillDesktop(NativeWindow*) { return false; }

bool desktopSize(int&, int&) {
  lastErrorText = "a web page has no desktop of its own";
  return false;
}

void drawableSize(NativeWindow*, int& width, int& height) {
  emscripten_get_canvas_element_size(CANVAS, &width, &height);
}

void showWindow(NativeWindow*) {}

void setCursorVisible(bool visible) { web::page::setCursorVisible(visible); }

// The browser shows the canvas when the turn returns.
bool swapBuffers(NativeWindow*) { return true; }

bool framesShownAtTurnEnd() { return true; }

void* glProcAddress(const char* name) { return web::glSubsetProcAddress(name); }

}  // namespace platform
