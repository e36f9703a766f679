// What the web backend's files share: the page's hooks that the C++ side
// calls, and the sound device's refill, which the main loop drives too.
#pragma once

namespace platform::web {

// Runs the refill of the open sound device, if any (once per turn of the loop).
void refillSound();

}  // namespace platform::web

namespace platform::web {

// Starts delivering the page's key presses as events (once).
void listenForKeys();

}  // namespace platform::web
