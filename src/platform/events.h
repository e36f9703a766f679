// The program's message queue: the system's window messages as a few events.
// A window close is delivered as Close; the program answers it with postQuit,
// which queues a Quit carrying the exit value, the way a desktop quit message
// does. An interrupt from the terminal (Ctrl+C) arrives as a Quit with 0.
#pragma once

namespace platform {

enum class EventType { None, KeyDown, Close, Quit, Other };

constexpr int KEY_ESCAPE = 27;

struct Event {
  EventType type = EventType::None;
  int key = 0;        // KeyDown: KEY_ESCAPE for Escape, another non-zero code otherwise
  int exitValue = 0;  // Quit: the value given to postQuit (0 for a desktop quit)
};

// Takes one event off the queue; false when none is waiting.
bool pollEvent(Event& event);
void postQuit(int exitValue);

}  // namespace platform
