// --capture: a deterministic offline render of the whole show. The clock is
// frame k / fps, the music is mixed in step with it, and the frames from
// --from to --to are written as numbered PNGs plus audio.wav, or piped to
// ffmpeg for an .mp4 / .mkv file.
#pragma once

#include "sequencer/command_line.h"

// Returns the process exit code.
int runCapture(const ProgramOptions& options);
