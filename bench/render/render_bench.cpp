// Cost of the render toolkit's immediate-mode drawing on the software GL:
// one caption, one full ring band, one particle fountain step and draw.
// Each iteration ends with glFinish so the GL work is counted.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>

#include "gl_test_context.h"
#include "render/dot_text.h"
#include "render/overlay.h"
#include "render/particle_system.h"

namespace {

bool ready(benchmark::State& state) {
  if (testsupport::ensureGlContext()) {
    testsupport::resetGlState();
    return true;
  }
  state.SkipWithError("no GL context");
  return false;
}

// The longest caption of the show: 76 characters at one-unit dots.
void printCaption(benchmark::State& state) {
  if (!ready(state)) return;
  set2D();
  TextPrinter printer;
  printer.setDotSize(1, 1);
  const std::string text = "paradox: deja vu contra non-deja vu e permanent enigma... ... ... eu...     ";
  for (auto _ : state) {
    printer.print(640, 465, text, alignRight);
    glFinish();
  }
}
BENCHMARK(printCaption)->Unit(benchmark::kMicrosecond);

// One of the fountain scene's seven rings.
void ringBand(benchmark::State& state) {
  if (!ready(state)) return;
  set2D();
  for (auto _ : state) {
    drawArcBand(320, 240, 350, 330, 0, 360, Color4{1, 1, 1, 0.6f}, 6);
    glFinish();
  }
}
BENCHMARK(ringBand)->Unit(benchmark::kMicrosecond);

// The fountain: 300 particles advanced by one 60 Hz frame and drawn.
void fountainFrame(benchmark::State& state) {
  if (!ready(state)) return;
  RandomSource random;
  ParticleSystem fountain;
  fountain.baseVelocity = Vector3(0, 15, 0);
  fountain.spread = 10;
  fountain.fadeScale = 0.25f;
  fountain.drift = Vector3(0, 7, 0);
  fountain.init(300, 0, random);
  setPerspective(120);
  glTranslatef(0, 0, -40);
  for (auto _ : state) {
    fountain.draw(1.5f);
    fountain.update(1.0f / 60.0f, random);
    glFinish();
  }
}
BENCHMARK(fountainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
