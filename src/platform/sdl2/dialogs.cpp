#include "platform/dialogs.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Message boxes block or fail without a desktop: only try one when there is a
// display and the program is not rendering off-screen.
bool desktopAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool display = (x11 && *x11) || (wayland && *wayland);
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  return display && !invisible;
}

}  // namespace

Answer askYesNo(const char* text, const char* caption) {
  if (!desktopAvailable()) return Answer::Unavailable;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.title = caption;
  box.message = text;
  box.numbuttons = 2;
  box.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return Answer::Unavailable;
  return pressed == 0 ? Answer::No : Answer::Yes;
}

void showError(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (desktopAvailable()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

}  // namespace platform
