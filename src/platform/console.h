// The terminal the program was started from: --timeline, --help, error
// messages and the capture's progress go to its standard output and error.
#pragma once

namespace platform {

// Called first thing in main. Where the system does not hand a program its
// terminal by itself (a Windows program built for the desktop, which must not
// open a console window of its own when double-clicked), takes over the
// console of the program that started it, if any, for standard output and
// error that are not redirected; an interrupt there (Ctrl+C) then ends the
// program through the quit message (events.h). Elsewhere it does nothing.
void connectConsole();

// False when error messages written to standard error reach no one (a
// Windows program for the desktop started from Explorer or a shortcut, with
// no console and nothing redirected): the program then shows them in a box.
bool errorOutputAvailable();

// True when standard error is a terminal (a progress bar can redraw its
// line), false for a file or a pipe.
bool errorOutputIsTerminal();

}  // namespace platform
