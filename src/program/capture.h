// --capture: a deterministic offline render of the whole show. The clock is
// frame k / fps, the music is mixed in step with it, and the frames from
// --from to --to (of the --size, 640 x 480 by default) are written as
// numbered PNGs plus audio.wav, or piped to ffmpeg for an .mp4 / .mkv file.
#pragma once

#include "program/command_line.h"

#include <cstdint>
#include <vector>

// Returns the process exit code, or platform::LOOP_RUNS_ON where the capture
// goes on after the call (a browser, which is handed the exit code at the end).
int runCapture(const ProgramOptions& options);

// Reads the finished frame (width x height from the lower-left corner of the
// back buffer: the whole drawable) as RGB, rows top to bottom.
void readFrame(int width, int height, std::vector<std::uint8_t>& rgb);
