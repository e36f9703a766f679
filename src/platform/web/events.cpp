#include "platform/events.h"

#include <emscripten/html5.h>

#include <cstring>
#include <deque>

namespace platform {
namespace {

std::deque<Event> queue;  // main thread only: the page has one
bool listening = false;

EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* key, void*) {
  Event event;
  event.type = EventType::KeyDown;
  bool escape = std::strcmp(key->key, "Escape") == 0 || key->keyCode == 27;
  event.key = escape ? KEY_ESCAPE : static_cast<int>(key->keyCode | 0x40000000);
  queue.push_back(event);
  // Only Escape is the show's: every other key keeps its meaning in the browser.
  return escape ? EM_TRUE : EM_FALSE;
}

}  // namespace

namespace web {

// Keys of the whole page go to the show (the canvas need not have the focus).
void listenForKeys() {
  if (listening) return;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, keyDown);
  listening = true;
}

}  // namespace web

bool pollEvent(Event& event) {
  if (queue.empty()) return false;
  event = queue.front();
  queue.pop_front();
  return true;
}

void postQuit(int exitValue) {
  Event quit;
  quit.type = EventType::Quit;
  quit.exitValue = exitValue;
  queue.push_back(quit);
}

}  // namespace platform
