#include "platform/console.h"

namespace platform {

// Standard output and error go to the browser's console.
void connectConsole() {}

bool errorOutputAvailable() { return true; }

bool errorOutputIsTerminal() { return false; }

}  // namespace platform
