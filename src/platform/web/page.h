// The contract between the program and its page (page/index.html): every
// hook by which the one calls the other, in one place. The web backend's
// files reach the page only through the functions below (and the sound
// device's Module.teAudio, described last); the page reaches the program
// only through what is named here and emscripten's own Module fields
// (canvas, arguments, print, printErr, preRun, postRun, onAbort).
//
// The program calls on the page (each optional: a page without it still runs
// the show):
//   Module.teCanvasSized(width, height, fullScreen)
//       the canvas now has width x height pixels; fullScreen asks the page to
//       give the picture all the room it has (the address's "fullscreen")
//   Module.teReadyToStart()
//       everything is built and the last loading screen is on the canvas; the
//       show waits for Module.teStartRequested
//   Module.teShowError(text, caption)
//       the show cannot go on: the page says why, in place of the picture
//   Module.teShowEnded(exitCode)
//       the show is over (0: it ended or the visitor pressed Escape) and its
//       main loop has stopped
//   Module.teBusyMs
//       a number the program adds the milliseconds of each frame's work to;
//       the page may read and reset it
//
// The page sets for the program:
//   Module.teStartRequested
//       true once the show may start with its sound (the visitor's click, or
//       "autostart" where the browser lets the sound play without one)
//
// The page reads the program's error output (Module.printErr) for one line:
// a command line the program refuses is reported as "trance-energy: REASON"
// before any window opens, and the page puts REASON in a visitor's words.
//
// The sound device (audio_device.cpp) publishes Module.teAudio while it is
// open: {context: the AudioContext, rate: frames per second, ring: nonzero
// while the song plays, heardFrames(): frames of the song heard so far, mode:
// 'worklet' or 'script', gapFrames: silence played inside the song}; the
// page resumes the context on the visitor's click and reads the song heard
// (and the tests read the mode and the gaps). The clock (clock.cpp) keeps
// its time base in Module.teTimeBase, which the page leaves alone.
#pragma once

namespace platform::web {

// Runs the refill of the open sound device, if any (once per turn of the loop).
void refillSound();

// Starts delivering the page's key presses as events (once).
void listenForKeys();

namespace page {

// The page's canvas element, as html5.h's functions name it.
constexpr const char* CANVAS = "#canvas";

// Module.teCanvasSized; also names the page after the window's title.
void canvasSized(int width, int height, bool fullScreen, const char* title);

// Module.teReadyToStart, called once however often this is.
void readyToStart();

// Module.teStartRequested.
bool startRequested();

// Module.teShowError.
void showError(const char* text, const char* caption);

// Module.teShowEnded.
void showEnded(int exitCode);

// Adds to Module.teBusyMs.
void addBusyMilliseconds(double milliseconds);

// The mouse pointer over the canvas, shown or hidden.
void setCursorVisible(bool visible);

}  // namespace page

}  // namespace platform::web
