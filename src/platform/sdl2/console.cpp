#include "platform/console.h"

#include <unistd.h>

namespace platform {

// A POSIX program inherits its terminal, and SDL turns SIGINT into its quit event.
void connectConsole() {}

bool errorOutputAvailable() { return true; }

bool errorOutputIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace platform
