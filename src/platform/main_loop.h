// The program's loop. A desktop program loops by itself; a browser calls the
// page back once per display frame and must get control back in between: it
// shows the frame, plays the sound and delivers input only then. The program
// hands its loop over as one turn at a time, and runs the same turns on both.
#pragma once

#include <functional>

namespace platform {

// What runMainLoop returns where the loop goes on after the call (a browser).
constexpr int LOOP_RUNS_ON = -1;

// Calls turn until it returns false, then finish, whose result is the
// program's exit code. On a desktop all of this happens inside the call,
// which returns that exit code. In a browser the turns run one per animation
// frame after the call has returned LOOP_RUNS_ON; the exit code then goes to
// the page. Only one loop runs at a time.
int runMainLoop(std::function<bool()> turn, std::function<int()> finish);

// False while the system holds back sound until the user acts: a page may
// start its sound only after a click. True at once on a desktop. The first
// false answer asks the page to invite that click.
bool soundMayStart();

// Whether the show's clock waits until the sound started is heard. A page's
// sound comes out a long buffer (about half a second) after it starts, so
// there the clock starts again when the first sound is heard; a desktop's
// delay is a few milliseconds, and the clock starts with the music.
bool clockWaitsForSound();

}  // namespace platform
