#include "platform/clock.h"

#include <emscripten.h>

// The page's time base, in microseconds: the song heard while a song plays
// and has begun to be heard, the page's performance.now() otherwise (before
// the sound, after it stops). On each change of source it carries on from
// where the other left off, and it never runs back. The song's frame 0 is
// placed at the first reading that finds the song heard, although some of
// it was heard by then: the show restarts its clock at that reading, which
// then reads the song heard exactly (the base leaps forward by what was
// heard before that reading, less than a frame, at the next one).
//
// With the song as the source the show's clock is the audio clock itself:
// it cannot drift from the sound (a browser's page clock and its audio clock
// part by seconds over a show), it stands still while the sound stalls (a
// starved output plays silence, which is not counted as heard) and it has
// moved on by all that was heard when the page comes back from a hidden tab,
// a freeze or a long stall, so the next frame shows the moment the music is at.
// clang-format off
EM_JS(double, te_time_base_ms, (), {
  var base = Module.teTimeBase;
  if (!base) base = Module.teTimeBase = {source: "", at: 0, from: 0, last: 0};
  var audio = Module.teAudio;
  var source = 'page';
  var reading = performance.now();
  if (audio && audio.ring) {
    var heard = audio.heardFrames();
    if (heard > 0) {
      source = 'song ' + audio.generation;
      reading = heard * 1000 / audio.rate;
    }
  }
  if (source != base.source) {
    base.source = source;
    base.at = source == "page" ? reading : 0;
    base.from = base.last;
    return base.last;
  }
  base.last = Math.max(base.last, base.from + reading - base.at);
  return base.last;
});
// clang-format on

namespace platform {

std::int64_t performanceCounter() { return static_cast<std::int64_t>(te_time_base_ms() * 1000.0); }

std::int64_t performanceFrequency() { return 1000000; }

// A page has one thread and no priorities.
void raiseThreadPriority() {}

// A page's thread must not wait: the browser does nothing meanwhile. Nothing
// in the browser build sleeps (the sound needs no polling thread there).
void sleepMilliseconds(int) {}

}  // namespace platform
