/*
 * Turns SDL's queue into the platform's Event records, and gives postQuit a private quit message
 * whose code is an exit value that pollEvent later reports as a Quit.
 */
#include "platform/events.h"

#include <SDL.h>

namespace platform {
namespace {

// The quit message of postQuit: an SDL user event whose code is the exit value.
Uint32 quitMessageType() {
  // Registered on first use as a function-local static, so pollEvent and postQuit agree on one
  // type number.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

}  // namespace

bool pollEvent(Event& event) {
  SDL_Event sdlEvent;
  if (!SDL_PollEvent(&sdlEvent)) return false;
  // Cleared first so the key or exitValue of an earlier event never leaks into this one.
  event = Event{};
  switch (sdlEvent.type) {
    case SDL_KEYDOWN:
      event.type = EventType::KeyDown;
      event.key = sdlEvent.key.keysym.sym == SDLK_ESCAPE ? KEY_ESCAPE : (sdlEvent.key.keysym.sym | 0x40000000);
      break;
    case SDL_WINDOWEVENT:
      event.type = sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE ? EventType::Close : EventType::Other;
      break;
    case SDL_QUIT:
      event.type = EventType::Quit;
      break;
    default:
      // Checked here rather than as a case label because the type number is only known at run
      // time.
      if (sdlEvent.type == quitMessageType()) {
        event.type = EventType::Quit;
        event.exitValue = sdlEvent.user.code;
      } else {
        event.type = EventType::Other;
      }
  }
  return true;
}

void postQuit(int exitValue) {
  SDL_Event quit{};
  quit.type = quitMessageType();
  quit.user.code = exitValue;
  SDL_PushEvent(&quit);
}

}  // namespace platform
