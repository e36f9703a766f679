// The live show: the start-up question (unless answered on the command
// line), the window, start-up, the main loop and shutdown, with the music
// played through the sound device and timed by the high-resolution clock.
#pragma once

#include "program/command_line.h"

// Returns the program's exit code: the value of the quit message that ended
// the loop (0 for Escape or a closed window), 1 when the show could not start;
// or platform::LOOP_RUNS_ON where the show goes on after the call (a browser,
// which is handed the exit code at the end).
int runLiveShow(const ProgramOptions& options);
