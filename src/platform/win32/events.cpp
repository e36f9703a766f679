#include "platform/events.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/messages.h"
#include "platform/win32/native_window.h"

namespace platform {
namespace {

static_assert(VK_ESCAPE == KEY_ESCAPE);

// A close request (close box, Alt+F4, the desktop's close) noted by the window
// procedure, delivered by the next pollEvent. Main thread only.
bool closeRequested = false;
// Raised by the console's interrupt handler (a thread of its own).
std::atomic<bool> interruptRequested{false};

}  // namespace

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The program answers with postQuit; the window stays until it is destroyed.
      closeRequested = true;
      return 0;
    case WM_SETCURSOR: {
      // The class has no cursor and there is no default processing: a windowed
      // show keeps whatever cursor entered it.
      const auto* window = reinterpret_cast<const NativeWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
      if (window && window->fullScreen) SetCursor(nullptr);
      return 0;
    }
    case WM_KEYDOWN:
      // Keys reach the program as events from pollEvent; no default processing.
      return 0;
    case WM_ACTIVATEAPP: {
      // The focus went to another program, or came back from one.
      auto* window = reinterpret_cast<NativeWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
      if (window && wParam) returnToDisplayMode(window);
      if (window && !wParam) leaveDisplayMode(window);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void postInterrupt() { interruptRequested.store(true); }

bool pollEvent(Event& event) {
  event = Event{};
  if (interruptRequested.exchange(false)) {
    event.type = EventType::Quit;
    return true;
  }
  MSG message;
  // Taking a message first runs the window procedure on messages sent to the
  // window (a close among them), then returns one posted message.
  bool taken = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
  if (taken) {
    switch (message.message) {
      case WM_QUIT:
        event.type = EventType::Quit;
        event.exitValue = static_cast<int>(message.wParam);
        return true;
      case WM_KEYDOWN:
        // Virtual-key codes are non-zero, and VK_ESCAPE is KEY_ESCAPE.
        event.type = EventType::KeyDown;
        event.key = static_cast<int>(message.wParam);
        break;
      default:
        event.type = EventType::Other;
        break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // A close noted during this call or an earlier one; after a key it waits
  // for the next call.
  if (closeRequested && event.type != EventType::KeyDown) {
    closeRequested = false;
    event.type = EventType::Close;
    return true;
  }
  return taken;
}

void postQuit(int exitValue) { PostQuitMessage(exitValue); }

}  // namespace platform
